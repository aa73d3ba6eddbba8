// SPDX-License-Identifier: GPL-3.0-or-later
// Sets switched from the pad through the whole program: a DualShock 4 on SDL's virtual
// game controllers, the real capture, the window and a JACK synth that records what
// arrives. Its Options (Start) button switches to the next set, Share (Back) to the
// previous one.
#include <gtest/gtest.h>

#include <vector>

#include "PlayingFixture.h"
#include "ui/StatusStrip.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=SLIDER Volume 176 7 L B 0 T 127\n"
    "3=BUTTON Note 144 60 L B 0 T 127\n"
    "4=BUTTON High 144 72 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[HorisontalAxis]\nxControllerID=0\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n"
    "[Sets]\nActive=Lead\nNext=Pad.Start\nPrevious=Pad.Back\n"
    "[Set.Lead]\nSettings/Resolution=10\nSettings/Period=10\nHorisontalAxis/xControllerID=0\n"
    "Button1/b1ControllerID=0\nButton1/b1Channel=1\n"
    "[Set.Bass]\nSettings/Resolution=10\nSettings/Period=10\nHorisontalAxis/xControllerID=1\n"
    "Button1/b1ControllerID=1\nButton1/b1Channel=2\n";

constexpr int kSouth = 0, kBack = 4, kStart = 6;  // SDL's order for a virtual DualShock 4
const Bytes kNoteOn{0x90, 0x3C, 0x7F}, kNoteOff{0x90, 0x3C, 0x00};
const Bytes kHighOn{0x91, 0x48, 0x7F}, kHighOff{0x91, 0x48, 0x00};

class SetsEndToEnd : public PlayingTest {
 protected:
  SetsEndToEnd() : PlayingTest(kSettings) {}
  // A press and its release, each read by the capture on its own.
  void tap(VirtualStick& pad, int button) {
    pad.setButton(button, true);
    RunFor(40);
    pad.setButton(button, false);
    RunFor(40);
  }
};

TEST_F(SetsEndToEnd, APadButtonSwitchesWhatTheStickPlaysAndEndsTheNoteHeldAcrossIt) {
  VirtualStick pad(kDualShock4Pad);
  ASSERT_TRUE(pad.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "Korvane - Lead");

  pad.setButton(kSouth, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
  tap(pad, kStart);  // to Bass, the note still held: it ends, and Start plays nothing
  EXPECT_EQ(arrived(), std::vector<Bytes>{kNoteOff});
  EXPECT_EQ(window->windowTitle(), "Korvane - Bass");
  EXPECT_EQ(ui(*window).Strip->setText(), "Set: Bass");
  EXPECT_EQ(ui(*window).XControllers->currentIndex(), 1);
  pad.setButton(kSouth, false);  // its note has ended already
  RunFor(100);
  EXPECT_TRUE(arrived().empty());

  // The first movement after the switch plays the new set.
  pad.setAxis(0, 65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x07, 0x78})});
  pad.setButton(kSouth, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kHighOn});
  pad.setButton(kSouth, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kHighOff});

  tap(pad, kBack);  // back to Lead
  EXPECT_TRUE(arrived().empty());
  pad.setAxis(0, 0);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x01, 0x00})});
  EXPECT_EQ(window->windowTitle(), "Korvane - Lead");
}

}  // namespace
}  // namespace korvane::test
