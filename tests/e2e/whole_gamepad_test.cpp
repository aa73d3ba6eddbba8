// SPDX-License-Identifier: GPL-3.0-or-later
// The whole gamepad through the real program: every further axis, button and hat
// direction of an SDL virtual gamepad reaches a JACK synth as its definition on its
// channel, through the real capture, the window's handlers and the JACK output.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <string>
#include <vector>

#include "PlayingFixture.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=SLIDER PitchBend 224 L H B 0 T 16383\n"
    "3=BUTTON Note 144 60 L B 0 T 127\n"
    "4=BUTTON Sustain 176 64 L B 0 T 127\n"
    "5=BUTTON XGate 255\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Axis3]\nControllerID=0\nChannel=3\n"
    "[Axis6]\nControllerID=1\nChannel=4\n"
    "[Button7]\nControllerID=2\n"
    "[Button15]\nControllerID=0\nChannel=5\n"
    "[Hat1]\nUpControllerID=1\nUpChannel=6\nLeftControllerID=0\nLeftChannel=7\n";

class WholeGamepad : public PlayingTest {
 protected:
  WholeGamepad() : PlayingTest(kSettings) {}
};

TEST_F(WholeGamepad, EveryFurtherInputSendsItsDefinitionOnItsChannel) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  QTest::mouseClick(ui(*window).JoySetup, Qt::LeftButton);
  auto* status = window->findChild<QLabel*>(QStringLiteral("axis3Status"));
  ASSERT_TRUE(status);

  pad.setAxis(2, 65535);  // modulation at its top band on channel 3
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB2, 0x01, 0x78})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == "57"; }))
      << status->text().toStdString();
  pad.setAxis(5, 49152);  // a trigger half pressed: pitch bend 12280 on channel 4
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xE3, 0x78, 0x5F})});

  pad.setButton(14, true);  // the fifteenth button: a note on channel 5
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x94, 0x3C, 0x7F})});
  pad.setButton(14, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x94, 0x3C, 0x00})});

  // The hat's directions press and release like buttons; a change of direction releases
  // the old one first.
  pad.setHat(0, SDL_HAT_UP);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB5, 0x40, 0x7F})});
  pad.setHat(0, SDL_HAT_LEFT);
  EXPECT_EQ(next(2), (std::vector<Bytes>{Bytes({0xB5, 0x40, 0x00}), Bytes({0x96, 0x3C, 0x7F})}));
  pad.setHat(0, SDL_HAT_LEFTUP);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB5, 0x40, 0x7F})});
  pad.setHat(0, SDL_HAT_CENTERED);
  const auto both = next(2);
  EXPECT_EQ(both, (std::vector<Bytes>{Bytes({0xB5, 0x40, 0x00}), Bytes({0x96, 0x3C, 0x00})}));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return window->findChild<QLabel*>(QStringLiteral("hat1LeftStatus"))->text() == "Off";
  }));
}

TEST_F(WholeGamepad, AGateOnTheSeventhButtonGatesTheHorizontalAxis) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);

  pad.setButton(6, true);  // held: the axis runs
  RunFor(50);
  pad.setButton(6, false);  // released: the axis pauses
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui(*window).xPause->isChecked(); }));
  pad.setX(65535);
  RunFor(200);
  EXPECT_TRUE(arrived().empty());

  pad.setButton(6, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ui(*window).xPause->isChecked(); }));
  pad.setX(0);  // modulation at its bottom on channel 1
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x01, 0x00})});
}

// Two devices: the second is chosen in the set-up window, saved, and found again by the
// next start after both were unplugged and it came back first; and while it plays, it is
// followed when it is unplugged and comes back at another place.
TEST_F(WholeGamepad, TheChosenDeviceIsSavedAndFoundAgainWhereverItIsPluggedIn) {
  auto stick = std::make_unique<VirtualStick>();
  ASSERT_TRUE(stick->attach());
  auto pad = std::make_unique<VirtualStick>(kGamepad);
  ASSERT_TRUE(pad->attach());
  const Bytes noteOn5 = {0x94, 0x3C, 0x7F}, noteOff5 = {0x94, 0x3C, 0x00};
  {
    const auto window = startPlaying();  // nothing chosen: the first stick plays
    ASSERT_TRUE(window);
    QTest::mouseClick(ui(*window).JoySetup, Qt::LeftButton);
    auto* device = window->findChild<QComboBox*>(QStringLiteral("device"));
    ASSERT_TRUE(device);
    ASSERT_EQ(device->count(), 2);
    device->setCurrentIndex(1);
    emit device->activated(1);  // the capture follows the choice at once
    RunFor(100);
    arrived();
    stick->setButton(0, true);  // the first stick's button 1 plays no longer
    pad->setButton(14, true);
    EXPECT_EQ(next(1), std::vector<Bytes>{noteOn5});
    RunFor(100);
    EXPECT_TRUE(arrived().empty());
    stick->setButton(0, false);
    pad->setButton(14, false);
    EXPECT_EQ(next(1), std::vector<Bytes>{noteOff5});
    window->close();
  }
  const std::string saved = ReadFile(settings);
  EXPECT_NE(saved.find("[Joystick]\nGUID="), std::string::npos) << saved;
  EXPECT_NE(saved.find("Name=Korvane test gamepad\n"), std::string::npos) << saved;

  // Both out; the pad comes back first, so it is now the first in SDL's list.
  pad.reset();
  stick.reset();
  pad = std::make_unique<VirtualStick>(kGamepad);
  ASSERT_TRUE(pad->attach());
  stick = std::make_unique<VirtualStick>();
  ASSERT_TRUE(stick->attach());
  ASSERT_EQ(pad->index(), 0);
  records = Records{};
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  pad->setButton(14, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{noteOn5});
  pad->setButton(14, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{noteOff5});

  // Unplugged while it plays, and back behind the other stick.
  pad.reset();
  RunFor(150);
  pad = std::make_unique<VirtualStick>(kGamepad);
  ASSERT_TRUE(pad->attach());
  ASSERT_EQ(pad->index(), 1);
  RunFor(150);  // the capture finds it again
  arrived();
  stick->setButton(0, true);
  pad->setButton(14, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{noteOn5});
  RunFor(100);
  EXPECT_TRUE(arrived().empty());
}

}  // namespace
}  // namespace korvane::test
