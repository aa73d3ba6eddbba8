// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NoteSpinBox.h"

#include <QLineEdit>

#include "engine/NoteNames.h"

namespace korvane {

void NoteSpinBox::setNoteNames(bool names) {
  if (names == names_) return;
  names_ = names;
  lineEdit()->setText(textFromValue(value()));  // the same value, in the other words
}

QString NoteSpinBox::textFromValue(int value) const {
  return names_ ? QString::fromStdString(NoteLabel(value)) : QSpinBox::textFromValue(value);
}

int NoteSpinBox::valueFromText(const QString& text) const {
  if (!names_) return QSpinBox::valueFromText(text);
  return ParseNote(text.toStdString()).value_or(value());
}

QValidator::State NoteSpinBox::validate(QString& text, int& pos) const {
  if (!names_) return QSpinBox::validate(text, pos);
  if (const auto note = ParseNote(text.toStdString()))
    return *note >= minimum() && *note <= maximum() ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
  // On the way to a name or a number: a letter, a sign, digits, brackets.
  return text.size() <= 12 ? QValidator::Intermediate : QValidator::Invalid;
}

}  // namespace korvane
