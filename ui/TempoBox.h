// SPDX-License-Identifier: GPL-3.0-or-later
// The tempo the arpeggios play on, in the set-up window: the clock's own tempo in beats per
// minute, a Tap button beside it, and whatever a pad's TAP button taps shown as it changes.
// The close keeps it in the file ([Tempo] BPM=) when it changed.
#pragma once

#include <QTimer>
#include <QWidget>

#include "services/MultimediaServices.h"

class QDoubleSpinBox;
class QPushButton;

namespace korvane {

class TempoBox : public QWidget {
  Q_OBJECT

 public:
  TempoBox(MultimediaServices& services, QWidget* parent);

 private:
  void follow();  // the clock's tempo shown, unless the player is typing one

  MultimediaServices& services_;
  QDoubleSpinBox* bpm_;
  QPushButton* tap_;
  QTimer timer_;
};

}  // namespace korvane
