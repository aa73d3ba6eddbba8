// SPDX-License-Identifier: GPL-3.0-or-later
// The joystick test window: every connected joystick with its name, live bars for its
// axes and lamps for its buttons. It only looks: the capture and the settings stay as
// they are, and the main window goes on working beside it.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "services/MultimediaServices.h"

class QProgressBar;

namespace korvane {

class JoystickTestWindow : public QWidget {
  Q_OBJECT

 public:
  JoystickTestWindow(MultimediaServices& services, QWidget* owner);

  // What the window shows now, one line per joystick, for tests: "name: axes ...; buttons ...".
  QStringList shownState() const;

 private:
  struct Row {
    QWidget* box;
    QString name;
    std::vector<QProgressBar*> axes;
    std::vector<QLabel*> buttons;
  };

  void poll();
  void rebuild(unsigned count);

  MultimediaServices& services_;
  QVBoxLayout* rows_;
  QLabel* noJoystick_;
  std::vector<Row> shown_;
  QTimer timer_;
};

// Opens the owner's joystick test window, or brings it to the front when it is open.
void ShowJoystickTest(QWidget* owner, MultimediaServices& services);

}  // namespace korvane
