// SPDX-License-Identifier: GPL-3.0-or-later
// The real joystick capture, on its own thread, against SDL virtual joysticks; the
// messages reach a window through the test's Qt event loop.
#include <gtest/gtest.h>
#ifndef _WIN32  // device nodes and realtime priorities are POSIX's
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>

#include "joystick/JoystickCapture.h"
#include "support/VirtualStick.h"

namespace korvane {
namespace {

using joystick::JoystickCapture;
using test::RunFor;
using test::RunUntil;

constexpr std::int64_t kMs = 1'000'000;

std::uint32_t Position(int x, int y) {
  return static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x);
}

#ifndef _WIN32
// The virtual stick as a device with a node: the test's pipe stands for it, and a byte
// written to it is what the kernel does when the device reports something.
class FakeNode {
 public:
  FakeNode() {
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~FakeNode() {
    for (const int fd : fds_)
      if (fd >= 0) close(fd);
  }
  joystick::NodeOpener opener() {
    return [this](const char*) { return fds_[0] >= 0 ? dup(fds_[0]) : -1; };
  }
  void report() { (void)!write(fds_[1], "e", 1); }
  void unplug() {  // the kernel's side goes away
    close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2];
};
#endif

// The window the tests watch: the device's own word (JOYINPUT_DEVICE: here, gone) is kept
// apart from the inputs' messages, with the place among them it came at.
struct Window : test::RecordingWindow {
  struct Word {
    bool here;
    std::size_t at;  // how many of the inputs' messages came before it
    bool operator==(const Word&) const = default;
  };
  std::vector<Word> device;
  void postJoyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) override {
    if (message == MM_JOYINPUT && wParam == JoyInputParam(JOYINPUT_DEVICE, 0))
      device.push_back({lParam != 0, messages.size()});
    else
      RecordingWindow::postJoyMessage(message, wParam, lParam);
  }
};

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sdl.ok());
    capture = std::make_unique<JoystickCapture>();
    stamp();
  }
  void TearDown() override {
    capture.reset();
    stick.detach();
  }
  void stamp() {
    window.postedAt = [this] { return capture->deliveringAtNs(); };
  }

  // Attaches the stick at (x, y), captures and takes the first message, which tells
  // where the stick is.
  void captureAt(int x, int y, unsigned period = 10, unsigned threshold = 600) {
    ASSERT_TRUE(stick.attach());
    stick.setX(x);
    stick.setY(y);
    ASSERT_EQ(capture->setCapture(window, JOYSTICKID1, period, true), JOYERR_NOERROR);
    capture->setThreshold(JOYSTICKID1, threshold);
    ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
    RunFor(30);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].message, MM_JOY1MOVE);
    EXPECT_EQ(window.messages[0].lParam, Position(x, y));
    window.messages.clear();
  }

  test::SdlJoysticks sdl;
  test::VirtualStick stick;
  Window window;
  std::unique_ptr<JoystickCapture> capture;
};

TEST_F(CaptureTest, NoJoystickMeansTheCaptureIsRefused) {
  EXPECT_EQ(capture->setCapture(window, JOYSTICKID1, 10, true), JOYERR_UNPLUGGED);
  RunFor(50);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(capture->release(JOYSTICKID1), JOYERR_NOERROR);  // harmless
}

TEST_F(CaptureTest, AJoystickNumberNamesOneConnectedNow) {
  ASSERT_TRUE(stick.attach());
  EXPECT_EQ(capture->setCapture(window, 1, 10, true), JOYERR_UNPLUGGED);
  for (const unsigned beyond : {16u, 0xFFFFFFFFu}) {
    EXPECT_EQ(capture->setCapture(window, beyond, 10, true), JOYERR_PARMS);
    EXPECT_EQ(capture->setThreshold(beyond, 10), JOYERR_PARMS);
    EXPECT_EQ(capture->release(beyond), JOYERR_PARMS);
  }
}

TEST_F(CaptureTest, TheFirstMessageTellsWhereTheStickIsThenStillnessIsSilent) {
  captureAt(0, 65535);
  EXPECT_EQ(window.device, (std::vector<Window::Word>{{true, 0}}));  // here, before it
  RunFor(100);
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(CaptureTest, AMoveIsPostedOnlyFartherThanTheThresholdFromTheLastPostedPosition) {
  captureAt(30000, 30000, 10, 600);
  // Where the stick goes, one step at a time, and whether that posts its position.
  const struct {
    int x, y;
    bool posted;
  } steps[] = {
      {30600, 30000, false},  // exactly the threshold: not farther
      {30601, 30000, true},
      // Small steps add up against the last posted position, on either axis.
      {30601, 29700, false},
      {30601, 29400, false},
      {30601, 29399, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << "to " << step.x << ", " << step.y);
    window.messages.clear();
    stick.setX(step.x);
    stick.setY(step.y);
    if (!step.posted) {
      RunFor(60);
      EXPECT_TRUE(window.messages.empty());
      continue;
    }
    ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
    RunFor(30);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].message, MM_JOY1MOVE);
    EXPECT_EQ(window.messages[0].lParam, Position(step.x, step.y));
  }
}

TEST_F(CaptureTest, AThresholdChangeAppliesAtOnce) {
  captureAt(1000, 1000, 10, 10000);
  stick.setX(5000);
  RunFor(50);
  EXPECT_TRUE(window.messages.empty());
  capture->setThreshold(JOYSTICKID1, 0);  // 5000 now counts as moved, too
  stick.setX(5001);
  EXPECT_TRUE(RunUntil([&] {
    return !window.messages.empty() && window.messages.back().lParam == Position(5001, 1000);
  }));
}

// The period is the shortest time between two movement messages, not a delay: after
// rest a movement goes out long before a period has passed.
TEST_F(CaptureTest, AMovementAfterRestGoesOutWithoutWaitingForThePeriod) {
  captureAt(1000, 1000, 1000, 0);
  RunFor(1100);  // a period of rest since the first message
  stick.setX(2000);
  EXPECT_TRUE(RunUntil([&] { return !window.messages.empty(); }, 500));
}

// A stick moving all the time: the messages come in order, never closer than the period
// by the capture's own clock, each with a newer position; when the stick stops, its last
// position arrives. Also after the period changes while the stick moves.
TEST_F(CaptureTest, SustainedMotionIsPacedByThePeriodAndEndsOnTheLastPosition) {
  ASSERT_TRUE(stick.attach());
  int x = 0;
  QTimer mover;
  mover.setTimerType(Qt::PreciseTimer);
  QObject::connect(&mover, &QTimer::timeout, [&] { stick.setX(x = (x + 97) % 60000); });
  mover.start(1);
  for (const unsigned period : {20u, 50u}) {
    SCOPED_TRACE(period);
    window.messages.clear();
    ASSERT_EQ(capture->setCapture(window, JOYSTICKID1, period, true), JOYERR_NOERROR);
    capture->setThreshold(JOYSTICKID1, 0);
    RunFor(600);
    const auto& m = window.messages;
    ASSERT_GE(m.size(), 5u);
    for (std::size_t i = 1; i < m.size(); ++i) {
      ASSERT_EQ(m[i].message, MM_JOY1MOVE);
      EXPECT_GE(m[i].postedNs - m[i - 1].postedNs, period * kMs) << i;
    }
  }
  mover.stop();
  const int last = x;
  ASSERT_TRUE(RunUntil([&] { return (window.messages.back().lParam & 0xFFFF) == unsigned(last); }));
  const std::size_t count = window.messages.size();
  RunFor(120);
  EXPECT_EQ(window.messages.size(), count);
}

TEST_F(CaptureTest, ATapShorterThanThePeriodArrivesAsPressAndRelease) {
  captureAt(32768, 32768, 1000, 0);
  stick.setButton(0, true);
  RunFor(5);
  stick.setButton(0, false);
  ASSERT_TRUE(RunUntil([&] { return window.messages.size() >= 2; }, 500));
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON1CHG | JOY_BUTTON1);
  EXPECT_EQ(window.messages[1].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(window.messages[1].wParam, JOY_BUTTON1CHG);
}

TEST_F(CaptureTest, ButtonsPostDownAndUpWithTheChangedAndCurrentBits) {
  captureAt(32768, 32768, 10);
  // One step at a time, each waited for: the changed button's bit, and every button down.
  const struct {
    int button;
    bool down;
    unsigned message;
    std::uint32_t wParam;
  } steps[] = {
      {0, true, MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1},
      {1, true, MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON1 | JOY_BUTTON2},
      {0, false, MM_JOY1BUTTONUP, JOY_BUTTON1CHG | JOY_BUTTON2},
      {1, false, MM_JOY1BUTTONUP, JOY_BUTTON2CHG},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << "button " << step.button << (step.down ? " down" : " up"));
    window.messages.clear();
    stick.setButton(step.button, step.down);
    EXPECT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
    RunFor(30);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].message, step.message);
    EXPECT_EQ(window.messages[0].wParam, step.wParam);
  }
}

TEST_F(CaptureTest, AButtonHeldAtTheRequestIsPostedAsPressed) {
  ASSERT_TRUE(stick.attach());
  stick.setButton(1, true);
  ASSERT_EQ(capture->setCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  ASSERT_TRUE(RunUntil([&] { return window.messages.size() >= 2; }));
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON2CHG | JOY_BUTTON2);
  EXPECT_EQ(window.messages[1].message, MM_JOY1MOVE);
}

TEST_F(CaptureTest, ReleaseStopsTheMessagesAndTheThreadSleeps) {
  captureAt(100, 100, 10, 0);
  EXPECT_EQ(capture->release(JOYSTICKID1), JOYERR_NOERROR);
  const auto wakeups = capture->wakeups();
  stick.setX(40000);
  stick.setButton(0, true);
  RunFor(80);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(capture->wakeups(), wakeups);  // no capture: not one wake-up of its own
  EXPECT_EQ(capture->release(JOYSTICKID1), JOYERR_NOERROR);  // again: harmless
}

TEST_F(CaptureTest, ReleaseWhileTheStickMovesDropsWhatWasOnItsWay) {
  captureAt(100, 100, 1, 0);
  for (int i = 0; i < 50; ++i) {
    stick.setX(200 + i * 300);
    std::this_thread::sleep_for(std::chrono::microseconds(
        300));  // the capture's thread makes messages; this thread delivers none yet
  }
  capture->release(JOYSTICKID1);
  RunFor(50);
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(CaptureTest, ARecreatedWindowGetsNothingUntilItAsksAgain) {
  captureAt(100, 100, 10, 0);
  window.handle = 0x5678;  // the window was destroyed and made anew
  stick.setX(40000);
  RunFor(80);
  EXPECT_TRUE(window.messages.empty());
  ASSERT_EQ(capture->setCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  EXPECT_EQ(window.messages[0].lParam, Position(40000, 100));
}

TEST_F(CaptureTest, AnotherWindowCannotTakeAHeldCapture) {
  captureAt(100, 100, 10, 0);
  test::RecordingWindow other;
  EXPECT_EQ(capture->setCapture(other, JOYSTICKID1, 10, true), JOYERR_NOCANDO);
  capture->release(JOYSTICKID1);
  EXPECT_EQ(capture->setCapture(other, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  capture->release(JOYSTICKID1);
}

// Pulled out, the stick lets go of its buttons (SDL reports them released), so no note
// hangs; plugged in again, it goes on from where it is.
TEST_F(CaptureTest, UnplugReleasesTheButtonsAndReplugResumes) {
  captureAt(1000, 1000, 10, 100);
  stick.setButton(0, true);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  window.messages.clear();

  window.device.clear();
  stick.detach();
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  RunFor(100);
  // The device is gone first, then its releases and its axes back at rest.
  EXPECT_EQ(window.device, (std::vector<Window::Word>{{false, 0}}));
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON1CHG);
  EXPECT_EQ(window.count(MM_JOY1BUTTONUP), 1);
  ASSERT_EQ(window.count(MM_JOY1MOVE), 1);
  EXPECT_EQ(window.messages.back().lParam, Position(32768, 32768));
  window.messages.clear();
  window.device.clear();

  ASSERT_TRUE(stick.attach());
  stick.setX(20000);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  ASSERT_TRUE(RunUntil([&] { return window.messages.back().lParam == Position(20000, 32768); }));
  EXPECT_EQ(window.count(MM_JOY1BUTTONUP) + window.count(MM_JOY1BUTTONDOWN), 0);
  // Back: here again before anything it tells.
  EXPECT_EQ(window.device, (std::vector<Window::Word>{{true, 0}}));
}

std::uint32_t Further(std::uint32_t kind, unsigned index) {
  return JoyInputParam(kind, index);
}

// What the window was told of the further inputs, as (wParam, lParam), since the last call.
std::vector<std::pair<std::uint32_t, std::uint32_t>> FurtherMessages(test::RecordingWindow& w) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> told;
  for (const auto& m : w.messages)
    if (m.message == MM_JOYINPUT) told.emplace_back(m.wParam, m.lParam);
  w.messages.clear();
  return told;
}

TEST_F(CaptureTest, EveryFurtherAxisButtonAndHatDirectionIsTold) {
  test::VirtualStick pad(test::kGamepad);
  ASSERT_TRUE(pad.attach());
  pad.setAxis(4, 1000);
  pad.setButton(3, true);
  ASSERT_EQ(capture->setCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  capture->setThreshold(JOYSTICKID1, 100);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOY1MOVE) == 1; }));
  RunFor(30);
  // Held button first, then the classic movement, then every further axis where it is
  // (a numbered joystick's axes start in the middle: only pads SDL maps rest their
  // triggers at one end), all of them one movement.
  EXPECT_EQ(FurtherMessages(window), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                         {Further(JOYINPUT_BUTTON, 3), 1},
                                         {Further(JOYINPUT_AXIS, 2), 32768 | JOYINPUT_MORE},
                                         {Further(JOYINPUT_AXIS, 3), 32768 | JOYINPUT_MORE},
                                         {Further(JOYINPUT_AXIS, 4), 1000 | JOYINPUT_MORE},
                                         {Further(JOYINPUT_AXIS, 5), 32768}}));

  pad.setAxis(5, 65535);  // a trigger pressed all the way
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOYINPUT) > 0; }));
  RunFor(30);
  EXPECT_EQ(
      FurtherMessages(window),
      (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{Further(JOYINPUT_AXIS, 5), 65535}}));
  pad.setButton(14, true);
  pad.setButton(3, false);
  pad.setHat(0, SDL_HAT_RIGHTDOWN);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOYINPUT) >= 4; }));
  RunFor(30);
  const auto told = FurtherMessages(window);
  ASSERT_EQ(told.size(), 4u);
  // Whatever reads they fell into, button 4's release comes before any press of its read.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted(told);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                        {Further(JOYINPUT_BUTTON, 3), 0},
                        {Further(JOYINPUT_BUTTON, 14), 1},
                        {Further(JOYINPUT_HATDIRECTION, 1), 1},
                        {Further(JOYINPUT_HATDIRECTION, 2), 1}}));
  pad.setHat(0, SDL_HAT_CENTERED);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOYINPUT) >= 2; }));
  EXPECT_EQ(FurtherMessages(window),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                {Further(JOYINPUT_HATDIRECTION, 1), 0}, {Further(JOYINPUT_HATDIRECTION, 2), 0}}));
}

// Two sticks: the capture takes the one it was asked for, and follows it by its GUID and
// name when it comes back at another place in SDL's list.
TEST_F(CaptureTest, TheCaptureFollowsItsStickToAnotherPlace) {
  ASSERT_TRUE(stick.attach());
  stick.setX(50000);
  auto pad = std::make_unique<test::VirtualStick>(test::kGamepad);
  ASSERT_TRUE(pad->attach());
  ASSERT_EQ(pad->index(), 1);
  pad->setX(1000);
  ASSERT_EQ(capture->setCapture(window, 1, 10, true), JOYERR_NOERROR);
  capture->setThreshold(1, 100);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOY1MOVE) == 1; }));
  EXPECT_EQ(window.messages[0].lParam, Position(1000, 32768));
  window.messages.clear();
  stick.setButton(0, true);  // the other stick: not captured
  RunFor(60);
  EXPECT_TRUE(window.messages.empty());
  stick.setButton(0, false);

  // Both out; the pad comes back first, so at number 0.
  pad.reset();
  stick.detach();
  RunFor(100);
  window.messages.clear();
  pad = std::make_unique<test::VirtualStick>(test::kGamepad);
  ASSERT_TRUE(pad->attach());
  ASSERT_TRUE(stick.attach());
  ASSERT_EQ(pad->index(), 0);
  stick.setX(60000);
  pad->setButton(5, true);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOYINPUT) > 0; }));
  RunFor(60);
  for (const auto& m : window.messages) {
    if (m.message == MM_JOY1MOVE) {  // the pad is back at rest; the other stick is at 60000
      EXPECT_EQ(m.lParam, Position(32768, 32768));
    }
  }
  // Seen anew, it tells where every axis is, as one movement, and the press.
  auto further = FurtherMessages(window);
  std::sort(further.begin(), further.end());
  EXPECT_EQ(further, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                         {Further(JOYINPUT_AXIS, 2), 32768 | JOYINPUT_MORE},
                         {Further(JOYINPUT_AXIS, 3), 32768 | JOYINPUT_MORE},
                         {Further(JOYINPUT_AXIS, 4), 32768 | JOYINPUT_MORE},
                         {Further(JOYINPUT_AXIS, 5), 32768},
                         {Further(JOYINPUT_BUTTON, 5), 1}}));
  EXPECT_EQ(window.device.back().here, true);
  EXPECT_EQ(capture->release(0), JOYERR_NOERROR);  // not the number it was asked with
  pad->setButton(5, false);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOYINPUT) > 0; }));
  EXPECT_EQ(capture->release(1), JOYERR_NOERROR);
  window.messages.clear();
  pad->setButton(5, true);
  RunFor(60);
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(CaptureTest, AStickPluggedInLaterIsFoundByTheNextRequest) {
  EXPECT_EQ(capture->setCapture(window, JOYSTICKID1, 10, true), JOYERR_UNPLUGGED);
  ASSERT_TRUE(stick.attach());
  EXPECT_EQ(capture->setCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
}

TEST_F(CaptureTest, WithoutChangedOnlyEveryPeriodIsPosted) {
  ASSERT_TRUE(stick.attach());
  ASSERT_EQ(capture->setCapture(window, JOYSTICKID1, 20, false), JOYERR_NOERROR);
  RunFor(500);
  EXPECT_GE(window.count(MM_JOY1MOVE), 15);
  EXPECT_LE(window.count(MM_JOY1MOVE), 27);
}

TEST_F(CaptureTest, DestroyingTheCaptureEndsIt) {
  captureAt(100, 100, 10, 0);
  capture.reset();
  stick.setX(50000);
  RunFor(60);
  EXPECT_TRUE(window.messages.empty());
}

#ifndef _WIN32
// A real stick's device node: the thread sleeps on it and looks at the stick only when
// the node wakes it, so a still stick costs no wake-up at all.
TEST_F(CaptureTest, WithADeviceNodeTheThreadSleepsUntilTheNodeWakesIt) {
  FakeNode node;
  capture = std::make_unique<JoystickCapture>(node.opener());
  stamp();
  captureAt(1000, 1000, 10, 0);

  const auto still = capture->wakeups();
  RunFor(200);
  EXPECT_EQ(capture->wakeups(), still);

  stick.setX(3000);  // SDL's virtual stick tells no node: nothing wakes the thread yet
  RunFor(50);
  EXPECT_TRUE(window.messages.empty());
  node.report();
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  EXPECT_EQ(window.messages.back().lParam, Position(3000, 1000));

  // Two buttons changed between two reports: one read, releases first.
  stick.setButton(0, true);
  node.report();
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOY1BUTTONDOWN) == 1; }));
  window.messages.clear();
  stick.setButton(1, true);
  stick.setButton(0, false);
  node.report();
  ASSERT_TRUE(RunUntil([&] { return window.messages.size() >= 2; }));
  EXPECT_EQ(window.messages[0].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(window.messages[0].wParam, JOY_BUTTON1CHG | JOY_BUTTON2);
  EXPECT_EQ(window.messages[1].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(window.messages[1].wParam, JOY_BUTTON2CHG | JOY_BUTTON2);

  // The node gone, the stick is looked at as one without a node.
  node.unplug();
  window.messages.clear();
  stick.setX(9000);
  ASSERT_TRUE(RunUntil([&] { return !window.messages.empty(); }));
  EXPECT_EQ(window.messages.back().lParam, Position(9000, 1000));
}

// A loaded machine keeps an ordinary thread waiting for hundreds of milliseconds: the
// joystick thread asks for a realtime priority below JACK's, and gets it wherever the
// system allows one (as root, or with a realtime limit, as on these machines). Whether it
// does is asked of the system itself, by a thread of the test's own: being root is not
// enough in a container without the right to set priorities.
TEST_F(CaptureTest, TheJoystickThreadRunsRealtimeWhereTheSystemAllowsIt) {
  bool allowed = false;
  std::thread([&] {
    sched_param param{};
    param.sched_priority = 5;
    allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
  }).join();
  captureAt(100, 100, 10, 0);  // the thread has run its start by the first message
  EXPECT_EQ(capture->realtime(), allowed);
}
#endif

}  // namespace
}  // namespace korvane
