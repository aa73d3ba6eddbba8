// SPDX-License-Identifier: GPL-3.0-or-later
// The clock thread: ticks at the positions asked for, handed to the owner's event loop;
// the newest request wins; no wake-up while nothing waits; an incoming clock's pulses,
// fed from a thread of their own, drive the position.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "clock/ClockThread.h"
#include "support/Soon.h"

namespace korvane::clock {
namespace {

constexpr std::int64_t kMs = 1'000'000;

struct Heard {
  std::uint32_t generation;
  std::int64_t position;
  std::int64_t atNs;
};

class RecordingTarget : public ClockTarget {
 public:
  std::vector<Heard> ticks;
  int stops = 0;
  void clockTick(std::uint32_t generation, std::int64_t position) override {
    ticks.push_back({generation, position, SteadyNowNs()});
  }
  void clockStopped() override { ++stops; }
};

class ClockThreadTest : public ::testing::Test {
 protected:
  RecordingTarget target;
  ClockThread clock;
  void SetUp() override { clock.setTarget(&target); }
  // Runs the event loop for `ms`.
  void idle(int ms) { QTest::qWait(ms); }
};

TEST_F(ClockThreadTest, BeginAnswersAtOnceAndARestartBeginsAtZero) {
  EXPECT_FALSE(clock.started());  // nothing asked: no thread
  clock.begin(7, true);
  EXPECT_SOON_EQ(target.ticks.size(), 1u);
  EXPECT_EQ(target.ticks[0].generation, 7u);
  EXPECT_LT(target.ticks[0].position, 200);  // a restart: the position 0 moments ago
  idle(50);
  clock.begin(8, false);  // no restart: the position goes on
  EXPECT_SOON_EQ(target.ticks.size(), 2u);
  EXPECT_EQ(target.ticks[1].generation, 8u);
  EXPECT_GE(target.ticks[1].position, 50 * kTicksPerQuarter / 500);
}

TEST_F(ClockThreadTest, ATickComesWhenThePositionIsReachedNeverBefore) {
  clock.setTempo(12000);
  // Taken before the restart, so the first tick's way to the event loop does not count.
  const std::int64_t asked = SteadyNowNs();
  clock.begin(1, true);
  EXPECT_SOON_EQ(target.ticks.size(), 1u);
  for (const std::int64_t at : {std::int64_t{480}, std::int64_t{960}, std::int64_t{1000}}) {
    const std::size_t before = target.ticks.size();
    clock.wakeAt(1, at);
    EXPECT_SOON_EQ(target.ticks.size(), before + 1);
    const Heard& tick = target.ticks.back();
    EXPECT_EQ(tick.generation, 1u);
    // The position a tick carries is the clock's when it was sent: never short of the one
    // asked for.
    EXPECT_GE(tick.position, at);
  }
  // 1000 ticks at 120 BPM: 260.4 ms after the restart at the earliest.
  EXPECT_GE(target.ticks.back().atNs - asked, 260 * kMs);
}

TEST_F(ClockThreadTest, TheNewestRequestWinsAndAHaltLeavesNoTick) {
  clock.setTempo(30000);  // 200 ms a quarter
  clock.begin(1, true);
  EXPECT_SOON_EQ(target.ticks.size(), 1u);
  clock.wakeAt(1, 100 * kTicksPerQuarter);
  clock.wakeAt(2, kTicksPerQuarter / 4);  // 50 ms
  EXPECT_SOON_EQ(target.ticks.size(), 2u);
  EXPECT_EQ(target.ticks[1].generation, 2u);
  EXPECT_LT(target.ticks[1].position, 10 * kTicksPerQuarter);
  clock.wakeAt(2, target.ticks[1].position + kTicksPerQuarter / 4);
  clock.halt();
  idle(150);
  EXPECT_EQ(target.ticks.size(), 2u);
}

TEST_F(ClockThreadTest, ANewTempoMovesTheTimeOfAWaitingTick) {
  clock.setTempo(3000);  // 2 s a quarter
  clock.begin(1, true);
  EXPECT_SOON_EQ(target.ticks.size(), 1u);
  const std::int64_t asked = SteadyNowNs();
  clock.wakeAt(1, kTicksPerQuarter);
  idle(20);
  EXPECT_EQ(target.ticks.size(), 1u);
  clock.setTempo(30000);  // the rest of the quarter now takes under 200 ms
  EXPECT_SOON_EQ(target.ticks.size(), 2u);
  EXPECT_LT(target.ticks[1].atNs - asked, 1000 * kMs);
  EXPECT_EQ(clock.tempo(), 30000u);
}

TEST_F(ClockThreadTest, NothingWakesTheThreadWhileNoTickIsAskedFor) {
  clock.begin(1, true);
  EXPECT_SOON_EQ(target.ticks.size(), 1u);
  idle(20);
  const std::uint64_t wakeups = clock.counts().wakeups;
  idle(200);
  EXPECT_EQ(clock.counts().wakeups, wakeups);
  EXPECT_EQ(clock.counts().dropped, 0u);
}

TEST_F(ClockThreadTest, TapsSetTheTempo) {
  clock.tap();
  EXPECT_EQ(clock.tempo(), kDefaultTempo);
  idle(100);
  clock.tap();
  EXPECT_GT(clock.tempo(), 30000u - 1);  // 100 ms apart: as fast as the clock goes
}

// An incoming clock, fed from a thread of its own as a MIDI input's reader would.
TEST_F(ClockThreadTest, AnIncomingClockDrivesThePositionAndItsStopIsHeard) {
  clock.followIncoming(true);
  std::atomic<bool> done{false};
  std::atomic<int> sent{0};
  const std::int64_t spacing = static_cast<std::int64_t>(60e9 / (140.0 * 24));
  std::thread sender([&] {
    clock.feedIncoming(0xFA, SteadyNowNs());
    std::int64_t next = SteadyNowNs();
    while (!done.load()) {
      std::this_thread::sleep_until(
          std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next)));
      clock.feedIncoming(0xF8, SteadyNowNs());
      sent.fetch_add(1);
      next += spacing;
    }
    clock.feedIncoming(0xFC, SteadyNowNs());
  });
  EXPECT_SOON(sent.load() >= 2);
  clock.begin(1, true);  // an incoming clock keeps its place
  EXPECT_SOON_EQ(target.ticks.size(), 1u);
  const std::int64_t from = target.ticks[0].position;
  clock.wakeAt(1, from + kTicksPerQuarter / 2);  // twelve pulses on
  EXPECT_SOON_EQ(target.ticks.size(), 2u);
  EXPECT_GE(target.ticks[1].position, from + kTicksPerQuarter / 2);
  // The tick came with the pulses, about 12 of them after the first.
  EXPECT_GE(sent.load(), 11);
  done.store(true);
  sender.join();
  EXPECT_SOON_EQ(target.stops, 1);
  // Stopped, a tick waits for the clock to go on.
  clock.begin(2, false);
  EXPECT_SOON_EQ(target.ticks.size(), 3u);
  clock.wakeAt(2, target.ticks[2].position + 1);
  idle(100);
  EXPECT_EQ(target.ticks.size(), 3u);
  EXPECT_EQ(clock.counts().dropped, 0u);
}

}  // namespace
}  // namespace korvane::clock
