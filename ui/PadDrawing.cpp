// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PadDrawing.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "services/PadControls.h"

namespace korvane {

namespace {

// The drawing's own coordinates, scaled to the widget keeping its shape.
constexpr double kWidth = 400, kHeight = 250;
// What the lit controls play, in two lines beneath the pad, at a size that reads whatever
// the drawing's scale.
constexpr int kCaptionPixels = 12, kCaptionLines = 2;
constexpr double kShoulderTop = 26;  // the shoulder buttons hide the triggers' lower part
// How far a control must leave its rest to light: an eighth of the whole travel.
constexpr int kLitFrom = 8192;

const QColor kBody(196, 198, 206), kOutline(96, 98, 110), kControl(72, 74, 84), kLit(255, 140, 0),
    kText(240, 240, 240), kLitText(20, 20, 20);

QString Text(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Where the controls sit. Xbox and Nintendo pads have the left stick high and the d-pad
// low; a PlayStation pad the other way round, its sticks side by side, a touchpad between.
struct Places {
  QPointF leftStick, rightStick, dpad, face;
};

Places PlacesOf(PadMake make) {
  if (LayoutOf(make) == PadLayout::PlayStation)
    return {{150, 172}, {250, 172}, {102, 104}, {298, 104}};
  return {{108, 104}, {250, 170}, {152, 170}, {294, 104}};
}

void Fill(QPainter& p, bool lit) {
  p.setPen(QPen(kOutline, 1.5));
  p.setBrush(lit ? kLit : kControl);
}

void Label(QPainter& p, const QRectF& box, const QString& text, bool lit, double size = 12) {
  QFont font = p.font();
  font.setPixelSize(static_cast<int>(size));
  font.setBold(true);
  p.setFont(font);
  p.setPen(lit ? kLitText : kText);
  p.drawText(box, Qt::AlignCenter, text);
}

// The symbols printed on a PlayStation pad's face buttons, by their places.
void PlayStationSymbol(QPainter& p, unsigned button, const QPointF& c, double r, bool lit) {
  p.setPen(QPen(lit ? kLitText : kText, 2));
  p.setBrush(Qt::NoBrush);
  const double s = r * 0.5;
  switch (button) {
    case PadSouth:  // a cross
      p.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
      p.drawLine(c + QPointF(-s, s), c + QPointF(s, -s));
      break;
    case PadEast:  // a circle
      p.drawEllipse(c, s, s);
      break;
    case PadWest:  // a square
      p.drawRect(QRectF(c - QPointF(s * 0.9, s * 0.9), QSizeF(s * 1.8, s * 1.8)));
      break;
    default: {  // a triangle
      const QPointF corners[] = {c + QPointF(0, -s), c + QPointF(s, s * 0.75),
                                 c + QPointF(-s, s * 0.75)};
      p.drawPolygon(corners, 3);
    }
  }
}

}  // namespace

PadDrawing::PadDrawing(const JoyCaps& caps, QWidget* parent) : QWidget(parent), caps_(caps) {
  // At rest until the first poll: the sticks in the middle, the triggers released.
  std::fill(std::begin(state_.axes), std::end(state_.axes), std::uint16_t{32768});
  state_.axes[PadLeftTrigger] = state_.axes[PadRightTrigger] = 0;
  setMinimumSize(256, 160);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize PadDrawing::sizeHint() const {
  return {384, 240 + captionHeight()};
}

void PadDrawing::setState(const JoyInfoEx& info) {
  const bool same =
      std::equal(std::begin(info.axes), std::end(info.axes), std::begin(state_.axes)) &&
      info.dwButtons == state_.dwButtons;
  if (same) return;
  state_ = info;
  update();
}

double PadDrawing::trigger(unsigned axis) const {
  return hasAxis(axis) ? state_.axes[axis] / 65535.0 : 0.0;
}

double PadDrawing::stick(unsigned axis) const {
  return hasAxis(axis) ? (state_.axes[axis] - 32768) / 32768.0 : 0.0;
}

bool PadDrawing::stickLit(unsigned xAxis) const {
  for (const unsigned axis : {xAxis, xAxis + 1})
    if (hasAxis(axis) && std::abs(state_.axes[axis] - 32768) > kLitFrom) return true;
  return false;
}

bool PadDrawing::triggerLit(unsigned axis) const {
  return hasAxis(axis) && state_.axes[axis] > kLitFrom;
}

bool PadDrawing::inputLit(InputKind kind, unsigned index) const {
  if (kind == InputKind::Button) return has(index) && down(index);
  if (kind != InputKind::Axis) return false;
  if (PadAxisRestsAtZero(index)) return triggerLit(index);
  return hasAxis(index) && std::abs(state_.axes[index] - 32768) > kLitFrom;
}

int PadDrawing::captionHeight() const {
  if (!plays_) return 0;
  QFont font = this->font();
  font.setPixelSize(kCaptionPixels);
  return QFontMetrics(font).lineSpacing() * kCaptionLines + 4;
}

QRectF PadDrawing::padArea() const {
  return QRectF(0, 0, width(), std::max(1, height() - captionHeight()));
}

QStringList PadDrawing::captions() const {
  if (!plays_) return {};
  QStringList parts;
  for (const Region& r : regions()) {
    for (const auto& [kind, index] : r.inputs) {
      if (!inputLit(kind, index)) continue;
      QString name = r.name;
      if (r.inputs.size() > 1)  // a stick: which of its inputs
        name += kind == InputKind::Button
                    ? QStringLiteral(" click")
                    : (index % 2 == 0 ? QStringLiteral(" X") : QStringLiteral(" Y"));
      parts << name + QStringLiteral(": ") + plays_(kind, index);
    }
  }
  return parts;
}

QStringList PadDrawing::lit() const {
  QStringList names;
  if (stickLit(PadLeftX)) names << QStringLiteral("Left stick");
  if (stickLit(PadRightX)) names << QStringLiteral("Right stick");
  for (const unsigned axis : {PadLeftTrigger, PadRightTrigger})
    if (triggerLit(axis)) names << Text(PadAxisName(caps_.padMake, axis));
  // Every button the drawing shows: all but the paddles underneath.
  for (unsigned b = 0; b < kPadButtons; ++b) {
    const bool drawn = b < PadPaddle1 || b == PadTouchpad;
    if (drawn && has(b) && down(b)) names << Text(PadButtonName(caps_.padMake, b));
  }
  return names;
}

std::vector<PadDrawing::Region> PadDrawing::regions() const {
  const PadMake make = caps_.padMake;
  const bool playStation = LayoutOf(make) == PadLayout::PlayStation;
  const Places at = PlacesOf(make);
  std::vector<Region> found;
  const auto button = [&](unsigned b, const QRectF& box, bool round) {
    if (has(b))
      found.push_back({box, round, Text(PadButtonName(make, b)), {{InputKind::Button, b}}});
  };
  const auto around = [](const QPointF& c, double rx, double ry) {
    return QRectF(c - QPointF(rx, ry), QSizeF(2 * rx, 2 * ry));
  };
  // In the order they are painted: the last that holds a point is the one seen there (the
  // shoulders lie over the triggers' lower part, the middle buttons over a touchpad).
  for (const unsigned axis : {PadLeftTrigger, PadRightTrigger})
    if (hasAxis(axis))
      found.push_back({QRectF(axis == PadLeftTrigger ? 84 : 256, 0, 60, 36),
                       false,
                       Text(PadAxisName(make, axis)),
                       {{InputKind::Axis, axis}}});
  button(PadLeftShoulder, QRectF(70, kShoulderTop, 94, 22), false);
  button(PadRightShoulder, QRectF(236, kShoulderTop, 94, 22), false);
  button(PadTouchpad, QRectF(156, 58, 88, 52), false);
  const auto stick = [&](const QPointF& c, unsigned xAxis, unsigned click, const char* name) {
    if (!hasAxis(xAxis) && !has(click)) return;
    Region r{around(c, 30, 30), true, QString::fromLatin1(name), {}};
    for (const unsigned axis : {xAxis, xAxis + 1})
      if (hasAxis(axis)) r.inputs.push_back({InputKind::Axis, axis});
    if (has(click)) r.inputs.push_back({InputKind::Button, click});
    found.push_back(r);
  };
  stick(at.leftStick, PadLeftX, PadLeftStick, "Left stick");
  stick(at.rightStick, PadRightX, PadRightStick, "Right stick");
  const struct {
    unsigned button;
    QPointF to;
  } arms[] = {
      {PadDpadUp, {0, -1}}, {PadDpadDown, {0, 1}}, {PadDpadLeft, {-1, 0}}, {PadDpadRight, {1, 0}}};
  for (const auto& arm : arms) button(arm.button, around(at.dpad + arm.to * 17, 11, 11), false);
  const struct {
    unsigned button;
    QPointF at;
  } faces[] = {{PadNorth, {0, -24}}, {PadWest, {-24, 0}}, {PadEast, {24, 0}}, {PadSouth, {0, 24}}};
  for (const auto& face : faces) button(face.button, around(at.face + face.at, 13, 13), true);
  const double middleY = playStation ? 60 : 100;
  button(PadBack, around({playStation ? 138.0 : 170.0, middleY}, 10, 6), false);
  button(PadStart, around({playStation ? 262.0 : 230.0, middleY}, 10, 6), false);
  button(PadGuide, around({200, playStation ? 126.0 : 70.0}, 12, 12), true);
  button(PadMisc, around({200, playStation ? 148.0 : 126.0}, 8, 5), false);
  return found;
}

QPointF PadDrawing::toDrawing(const QPoint& at) const {
  const QRectF area = padArea();
  const double scale = std::min(area.width() / kWidth, area.height() / kHeight);
  const QPointF origin((area.width() - kWidth * scale) / 2, (area.height() - kHeight * scale) / 2);
  return (QPointF(at) - origin) / scale;
}

QPoint PadDrawing::toWidget(const QPointF& at) const {
  const QRectF area = padArea();
  const double scale = std::min(area.width() / kWidth, area.height() / kHeight);
  const QPointF origin((area.width() - kWidth * scale) / 2, (area.height() - kHeight * scale) / 2);
  return (origin + at * scale).toPoint();
}

QString PadDrawing::hintAt(const QPoint& at) const {
  const QPointF p = toDrawing(at);
  const std::vector<Region> all = regions();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const Region& r = *it;
    const QPointF d = p - r.box.center();
    const bool inside = r.round ? std::pow(d.x() / (r.box.width() / 2), 2) +
                                          std::pow(d.y() / (r.box.height() / 2), 2) <=
                                      1
                                : r.box.contains(p);
    if (!inside) continue;
    if (!plays_) return r.name;
    const auto plays = [this](const std::pair<InputKind, unsigned>& input) {
      return plays_ ? plays_(input.first, input.second) : QString();
    };
    if (r.inputs.size() == 1) return r.name + QStringLiteral(": ") + plays(r.inputs.front());
    QStringList parts;  // a stick: its two axes and its click
    for (const auto& input : r.inputs) {
      const QString part =
          input.first == InputKind::Button
              ? QStringLiteral("click")
              : (input.second % 2 == 0 ? QStringLiteral("X") : QStringLiteral("Y"));
      parts << part + QStringLiteral(": ") + plays(input);
    }
    return r.name + QStringLiteral(" - ") + parts.join(QStringLiteral("; "));
  }
  return {};
}

std::optional<QPoint> PadDrawing::placeOf(InputKind kind, unsigned index) const {
  for (const Region& r : regions())
    for (const auto& input : r.inputs)
      if (input.first == kind && input.second == index) {
        // A trigger's part in sight, above the shoulder that lies over it.
        const QPointF c = kind == InputKind::Axis && PadAxisRestsAtZero(index)
                              ? QPointF(r.box.center().x(), (r.box.top() + kShoulderTop) / 2)
                              : r.box.center();
        return toWidget(c);
      }
  return std::nullopt;
}

bool PadDrawing::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = hintAt(help->pos());
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), hint, this);
    return true;
  }
  return QWidget::event(event);
}

void PadDrawing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = padArea();
  const double scale = std::min(area.width() / kWidth, area.height() / kHeight);
  p.save();
  p.translate((area.width() - kWidth * scale) / 2, (area.height() - kHeight * scale) / 2);
  p.scale(scale, scale);
  const PadMake make = caps_.padMake;
  const bool playStation = LayoutOf(make) == PadLayout::PlayStation;
  const Places at = PlacesOf(make);

  // The triggers behind the shoulders, filled from below as far as they are pressed.
  for (const unsigned axis : {PadLeftTrigger, PadRightTrigger}) {
    if (!hasAxis(axis)) continue;
    const bool left = axis == PadLeftTrigger;
    const QRectF box(left ? 84 : 256, 0, 60, 36);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    Fill(p, false);
    p.drawPath(shape);
    // Filled over the part the shoulder button leaves in sight, so a light press shows.
    const double pressed = trigger(axis), seen = kShoulderTop - box.top();
    if (pressed > 0) {
      p.save();
      p.setClipPath(shape);
      p.fillRect(QRectF(box.left(), kShoulderTop - seen * pressed, box.width(), seen * pressed),
                 kLit);
      p.restore();
    }
    const QString name = LayoutOf(make) == PadLayout::Xbox
                             ? QString(left ? QStringLiteral("LT") : QStringLiteral("RT"))
                             : Text(PadAxisName(make, axis));
    Label(p, box.adjusted(0, 0, 0, -10), name, triggerLit(axis));
  }
  // The shoulder buttons.
  for (const unsigned b : {PadLeftShoulder, PadRightShoulder}) {
    if (!has(b)) continue;
    const QRectF box(b == PadLeftShoulder ? 70 : 236, kShoulderTop, 94, 22);
    Fill(p, down(b));
    p.drawRoundedRect(box, 9, 9);
    Label(p, box.adjusted(0, 0, 0, -2), Text(PadButtonName(make, b)), down(b));
  }

  // The body: a bar between two grips.
  QPainterPath body;
  body.addRoundedRect(QRectF(56, 48, 288, 124), 56, 56);
  QPainterPath grips;
  grips.addEllipse(QRectF(38, 84, 118, 160));
  grips.addEllipse(QRectF(244, 84, 118, 160));
  body = body.united(grips);
  p.setPen(QPen(kOutline, 2));
  p.setBrush(kBody);
  p.drawPath(body);

  // A PlayStation pad's touchpad, between the d-pad and the face buttons.
  if (has(PadTouchpad)) {
    const QRectF box(156, 58, 88, 52);
    Fill(p, down(PadTouchpad));
    p.drawRoundedRect(box, 8, 8);
    Label(p, box, Text(PadButtonName(make, PadTouchpad)), down(PadTouchpad), 11);
  }

  // The sticks: a well, and the knob where the stick is; a click lights the knob.
  const auto drawStick = [&](const QPointF& centre, unsigned xAxis, unsigned click) {
    if (!hasAxis(xAxis) && !has(click)) return;
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(kBody.darker(125));
    p.drawEllipse(centre, 30, 30);
    const QPointF knob = centre + QPointF(stick(xAxis) * 13, stick(xAxis + 1) * 13);
    Fill(p, stickLit(xAxis) || (has(click) && down(click)));
    p.drawEllipse(knob, 19, 19);
    p.setPen(QPen(kOutline.lighter(140), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(knob, 13, 13);
  };
  drawStick(at.leftStick, PadLeftX, PadLeftStick);
  drawStick(at.rightStick, PadRightX, PadRightStick);

  // The d-pad: four arms around a middle, each with its arrow.
  {
    const QPointF c = at.dpad;
    const struct {
      unsigned button;
      QPointF to;
    } arms[] = {{PadDpadUp, {0, -1}},
                {PadDpadDown, {0, 1}},
                {PadDpadLeft, {-1, 0}},
                {PadDpadRight, {1, 0}}};
    bool any = false;
    for (const auto& arm : arms) {
      if (!has(arm.button)) continue;
      any = true;
      const QPointF mid = c + arm.to * 17;
      const QRectF box(mid - QPointF(11, 11), QSizeF(22, 22));
      Fill(p, down(arm.button));
      p.drawRoundedRect(box, 4, 4);
      const QPointF tip = mid + arm.to * 6, side(arm.to.y() * 5, arm.to.x() * 5);
      const QPointF arrow[] = {tip, mid - arm.to * 3 + side, mid - arm.to * 3 - side};
      p.setPen(Qt::NoPen);
      p.setBrush(down(arm.button) ? kLitText : kText);
      p.drawPolygon(arrow, 3);
    }
    if (any) {
      p.setPen(Qt::NoPen);
      p.setBrush(kControl);
      p.drawRect(QRectF(c - QPointF(7, 7), QSizeF(14, 14)));
    }
  }

  // The face buttons by their places: north, west, east, south.
  const struct {
    unsigned button;
    QPointF at;
  } faces[] = {{PadNorth, {0, -24}}, {PadWest, {-24, 0}}, {PadEast, {24, 0}}, {PadSouth, {0, 24}}};
  for (const auto& face : faces) {
    if (!has(face.button)) continue;
    const QPointF c = at.face + face.at;
    const bool lit = down(face.button);
    Fill(p, lit);
    p.drawEllipse(c, 13, 13);
    if (playStation)
      PlayStationSymbol(p, face.button, c, 13, lit);
    else
      Label(p, QRectF(c - QPointF(13, 13), QSizeF(26, 26)), Text(PadButtonName(make, face.button)),
            lit, 14);
  }

  // The buttons in the middle, named beneath (a name of two letters fits on its button);
  // the guide button round, between them.
  const auto nameBeneath = [&](const QPointF& c, double below, unsigned b) {
    p.setPen(kOutline.darker(130));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRectF(c.x() - 30, c.y() + below, 60, 14), Qt::AlignCenter,
               Text(PadButtonName(make, b)));
  };
  const double middleY = playStation ? 60 : 100;
  for (const unsigned b : {PadBack, PadStart}) {
    if (!has(b)) continue;
    const QPointF c(b == PadBack ? (playStation ? 138 : 170) : (playStation ? 262 : 230), middleY);
    Fill(p, down(b));
    p.drawRoundedRect(QRectF(c - QPointF(10, 6), QSizeF(20, 12)), 6, 6);
    nameBeneath(c, 7, b);
  }
  if (has(PadGuide)) {
    const QPointF c(200, playStation ? 126 : 70);
    const QString name = Text(PadButtonName(make, PadGuide));
    Fill(p, down(PadGuide));
    p.drawEllipse(c, 12, 12);
    if (name.size() <= 2)
      Label(p, QRectF(c - QPointF(12, 12), QSizeF(24, 24)), name, down(PadGuide), 11);
    else
      nameBeneath(c, 12, PadGuide);
  }
  if (has(PadMisc)) {
    const QPointF c(200, playStation ? 148 : 126);
    const QRectF box(c - QPointF(8, 5), QSizeF(16, 10));
    Fill(p, down(PadMisc));
    p.drawRoundedRect(box, 4, 4);
  }

  p.restore();

  // What the lit controls play, beneath the pad, one a line; at rest, how to learn it.
  if (plays_) {
    QStringList lines = captions();
    QFont font = p.font();
    font.setPixelSize(kCaptionPixels);
    font.setBold(!lines.isEmpty());
    p.setFont(font);
    p.setPen(lines.isEmpty() ? palette().color(QPalette::PlaceholderText)
                             : palette().color(QPalette::WindowText));
    if (lines.isEmpty())
      lines << QStringLiteral("Press a control, or rest the pointer on one,")
            << QStringLiteral("to see what it plays");
    while (lines.size() > kCaptionLines)  // the rest side by side on the last line
      lines[kCaptionLines - 1] += QStringLiteral("   ") + lines.takeAt(kCaptionLines);
    const QFontMetrics metrics(font);
    const int top = height() - captionHeight() + 2;
    for (int i = 0; i < lines.size(); ++i)
      p.drawText(QRect(0, top + i * metrics.lineSpacing(), width(), metrics.lineSpacing()),
                 Qt::AlignCenter, metrics.elidedText(lines[i], Qt::ElideRight, width()));
  }
}

}  // namespace korvane
