// SPDX-License-Identifier: GPL-3.0-or-later
// The joysticks as the set-up window sees them, through the real services and SDL's
// virtual joysticks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using test::RunFor;
using test::RunUntil;

class JoystickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sdl.ok());
    services = CreateSystemServices();
  }
  test::SdlJoysticks sdl;
  test::VirtualStick stick;
  std::unique_ptr<MultimediaServices> services;
};

TEST_F(JoystickListTest, ShowsNameAxesAndButtonsLive) {
  EXPECT_EQ(services->joyGetNumDevs(), 0u);
  JoyCaps caps;
  EXPECT_EQ(services->joyGetDevCaps(0, caps), JOYERR_UNPLUGGED);

  ASSERT_TRUE(stick.attach());
  ASSERT_EQ(services->joyGetNumDevs(), 1u);
  ASSERT_EQ(services->joyGetDevCaps(0, caps), JOYERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Korvane test stick");
  EXPECT_EQ(caps.wNumAxes, 2u);
  EXPECT_EQ(caps.wNumButtons, 2u);
  EXPECT_EQ(caps.wNumHats, 0u);
  EXPECT_EQ(std::string(caps.szGuid).size(), 32u);  // the device choice keeps it

  stick.setX(0);
  stick.setY(65535);
  stick.setButton(1, true);
  services->joyGetNumDevs();  // each look reads the sticks afresh
  JoyInfoEx info;
  ASSERT_EQ(services->joyGetPosEx(0, info), JOYERR_NOERROR);
  EXPECT_EQ(info.axes[0], 0);
  EXPECT_EQ(info.axes[1], 65535);
  EXPECT_EQ(info.dwButtons, 0b10u);

  stick.detach();
  EXPECT_EQ(services->joyGetNumDevs(), 0u);
  EXPECT_EQ(services->joyGetPosEx(0, info), JOYERR_UNPLUGGED);
}

TEST_F(JoystickListTest, LookingDoesNotDisturbACapture) {
  ASSERT_TRUE(stick.attach());
  stick.setX(32768);
  stick.setY(32768);
  test::RecordingWindow window;
  ASSERT_EQ(services->joySetCapture(window, JOYSTICKID1, 5, true), JOYERR_NOERROR);
  services->joySetThreshold(JOYSTICKID1, 100);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  window.messages.clear();

  for (int i = 0; i < 20; ++i) {  // the set-up window looks at 30 Hz; here much more often
    services->joyGetNumDevs();
    JoyInfoEx info;
    services->joyGetPosEx(0, info);
  }
  stick.setX(60000);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOY1MOVE) == 1; }));
  EXPECT_EQ(window.messages.back().lParam & 0xFFFF, 60000u);
  services->joyReleaseCapture(JOYSTICKID1);
  JoyCaps caps;
  EXPECT_EQ(services->joyGetDevCaps(0, caps), JOYERR_NOERROR);  // still readable after the release
  stick.setX(100);
  RunFor(30);
  EXPECT_EQ(window.count(MM_JOY1MOVE), 1);
}

}  // namespace
}  // namespace korvane
