// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of a pad as a real widget, on every layout of names: what it lights for a
// state, only among the controls the pad has, and that what it lights is painted lit (a
// trigger also as little as it is pressed).
#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "services/PadControls.h"
#include "ui/PadDrawing.h"

namespace korvane::test {
namespace {

constexpr std::uint32_t kAllButtons = (1u << kPadButtons) - 1;
constexpr std::uint32_t kUsualButtons = (1u << PadMisc) - 1;  // up to the d-pad
constexpr std::uint16_t kAllAxes = (1u << kPadAxes) - 1;

struct Lighting {
  const char* name;
  PadMake make;
  std::uint32_t buttons;  // which the pad has
  std::uint32_t down;     // which are held
  int axis = -1;          // one axis moved from rest to `position`
  int position = 0;
  QStringList lit;
};

void PrintTo(const Lighting& c, std::ostream* os) {
  *os << c.name;
}

class PadDrawingLights : public ::testing::TestWithParam<Lighting> {};

// How much of the widget is painted in the lit colour.
int LitPixels(PadDrawing& drawing) {
  const QImage image = drawing.grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == QColor(255, 140, 0);
  return count;
}

TEST_P(PadDrawingLights, WhatIsHeldOrMovedAmongTheControlsThePadHas) {
  const Lighting& c = GetParam();
  JoyCaps caps;
  caps.padMake = c.make;
  caps.padAxes = kAllAxes;
  caps.padButtons = c.buttons;
  PadDrawing drawing(caps, nullptr);
  drawing.resize(drawing.sizeHint());
  const int atRest = LitPixels(drawing);
  EXPECT_EQ(atRest, 0);

  JoyInfoEx state;
  for (unsigned a = 0; a < kPadAxes; ++a) state.axes[a] = PadAxisRestsAtZero(a) ? 0 : 32768;
  state.dwButtons = c.down;
  if (c.axis >= 0) state.axes[c.axis] = static_cast<std::uint16_t>(c.position);
  drawing.setState(state);
  EXPECT_EQ(drawing.lit(), c.lit);
  // A trigger fills as far as it is pressed, lit or not.
  const bool filled = c.axis >= 0 && PadAxisRestsAtZero(static_cast<unsigned>(c.axis));
  if (!c.lit.isEmpty() || filled)
    EXPECT_GT(LitPixels(drawing), 20);
  else
    EXPECT_EQ(LitPixels(drawing), 0);
}

INSTANTIATE_TEST_SUITE_P(
    PadDrawing, PadDrawingLights,
    ::testing::Values(
        // Names by places: the south button of a Nintendo pad is its B.
        Lighting{"NintendoSouth", PadMake::SwitchPro, kAllButtons, 1u << PadSouth, -1, 0, {"B"}},
        Lighting{"PlayStationShoulderAndTouchpad",
                 PadMake::PS4,
                 kAllButtons,
                 1u << PadLeftShoulder | 1u << PadTouchpad,
                 -1,
                 0,
                 {"L1", "Touchpad"}},
        // A button the pad does not have, or one underneath that is not drawn, lights nothing.
        Lighting{"NoSuchButton",
                 PadMake::Xbox360,
                 kUsualButtons & ~(1u << PadGuide),
                 1u << PadGuide,
                 -1,
                 0,
                 {}},
        Lighting{"PaddleUnderneath", PadMake::XboxOne, kAllButtons, 1u << PadPaddle1, -1, 0, {}},
        // A stick lights beyond an eighth of the travel from the middle, a trigger from rest.
        Lighting{
            "StickNearTheMiddle", PadMake::XboxOne, kUsualButtons, 0, PadRightY, 32768 - 8000, {}},
        Lighting{
            "StickPushed", PadMake::XboxOne, kUsualButtons, 0, PadRightY, 1000, {"Right stick"}},
        Lighting{"TriggerTouched", PadMake::PS5, kUsualButtons, 0, PadRightTrigger, 8000, {}},
        Lighting{"TriggerPressed", PadMake::PS5, kUsualButtons, 0, PadRightTrigger, 30000, {"R2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Resting the pointer on a control tells its name and what it plays, on every layout: each
// control the drawing shows, at the place it is drawn, and nothing off the pad or for a
// control underneath.
TEST(PadDrawingHints, EveryControlSaysWhatItPlays) {
  for (const PadMake make : {PadMake::XboxOne, PadMake::PS4, PadMake::SwitchPro}) {
    SCOPED_TRACE(std::string(PadMakeName(make)));
    JoyCaps caps;
    caps.padMake = make;
    caps.padAxes = kAllAxes;
    caps.padButtons = kAllButtons;
    PadDrawing drawing(caps, nullptr);
    drawing.resize(520, 300);  // wider than its shape: the picture sits in the middle
    drawing.setPlays([](InputKind kind, unsigned index) {
      return QStringLiteral("%1 %2").arg(kind == InputKind::Axis ? "axis" : "button").arg(index);
    });
    const auto name = [&](std::string_view text) {
      return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    };
    for (unsigned b = 0; b < kPadButtons; ++b) {
      const bool drawn = b < PadPaddle1 || b == PadTouchpad;
      const std::optional<QPoint> at = drawing.placeOf(InputKind::Button, b);
      ASSERT_EQ(at.has_value(), drawn) << b;
      if (!drawn) continue;
      const QString hint = drawing.hintAt(*at);
      const bool click = b == PadLeftStick || b == PadRightStick;
      const QString expected =
          click ? QStringLiteral("click: button %1").arg(b)
                : name(PadButtonName(make, b)) + QStringLiteral(": button %1").arg(b);
      EXPECT_TRUE(hint.contains(expected)) << b << ": " << hint.toStdString();
    }
    for (const unsigned axis :
         {PadLeftX, PadLeftY, PadRightX, PadRightY, PadLeftTrigger, PadRightTrigger}) {
      const std::optional<QPoint> at = drawing.placeOf(InputKind::Axis, axis);
      ASSERT_TRUE(at) << axis;
      const QString hint = drawing.hintAt(*at);
      EXPECT_TRUE(hint.contains(QStringLiteral("axis %1").arg(axis)))
          << axis << ": " << hint.toStdString();
    }
    EXPECT_EQ(drawing.hintAt(drawing.placeOf(InputKind::Axis, PadLeftX).value()).left(10),
              "Left stick");
    EXPECT_EQ(drawing.hintAt(QPoint(2, 2)), "") << "off the pad";
    EXPECT_FALSE(drawing.placeOf(InputKind::Axis, PadTiltForward)) << "not drawn";
  }
}

// The line under the pad says what the controls lit now play: a button or a trigger by its
// name, a stick by its moved axes and its click, several at once side by side; nothing
// while all rest, or when nothing tells what the inputs play.
TEST(PadDrawingCaption, TellsWhatTheLitControlsPlay) {
  struct Case {
    const char* name;
    PadMake make;
    std::uint32_t down;
    std::vector<std::pair<unsigned, std::uint16_t>> axes;  // moved from rest
    const char* caption;
  };
  const Case cases[] = {
      {"at rest", PadMake::XboxOne, 0, {}, ""},
      {"a face button", PadMake::XboxOne, 1u << PadSouth, {}, "A: button 0"},
      {"a PlayStation face button", PadMake::PS4, 1u << PadEast, {}, "Circle: button 1"},
      {"a stick's X", PadMake::XboxOne, 0, {{PadLeftX, 60000}}, "Left stick X: axis 0"},
      {"a stick's Y and its click",
       PadMake::XboxOne,
       1u << PadRightStick,
       {{PadRightY, 1000}},
       "Right stick Y: axis 3 | Right stick click: button 8"},
      {"a trigger and a shoulder",
       PadMake::XboxOne,
       1u << PadLeftShoulder,
       {{PadRightTrigger, 40000}},
       "Right trigger: axis 5 | LB: button 9"},
      {"a small move lights nothing", PadMake::XboxOne, 0, {{PadLeftX, 32768 + 4000}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JoyCaps caps;
    caps.padMake = c.make;
    caps.padAxes = kAllAxes;
    caps.padButtons = kAllButtons;
    PadDrawing drawing(caps, nullptr);
    drawing.resize(drawing.sizeHint());
    JoyInfoEx state;
    for (unsigned a = 0; a < kPadAxes; ++a) state.axes[a] = PadAxisRestsAtZero(a) ? 0 : 32768;
    for (const auto& [axis, value] : c.axes) state.axes[axis] = value;
    state.dwButtons = c.down;
    drawing.setState(state);
    EXPECT_EQ(drawing.captions().join(" | ").toStdString(), "")
        << "nothing tells what the inputs play";
    const std::string_view south = PadButtonName(c.make, PadSouth);
    EXPECT_EQ(drawing.hintAt(*drawing.placeOf(InputKind::Button, PadSouth)).toStdString(), south)
        << "the hint names the control alone";
    drawing.setPlays([](InputKind kind, unsigned index) {
      return QStringLiteral("%1 %2").arg(kind == InputKind::Axis ? "axis" : "button").arg(index);
    });
    EXPECT_EQ(drawing.captions().join(" | ").toStdString(), c.caption);
  }
}

}  // namespace
}  // namespace korvane::test
