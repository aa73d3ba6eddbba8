// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up window's box of the MIDI input and what the pad answers: the input listened
// to (its list follows the studio, the chosen one kept while its port is away), whether the
// arpeggios follow its clock, whether its notes rumble the pad, and what colours the light
// (a controller, the notes, or the state: the set, the octave shift, the shift layer). A
// pad without a rumble or a light has those fields greyed, saying why. Each change plays at
// once; the close keeps it in [MidiIn] and [PadFeedback].
#pragma once

#include <QGroupBox>
#include <QTimer>
#include <functional>
#include <vector>

#include "host/MusicInput.h"
#include "services/MultimediaServices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace korvane {

class MusicInputBox : public QGroupBox {
  Q_OBJECT

 public:
  // `device`: the capabilities of the pad that plays, as last found.
  MusicInputBox(MultimediaServices& services, MusicInput& music, std::function<JoyCaps()> device,
                QWidget* parent);

 private:
  void list();
  void follow();
  void chosen(int item);
  void feedbackChanged();
  void greyFields();

  MultimediaServices& services_;
  MusicInput& music_;
  std::function<JoyCaps()> device_;
  QComboBox* input_;
  QLabel* state_;
  QCheckBox* clock_;
  QCheckBox* rumble_;
  QComboBox* rumbleChannel_;
  QComboBox* light_;
  QSpinBox* controller_;
  QComboBox* lightChannel_;
  QTimer timer_;
  std::uint32_t listVersion_ = ~0u;
  std::vector<InputChoice> entries_;  // what each list entry stands for; the first: none
  JoyCaps caps_;
};

}  // namespace korvane
