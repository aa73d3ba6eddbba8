// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions window's fields for a note-playing definition (NOTE, SCALE, CHORD,
// DEGREE, SHIFT, STRUM, ARPEGGIO, ARPRATE, ARPGATE, TAP): each item a real widget in a row
// of the builder's own form, so that they line up with its other rows; only those of the
// chosen kind are shown.
#pragma once

#include <QObject>

#include "engine/ControllerTemplate.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace korvane {

class NoteSpinBox;

class PlayFields : public QObject {
  Q_OBJECT

 public:
  // The fields are made in `box` and take rows of `form` from `row` on.
  PlayFields(QWidget* box, QFormLayout* form, int row);

  // Shows the fields of `mode` (hidden for Message).
  void setMode(PlayMode mode);
  PlayMode mode() const { return mode_; }
  // The template the fields make, and the fields of a template (its mode included).
  ControllerTemplate played() const;
  void showTemplate(const ControllerTemplate& tmpl);

 signals:
  void changed();

 private:
  void showRows();
  void addRow(const QString& label, QWidget* field, const char* name);

  PlayMode mode_ = PlayMode::Message;
  QFormLayout* form_ = nullptr;
  int row_ = 0;  // where the next field's row goes
  NoteSpinBox* root_ = nullptr;
  QComboBox* scale_ = nullptr;
  QComboBox* chord_ = nullptr;
  QLineEdit* intervals_ = nullptr;
  QSpinBox* octaves_ = nullptr;
  QSpinBox* velocity_ = nullptr;
  QCheckBox* depth_ = nullptr;
  QSpinBox* threshold_ = nullptr;
  QComboBox* play_ = nullptr;
  QComboBox* pick_ = nullptr;
  QSpinBox* octaveShift_ = nullptr;
  QSpinBox* transpose_ = nullptr;
  QCheckBox* reset_ = nullptr;
  // The strum's and the arpeggio's.
  QComboBox* chordPlay_ = nullptr;  // CHORD: at its press, or for a STRUM axis
  QCheckBox* speed_ = nullptr;      // STRUM: velocity from the sweep's speed
  QComboBox* strokes_ = nullptr;
  QCheckBox* ring_ = nullptr;
  QComboBox* order_ = nullptr;
  QComboBox* rate_ = nullptr;
  QSpinBox* gate_ = nullptr;
  QSpinBox* span_ = nullptr;
  QSpinBox* swing_ = nullptr;
  QComboBox* rateFrom_ = nullptr;  // ARPRATE's ends
  QComboBox* rateTo_ = nullptr;
  QSpinBox* gateFrom_ = nullptr;  // ARPGATE's ends
  QSpinBox* gateTo_ = nullptr;
};

}  // namespace korvane
