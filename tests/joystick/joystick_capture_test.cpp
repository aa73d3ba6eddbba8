// SPDX-License-Identifier: GPL-3.0-or-later
// The real joystick capture against SDL virtual joysticks, under a Qt event loop.
#include <gtest/gtest.h>

#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using test::JoyMessage;
using test::RunFor;
using test::RunUntil;

std::uint32_t Position(int x, int y) {
  return static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x);
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sdl.ok());
    services = CreateSystemServices();
  }
  void TearDown() override {
    services.reset();
    stick.detach();
  }

  // Attaches the stick at (x, y), captures and takes the first message, which tells
  // where the stick is.
  void captureAt(int x, int y, unsigned period = 10, unsigned threshold = 600) {
    ASSERT_TRUE(stick.attach());
    stick.setX(x);
    stick.setY(y);
    ASSERT_EQ(services->joySetCapture(window, JOYSTICKID1, period, true), JOYERR_NOERROR);
    services->joySetThreshold(JOYSTICKID1, threshold);
    ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
    RunFor(3 * static_cast<int>(period));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].message, MM_JOY1MOVE);
    EXPECT_EQ(window.messages[0].lParam, Position(x, y));
    window.messages.clear();
  }

  test::SdlJoysticks sdl;
  test::VirtualStick stick;
  test::RecordingWindow window;
  std::unique_ptr<MultimediaServices> services;
};

TEST_F(CaptureTest, NoJoystickMeansTheCaptureIsRefused) {
  EXPECT_EQ(services->joySetCapture(window, JOYSTICKID1, 10, true), JOYERR_UNPLUGGED);
  RunFor(50);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(services->joyReleaseCapture(JOYSTICKID1), JOYERR_NOERROR);  // harmless
}

TEST_F(CaptureTest, OnlyJoystickOneExists) {
  ASSERT_TRUE(stick.attach());
  EXPECT_EQ(services->joySetCapture(window, 1, 10, true), JOYERR_PARMS);
  EXPECT_EQ(services->joySetThreshold(1, 10), JOYERR_PARMS);
}

TEST_F(CaptureTest, TheFirstPollTellsWhereTheStickIsThenStillnessIsSilent) {
  captureAt(0, 65535);
  RunFor(100);
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(CaptureTest, AMoveIsPostedOnlyFartherThanTheThresholdFromTheLastPostedPosition) {
  captureAt(30000, 30000, 10, 600);
  stick.setX(30600);  // exactly the threshold: not farther
  RunFor(60);
  EXPECT_TRUE(window.messages.empty());
  stick.setX(30601);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  EXPECT_EQ(window.messages.back().lParam, Position(30601, 30000));
  window.messages.clear();

  // Small steps add up against the last posted position, on either axis.
  stick.setY(29700);
  RunFor(40);
  stick.setY(29400);
  RunFor(40);
  EXPECT_TRUE(window.messages.empty());
  stick.setY(29399);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  RunFor(30);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, MM_JOY1MOVE);
  EXPECT_EQ(window.messages[0].lParam, Position(30601, 29399));
}

TEST_F(CaptureTest, AThresholdChangeAppliesAtOnce) {
  captureAt(1000, 1000, 10, 10000);
  stick.setX(5000);
  RunFor(50);
  EXPECT_TRUE(window.messages.empty());
  services->joySetThreshold(JOYSTICKID1, 0);
  stick.setX(5001);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  EXPECT_EQ(window.messages.back().lParam, Position(5001, 1000));
}

// A stick that moves all the time gets one message per period, not more.
void ExpectPeriod(CaptureTest& test, test::VirtualStick& stick, test::RecordingWindow& window,
                  MultimediaServices& services, int period) {
  ASSERT_EQ(services.joySetCapture(window, JOYSTICKID1, period, true), JOYERR_NOERROR);
  services.joySetThreshold(JOYSTICKID1, 0);
  int x = 0;
  QTimer mover;
  mover.setTimerType(Qt::PreciseTimer);
  QObject::connect(&mover, &QTimer::timeout, [&] { stick.setX(x = (x + 97) % 65536); });
  mover.start(1);
  RunFor(100);
  window.messages.clear();
  const int spanMs = 1000;
  RunFor(spanMs);
  mover.stop();
  const int expected = spanMs / period;
  const int got = window.count(MM_JOY1MOVE);
  EXPECT_GE(got, expected * 6 / 10) << "period " << period;
  EXPECT_LE(got, expected + 2) << "period " << period;
  for (std::size_t i = 1; i < window.messages.size(); ++i)
    EXPECT_GE(window.messages[i].atMs - window.messages[i - 1].atMs, period / 2)
        << "period " << period;
  (void)test;
}

TEST_F(CaptureTest, ThePeriodIsRespected) {
  ASSERT_TRUE(stick.attach());
  ExpectPeriod(*this, stick, window, *services, 50);
  ExpectPeriod(*this, stick, window, *services, 20);
}

TEST_F(CaptureTest, ButtonsPostDownAndUpWithTheChangedAndCurrentBits) {
  captureAt(32768, 32768, 10);
  const auto step = [&](int button, bool down) {
    window.messages.clear();
    stick.setButton(button, down);
    EXPECT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
    RunFor(30);
  };
  step(0, true);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON1CHG | JOY_BUTTON1);
  step(1, true);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON2CHG | JOY_BUTTON1 | JOY_BUTTON2);
  step(0, false);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON1CHG | JOY_BUTTON2);
  step(1, false);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON2CHG);
}

TEST_F(CaptureTest, ButtonsChangingInOnePollGiveOneMessageEachWay) {
  captureAt(32768, 32768, 50);
  stick.setButton(0, true);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  window.messages.clear();
  stick.setButton(0, false);  // between two polls: button 1 up, button 2 down
  stick.setButton(1, true);
  ASSERT_TRUE(RunUntil([&] { return window.messages.size() >= 2; }));
  RunFor(60);
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON1CHG | JOY_BUTTON2);
  EXPECT_EQ(window.messages[1].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(window.messages[1].wParam, JOY_BUTTON2CHG | JOY_BUTTON2);
}

TEST_F(CaptureTest, AButtonHeldAtTheRequestIsPostedAsPressed) {
  ASSERT_TRUE(stick.attach());
  stick.setButton(1, true);
  ASSERT_EQ(services->joySetCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  ASSERT_TRUE(RunUntil([&] { return window.messages.size() >= 2; }));
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON2CHG | JOY_BUTTON2);
  EXPECT_EQ(window.messages[1].message, MM_JOY1MOVE);
}

TEST_F(CaptureTest, ReleaseStopsTheMessages) {
  captureAt(100, 100, 10, 0);
  EXPECT_EQ(services->joyReleaseCapture(JOYSTICKID1), JOYERR_NOERROR);
  stick.setX(40000);
  stick.setButton(0, true);
  RunFor(80);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(services->joyReleaseCapture(JOYSTICKID1), JOYERR_NOERROR);  // again: harmless
}

TEST_F(CaptureTest, ARecreatedWindowGetsNothingUntilItAsksAgain) {
  captureAt(100, 100, 10, 0);
  window.handle = 0x5678;  // the window was destroyed and made anew
  stick.setX(40000);
  RunFor(80);
  EXPECT_TRUE(window.messages.empty());
  ASSERT_EQ(services->joySetCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  EXPECT_EQ(window.messages[0].lParam, Position(40000, 100));
}

TEST_F(CaptureTest, AnotherWindowCannotTakeAHeldCapture) {
  captureAt(100, 100, 10, 0);
  test::RecordingWindow other;
  EXPECT_EQ(services->joySetCapture(other, JOYSTICKID1, 10, true), JOYERR_NOCANDO);
  services->joyReleaseCapture(JOYSTICKID1);
  EXPECT_EQ(services->joySetCapture(other, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  services->joyReleaseCapture(JOYSTICKID1);
}

TEST_F(CaptureTest, UnplugStopsTheMessagesAndReplugResumesThem) {
  captureAt(1000, 1000, 10, 100);
  stick.setButton(0, true);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  window.messages.clear();

  stick.detach();
  RunFor(100);
  EXPECT_TRUE(window.messages.empty());

  // Plugged in again, at another place and with the button let go meanwhile.
  ASSERT_TRUE(stick.attach());
  stick.setX(20000);
  ASSERT_TRUE(RunUntil([&] { return window.messages.size() >= 2; }));
  RunFor(50);
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON1CHG);
  EXPECT_EQ(window.messages[1].message, MM_JOY1MOVE);
  // The new stick starts centred on its other axis.
  EXPECT_EQ(window.messages[1].lParam, Position(20000, 32768));
}

TEST_F(CaptureTest, AStickPluggedInLaterIsFoundByTheNextRequest) {
  EXPECT_EQ(services->joySetCapture(window, JOYSTICKID1, 10, true), JOYERR_UNPLUGGED);
  ASSERT_TRUE(stick.attach());
  EXPECT_EQ(services->joySetCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
}

TEST_F(CaptureTest, WithoutChangedOnlyEveryPollIsPosted) {
  ASSERT_TRUE(stick.attach());
  ASSERT_EQ(services->joySetCapture(window, JOYSTICKID1, 20, false), JOYERR_NOERROR);
  RunFor(500);
  EXPECT_GE(window.count(MM_JOY1MOVE), 15);
  EXPECT_LE(window.count(MM_JOY1MOVE), 27);
}

TEST_F(CaptureTest, DestroyingTheServicesEndsTheCapture) {
  captureAt(100, 100, 10, 0);
  services.reset();
  stick.setX(50000);
  RunFor(60);
  EXPECT_TRUE(window.messages.empty());
}

}  // namespace
}  // namespace korvane
