// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CurveView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace korvane {

namespace {

// What the curve depends on: the slot's settings and the template's value places and bounds.
bool SameCurve(const ControlSlot& a, const ControlSlot& b) {
  // A setting that comes to shape the curve must be compared here too, or setCurve() returns early
  // and the old picture stays.
  const ControllerTemplate &s = a.Template, &t = b.Template;
  return a.Center == b.Center && a.Sensitivity == b.Sensitivity && a.Reverse == b.Reverse &&
         a.FineSteps == b.FineSteps && a.DeadZone == b.DeadZone && a.Curve == b.Curve &&
         a.CurveAmount == b.CurveAmount && s.Bottom == t.Bottom && s.Top == t.Top &&
         s.HalfSpan == t.HalfSpan && s.HighSlot == t.HighSlot;
}

}  // namespace

constexpr int kMarkEveryMs = 33;

CurveView::CurveView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The first new position starts the timer and later ones just replace position_, so one repaint
  // after 33 ms shows the newest. The timer is not restarted while it runs, or a steady stream of
  // positions would put the repaint off for good.
  markTimer_.setSingleShot(true);
  markTimer_.setInterval(kMarkEveryMs);
  connect(&markTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void CurveView::setCurve(const ControlSlot& slot, Axis axis) {
  if (slot_ && axis == axis_ && SameCurve(*slot_, slot)) return;
  slot_ = slot;
  axis_ = axis;
  bands_ = AxisCurve(slot, axis);
  // The plot is scaled to the values the bands really hold, not to the template's bounds, so a
  // narrow curve still fills the height.
  const auto [low, high] =
      std::minmax_element(bands_.begin(), bands_.end(),
                          [](const CurveBand& a, const CurveBand& b) { return a.value < b.value; });
  lowest_ = low->value;
  highest_ = high->value;
  // A null picture is the sign for paintEvent() to draw the curve afresh.
  picture_ = {};
  update();
}

void CurveView::showPosition(std::optional<std::uint16_t> position) {
  if (position == position_) return;
  position_ = position;
  if (!markTimer_.isActive()) markTimer_.start();
}

void CurveView::resizeEvent(QResizeEvent* event) {
  // The picture and plot_ were measured for the old size.
  picture_ = {};
  QWidget::resizeEvent(event);
}

std::int32_t CurveView::valueAt(std::uint16_t position) const {
  // Needs the bands in rising order of their last position. With bands ending at 99, 199 and
  // 65535, position 100 skips the first and finds the second.
  const auto band =
      std::lower_bound(bands_.begin(), bands_.end(), position,
                       [](const CurveBand& b, std::uint16_t p) { return b.last < p; });
  return band == bands_.end() ? 0 : band->value;
}

void CurveView::drawCurve() {
  const qreal ratio = devicePixelRatioF();
  // The pixmap is made in device pixels but drawn on in widget units: at a ratio of 2, a widget of
  // 360 by 180 gets 720 by 360, and text and lines stay sharp.
  picture_ = QPixmap(size() * ratio);
  picture_.setDevicePixelRatio(ratio);
  QPainter painter(&picture_);
  painter.fillRect(rect(), palette().base());
  const QFontMetrics metrics = fontMetrics();
  const QString top = QString::number(highest_), bottom = QString::number(lowest_);
  const int left = std::max(metrics.horizontalAdvance(top), metrics.horizontalAdvance(bottom)) + 8;
  plot_ = QRectF(left, metrics.height() / 2 + 4, width() - left - 8,
                 height() - metrics.height() * 2 - 8);
  const QRectF plot = plot_;
  if (plot.width() <= 0 || plot.height() <= 0 || bands_.empty()) return;

  // Both go through pointAt(), which reads plot_ and the lowest and highest value, so those must
  // be set before. The second coordinate passed is a filler: x does not depend on the value, nor y
  // on the position.
  auto x = [&](double position) { return pointAt(position, lowest_).x(); };
  auto y = [&](double value) { return pointAt(0, value).y(); };

  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(plot);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
  painter.drawLine(QPointF(x(32768), plot.top()), QPointF(x(32768), plot.bottom()));

  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QRectF(0, y(highest_) - metrics.height() / 2.0, left - 4, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, top);
  // On a flat curve both labels would land on the same spot.
  if (highest_ != lowest_) {
    painter.drawText(QRectF(0, y(lowest_) - metrics.height() / 2.0, left - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, bottom);
  }
  const QRectF under(plot.left(), plot.bottom() + 2, plot.width(), metrics.height());
  painter.drawText(under, Qt::AlignLeft, QStringLiteral("0"));
  painter.drawText(under, Qt::AlignHCenter, QStringLiteral("stick travel"));
  painter.drawText(under, Qt::AlignRight, QStringLiteral("65535"));

  // Each band flat from its first position to the next band's, joined by risers.
  QPainterPath path(QPointF(x(bands_.front().first), y(bands_.front().value)));
  for (const CurveBand& band : bands_) {
    path.lineTo(x(band.first), y(band.value));
    // A band of 0 to 99 is drawn up to 100, where the next one starts, so no gap is left. The last
    // one ends at 65536, exactly the right edge.
    path.lineTo(x(band.last + 1.0), y(band.value));
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawPath(path);
}

QPointF CurveView::pointAt(double position, double value) const {
  const double x = plot_.left() + position / 65536.0 * plot_.width();
  if (highest_ == lowest_) return {x, plot_.center().y()};  // a flat curve sits in the middle
  const double span = double(highest_) - double(lowest_);   // the whole span shown
  // Widget y grows downwards, so values are measured up from the bottom: with 0 to 127 shown, 127
  // lands on the top edge. The span is taken in double because the difference of two 32-bit values
  // may not fit in 32 bits.
  return {x, plot_.bottom() - (value - lowest_) / span * plot_.height()};
}

void CurveView::paintEvent(QPaintEvent*) {
  // Must come before the mark is placed, as drawCurve() also sets plot_.
  if (picture_.isNull()) drawCurve();
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
  const QRectF plot = plot_;
  if (!position_ || bands_.empty() || plot.width() <= 0 || plot.height() <= 0) return;
  const std::int32_t value = valueAt(*position_);
  const QPointF at = pointAt(*position_, value);
  const QFontMetrics metrics = fontMetrics();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(200, 30, 30), 1));
  painter.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
  painter.setBrush(QColor(200, 30, 30));
  painter.drawEllipse(at, 4, 4);
  const QString label = QString::number(value);
  const double w = metrics.horizontalAdvance(label) + 6;
  // Near the right edge the label moves to the left of the line, so it stays within the plot.
  const double labelX = at.x() + w + 4 > plot.right() ? at.x() - w - 4 : at.x() + 4;
  painter.drawText(QRectF(labelX, plot.top() + 2, w, metrics.height()), Qt::AlignLeft, label);
}

}  // namespace korvane
