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
  // A press of a switch button and its release, each read by the capture on its own: the
  // release waits until the press switched the window to `set` (a capture that a loaded
  // machine held up past both would see neither).
  void tap(VirtualStick& pad, int button, const TJoyCntrl& window, const char* set) {
    pad.setButton(button, true);
    const QString title = QStringLiteral("Korvane - %1").arg(set);
    EXPECT_TRUE(RunUntil([&] { return window.windowTitle() == title; }, 3000)) << set;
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
  tap(pad, kStart, *window, "Bass");  // the note still held: it ends, and Start plays nothing
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOff});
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

  tap(pad, kBack, *window, "Lead");
  EXPECT_TRUE(arrived().empty());
  pad.setAxis(0, 0);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x01, 0x00})});
  EXPECT_EQ(window->windowTitle(), "Korvane - Lead");
}

// Four sets that differ in Resolution and Period, so that each switch captures the pad
// again; the pad's south button plays each set's own note, its east button (the main
// window's button 2, a classic message) switches to the next.
constexpr const char* kCapturedAgain =
    "[Controllers]\n"
    "1=BUTTON A 144 60 L B 0 T 127\n2=BUTTON B 144 62 L B 0 T 127\n"
    "3=BUTTON C 144 64 L B 0 T 127\n4=BUTTON D 144 65 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n"
    "[Sets]\nActive=A\nNext=Pad.East\n"
    "[Set.A]\nSettings/Resolution=10\nSettings/Period=10\nButton1/b1ControllerID=0\n"
    "[Set.B]\nSettings/Resolution=40\nSettings/Period=30\nButton1/b1ControllerID=1\n"
    "[Set.C]\nSettings/Resolution=10\nSettings/Period=50\nButton1/b1ControllerID=2\n"
    "[Set.D]\nSettings/Resolution=80\nSettings/Period=10\nButton1/b1ControllerID=3\n";

class HeldSwitchEndToEnd : public PlayingTest {
 protected:
  HeldSwitchEndToEnd() : PlayingTest(kCapturedAgain) {}
};

// However long the switch button is held, and although the switch captures the pad
// again, one press switches once, and the next press plays the set switched to.
TEST_F(HeldSwitchEndToEnd, AHeldSwitchButtonSwitchesOncePerPress) {
  constexpr int kEast = 1;
  VirtualStick pad(kDualShock4Pad);
  ASSERT_TRUE(pad.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  int switches = 0;
  QObject::connect(window.get(), &QWidget::windowTitleChanged, [&switches] { ++switches; });
  struct Hold {
    int ms;
    const char* set;
    std::uint8_t note;
  };
  for (const Hold& hold : {Hold{100, "B", 62}, Hold{300, "C", 64}, Hold{1000, "D", 65}}) {
    SCOPED_TRACE(hold.ms);
    switches = 0;
    pad.setButton(kEast, true);
    RunFor(hold.ms);
    RunUntil([&] { return switches != 0; }, 3000);
    pad.setButton(kEast, false);
    RunFor(60);
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvane - %1").arg(hold.set));
    arrived();
    pad.setButton(0, true);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, hold.note, 0x7F})});
    pad.setButton(0, false);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, hold.note, 0x00})});
  }
  // A note held across a switch that captures again ends at the switch, and the new
  // capture's word that its button is held starts no other.
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 65, 0x7F})});
  pad.setButton(kEast, true);  // round to A
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 65, 0x00})});
  RunFor(100);
  pad.setButton(kEast, false);
  pad.setButton(0, false);
  RunFor(100);
  EXPECT_TRUE(arrived().empty());
  EXPECT_EQ(window->windowTitle(), "Korvane - A");
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 60, 0x7F})});
  EXPECT_TRUE(ui(*window).Capturing);
}

}  // namespace
}  // namespace korvane::test
