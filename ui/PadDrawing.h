// SPDX-License-Identifier: GPL-3.0-or-later
// A drawing of a pad, painted by the program itself: a gamepad's body with its two
// sticks, two triggers, shoulder buttons, d-pad, four face buttons and the buttons in the
// middle, labelled by the make's names. Only the controls the pad has are drawn; the one
// being moved or pressed is lit, from the same polled state the set-up window's lamps show.
// Resting the pointer on a control tells what it plays; a line under the pad says what the
// controls lit now play, so that a player sees it while trying the pad.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "services/InputKind.h"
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

  // What an input plays, in words ("FilterCutoff, channel 1"), for the controls' hints.
  void setPlays(std::function<QString(InputKind, unsigned)> plays) {
    plays_ = std::move(plays);
    updateGeometry();  // room for the lines under the pad
    update();
  }
  // The hint of the control drawn under `at` (widget coordinates): its name and what it
  // plays ("A: NoteC4, channel 1"; a stick: both axes and its click); empty off them.
  QString hintAt(const QPoint& at) const;
  // The lines under the pad: what each lit control plays ("A: NoteC4, channel 1"; a stick
  // by its moved axes and its click: "Left stick X: FilterCutoff, channel 1"); none while
  // nothing is lit or nothing says what the inputs play.
  QStringList captions() const;
  // The middle of the control that holds `kind`'s input `index`, in widget coordinates;
  // nothing for one the drawing does not show.
  std::optional<QPoint> placeOf(InputKind kind, unsigned index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool has(unsigned button) const { return caps_.padButtons >> button & 1u; }
  bool hasAxis(unsigned axis) const { return caps_.padAxes >> axis & 1u; }
  bool down(unsigned button) const { return state_.dwButtons >> button & 1u; }
  // How far a trigger is pressed, 0 to 1, or a stick's axis is pushed, -1 to 1.
  double trigger(unsigned axis) const;
  double stick(unsigned axis) const;
  bool stickLit(unsigned xAxis) const;
  bool triggerLit(unsigned axis) const;
  bool inputLit(InputKind kind, unsigned index) const;

  // A control as the drawing places it, in its own coordinates: its box (an ellipse in it
  // when round) and the inputs it holds.
  struct Region {
    QRectF box;
    bool round;
    QString name;
    std::vector<std::pair<InputKind, unsigned>> inputs;
  };
  std::vector<Region> regions() const;
  int captionHeight() const;  // the lines' room under the pad, in pixels
  QRectF padArea() const;     // the widget's part the pad is drawn in
  QPointF toDrawing(const QPoint& at) const;
  QPoint toWidget(const QPointF& at) const;

  JoyCaps caps_;
  JoyInfoEx state_;
  std::function<QString(InputKind, unsigned)> plays_;
};

}  // namespace korvane
