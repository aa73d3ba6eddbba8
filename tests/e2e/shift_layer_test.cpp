// SPDX-License-Identifier: GPL-3.0-or-later
// The shift layer of a settings file written by hand, through the real window, the capture
// of a virtual gamepad and a JACK synth: a stick plays cutoff, and resonance while the
// shift button is held; a note held across the change ends as it was pressed.
#include <gtest/gtest.h>

#include <vector>

#include "PlayingFixture.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Cutoff 176 74 L B 0 T 127\n"
    "2=SLIDER Resonance 176 71 L B 0 T 127\n"
    "3=BUTTON Kick 144 36 L B 0 T 100\n"
    "4=BUTTON Snare 144 38 L B 0 T 100\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[HorisontalAxis]\nxControllerID=0\nxSensitivityPosition=10\nxCenterPosition=5\n"
    "FineSteps=1\nShiftControllerID=1\n"
    "[Button1]\nb1ControllerID=0\nShiftControllerID=1\nShiftChannel=2\n"
    "[Button5]\nControllerID=0\nShift=1\n";

constexpr int kShift = 4;  // the fifth button

const Bytes kCutoffTop{0xB0, 0x4A, 0x7F};
const Bytes kCutoffBottom{0xB0, 0x4A, 0x00};
const Bytes kResonanceBottom{0xB0, 0x47, 0x00};
const Bytes kResonanceTop{0xB0, 0x47, 0x7F};
const Bytes kKickOn{0x90, 0x24, 0x64};
const Bytes kKickOff{0x90, 0x24, 0x00};
const Bytes kSnareOn{0x91, 0x26, 0x64};
const Bytes kSnareOff{0x91, 0x26, 0x00};

class ShiftLayerEndToEnd : public PlayingTest {
 protected:
  ShiftLayerEndToEnd() : PlayingTest(kSettings) {}

  // Nothing arrives for a while.
  bool quiet() {
    RunFor(150);
    return arrived().empty();
  }
  // A shift button pressed or let go, once the window has taken it: a press of another
  // button that the capture read with it would go first.
  void shift(VirtualStick& pad, int button, bool down) {
    pad.setButton(button, down);
    EXPECT_TRUE(RunUntil([&] { return (records.ShiftsHeld != 0) == down; }, 3000))
        << "the shift was not taken";
  }
};

TEST_F(ShiftLayerEndToEnd, TheStickPlaysItsSecondAssignmentOnlyWhileTheShiftIsHeld) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);

  pad.setX(65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{kCutoffTop});
  shift(pad, kShift, true);
  EXPECT_TRUE(quiet()) << "the shift button plays nothing of its own";
  pad.setX(0);
  EXPECT_EQ(next(1), std::vector<Bytes>{kResonanceBottom});
  pad.setX(65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{kResonanceTop});
  shift(pad, kShift, false);
  EXPECT_TRUE(quiet());
  pad.setX(0);
  EXPECT_EQ(next(1), std::vector<Bytes>{kCutoffBottom});
}

TEST_F(ShiftLayerEndToEnd, ANoteHeldAcrossTheChangeEndsAsItWasPressedAndStopEndsTheLayer) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);

  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kKickOn});
  shift(pad, kShift, true);
  EXPECT_TRUE(quiet());
  pad.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kKickOff});
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kSnareOn});
  shift(pad, kShift, false);
  EXPECT_TRUE(quiet());
  pad.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kSnareOff});

  // Stop while the shift and a note of its layer are held: the note ends, and the next
  // Start plays the first layer although the shift was never let go.
  shift(pad, kShift, true);
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kSnareOn});
  QTest::mouseClick(ui(*window).Start, Qt::LeftButton);
  ASSERT_FALSE(ui(*window).Capturing);
  EXPECT_EQ(next(1), std::vector<Bytes>{kSnareOff});
  pad.setButton(0, false);
  pad.setButton(kShift, false);
  RunFor(100);
  QTest::mouseClick(ui(*window).Start, Qt::LeftButton);
  ASSERT_TRUE(ui(*window).Capturing);
  RunFor(100);
  arrived();
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kKickOn});
  pad.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kKickOff});
}

// On a pad the layer's keys of its named controls live in their [Pad.*] sections: the left
// shoulder shifts the right stick from cutoff to resonance, whatever the numbered set-up says.
TEST_F(ShiftLayerEndToEnd, APadsNamedControlsPlayTheLayerOfTheirOwnSections) {
  WriteFile(settings, std::string(kSettings) +
                          "[Axis4]\nControllerID=1\nShiftControllerID=0\n"
                          "[Pad.RightX]\nControllerID=0\nFineSteps=1\nShiftControllerID=1\n"
                          "[Pad.LeftShoulder]\nShift=1\n");
  VirtualStick pad(kXbox360Pad);
  ASSERT_TRUE(pad.attach());
  // As SDL maps this pad; its Back button is the pad's fifth, the numbered set-up's shift.
  constexpr int kRightX = 3, kLeftShoulder = 4, kLeftTrigger = 2, kBack = 6;
  pad.setAxis(kLeftTrigger, 0);
  const auto window = startPlaying();
  ASSERT_TRUE(window);

  pad.setAxis(kRightX, 65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{kCutoffTop});
  shift(pad, kLeftShoulder, true);
  EXPECT_TRUE(quiet());
  pad.setAxis(kRightX, 0);
  EXPECT_EQ(next(1), std::vector<Bytes>{kResonanceBottom});
  shift(pad, kLeftShoulder, false);
  EXPECT_TRUE(quiet());
  pad.setAxis(kRightX, 65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{kCutoffTop});
  // The numbered set-up's shift is no shift on the pad.
  pad.setButton(kBack, true);
  EXPECT_TRUE(quiet());
  pad.setAxis(kRightX, 0);
  EXPECT_EQ(next(1), std::vector<Bytes>{kCutoffBottom});
}

}  // namespace
}  // namespace korvane::test
