// SPDX-License-Identifier: GPL-3.0-or-later
// A number field that, for a note, shows and takes note names: "C4 (60)" shown, "C4",
// "Eb4" or "60" typed.
#pragma once

#include <QSpinBox>

namespace korvane {

class NoteSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

  // Whether the value is a note (named) or another number (shown as it is).
  void setNoteNames(bool names);

 protected:
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& pos) const override;

 private:
  bool names_ = false;
};

}  // namespace korvane
