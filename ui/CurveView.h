// SPDX-License-Identifier: GPL-3.0-or-later
// A small plot of the value an axis sends along the stick's whole travel, for one slot's
// definition, centre, range, reversal, fine steps and dead zone, with the stick's live
// position marked on it.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/AxisCurve.h"
#include "engine/ControllerTemplate.h"

namespace korvane {

class CurveView : public QWidget {
  Q_OBJECT

 public:
  explicit CurveView(QWidget* parent);

  // Draws the curve of `slot` (its template included) played on `axis`; nothing is
  // computed again while they are the same.
  void setCurve(const ControlSlot& slot, Axis axis);
  // Marks the stick's position on the curve, or takes the mark away. The mark is drawn at
  // most about 30 times a second: positions come as fast as the stick sends them.
  void showPosition(std::optional<std::uint16_t> position);

  const std::vector<CurveBand>& bands() const { return bands_; }
  std::optional<std::uint16_t> position() const { return position_; }

  QSize sizeHint() const override { return {360, 180}; }
  QSize minimumSizeHint() const override { return {200, 120}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::int32_t valueAt(std::uint16_t position) const;
  void drawCurve();
  // Where a stick position and a value sit in the plot.
  QPointF pointAt(double position, double value) const;

  std::optional<ControlSlot> slot_;
  Axis axis_ = Axis::Horizontal;
  std::vector<CurveBand> bands_;
  std::int32_t lowest_ = 0, highest_ = 0;
  std::optional<std::uint16_t> position_;
  QPixmap picture_;  // the curve without the mark, drawn again only when it changes
  QRectF plot_;      // where the travel and the values are, within the picture
  QTimer markTimer_;
};

}  // namespace korvane
