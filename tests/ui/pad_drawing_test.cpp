// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of a pad as a real widget, on every layout of names: what it lights for a
// state, only among the controls the pad has, and that what it lights is painted lit (a
// trigger also as little as it is pressed).
#include <gtest/gtest.h>

#include <QImage>
#include <ostream>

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

}  // namespace
}  // namespace korvane::test
