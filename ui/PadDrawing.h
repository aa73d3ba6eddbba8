// SPDX-License-Identifier: GPL-3.0-or-later
// A drawing of a pad, painted by the program itself: a gamepad's body with its two
// sticks, two triggers, shoulder buttons, d-pad, four face buttons and the buttons in the
// middle, labelled by the make's names. Only the controls the pad has are drawn; the one
// being moved or pressed is lit, from the same polled state the set-up window's lamps show.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "services/MultimediaServices.h"

namespace korvane {

class PadDrawing : public QWidget {
  Q_OBJECT

 public:
  // `caps` names the make and the controls it has.
  PadDrawing(const JoyCaps& caps, QWidget* parent);

  // The pad's state as polled; repainted only when what it shows changed.
  void setState(const JoyInfoEx& info);

  // The names of the controls lit now, in the order of the pad's axes and then its
  // buttons (a stick lights as one control, by the name of its X axis' stick: "Left stick").
  QStringList lit() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool has(unsigned button) const { return caps_.padButtons >> button & 1u; }
  bool hasAxis(unsigned axis) const { return caps_.padAxes >> axis & 1u; }
  bool down(unsigned button) const { return state_.dwButtons >> button & 1u; }
  // How far a trigger is pressed, 0 to 1, or a stick's axis is pushed, -1 to 1.
  double trigger(unsigned axis) const;
  double stick(unsigned axis) const;
  bool stickLit(unsigned xAxis) const;
  bool triggerLit(unsigned axis) const;

  JoyCaps caps_;
  JoyInfoEx state_;
};

}  // namespace korvane
