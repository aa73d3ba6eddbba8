// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program's name, version, maker and author, and an OK button.
// Created hidden at start; the main window shows it modally.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace korvane {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  // `owner` is the main window: OK brings it back to the front.
  explicit TAboutBox(QWidget* owner);

  // The controls, owned by the box.
  QFrame* Panel1;
  QPushButton* OKButton;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Label1;
  QLabel* Label2;

  // Hides the box, ending its modal display with the result OK, and brings the owner
  // to the front.
  void OKButtonClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace korvane
