// SPDX-License-Identifier: GPL-3.0-or-later
// The playing options of a settings file written by hand, through the real window, the
// capture of a virtual gamepad and a JACK synth: a latched note, and a stick in rate mode
// that the window's clock moves.
#include <gtest/gtest.h>

#include <vector>

#include "PlayingFixture.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 100\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\nToggle=1\n"
    "[Axis3]\nControllerID=0\nFineSteps=1\nRate=1\nRateTime=500\n";

const Bytes kOn{0x90, 0x3C, 0x64};
const Bytes kOff{0x90, 0x3C, 0x00};

class PlayingOptionsEndToEnd : public PlayingTest {
 protected:
  PlayingOptionsEndToEnd() : PlayingTest(kSettings) {}
};

TEST_F(PlayingOptionsEndToEnd, AToggleButtonHoldsItsNoteUntilPressedAgainOrStopped) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);

  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kOn});
  pad.setButton(0, false);
  RunFor(150);
  EXPECT_TRUE(arrived().empty());  // let go, the note goes on
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kOff});
  pad.setButton(0, false);
  RunFor(150);
  EXPECT_TRUE(arrived().empty());

  // Latched again, then Stop: the note ends with the playing.
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kOn});
  pad.setButton(0, false);
  RunFor(100);
  QTest::mouseClick(ui(*window).Start, Qt::LeftButton);
  ASSERT_FALSE(ui(*window).Capturing);
  EXPECT_EQ(next(1), std::vector<Bytes>{kOff});
}

TEST_F(PlayingOptionsEndToEnd, ARateStickMovesTheValueWhileHeldAndLeavesItWhenLetGo) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);

  pad.setAxis(2, 65535);  // pushed all the way: the value climbs to the top
  ASSERT_TRUE(RunUntil(
      [&] {
        const auto& events = synth().events();
        return !events.empty() && events.back().bytes == Bytes({0xB0, 0x01, 0x7F});
      },
      3000));
  const std::vector<Bytes> climb = arrived();
  ASSERT_GE(climb.size(), 3u);  // in steps over time, not one jump
  for (std::size_t i = 1; i < climb.size(); ++i) EXPECT_GT(climb[i][2], climb[i - 1][2]) << i;

  pad.setAxis(2, 16384);  // half the way back: the value comes down, slower
  ASSERT_TRUE(await(2));
  pad.setAxis(2, 32768);  // let go: it stays where it is
  RunFor(100);
  arrived();
  RunFor(300);
  EXPECT_TRUE(arrived().empty());
}

}  // namespace
}  // namespace korvane::test
