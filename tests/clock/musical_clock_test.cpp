// SPDX-License-Identifier: GPL-3.0-or-later
// The musical position on the clock's own tempo and on an incoming clock's pulses, and the
// tempo that taps give: on times the test gives.
#include <gtest/gtest.h>

#include <vector>

#include "clock/MusicalClock.h"

namespace korvane::clock {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1000 * kMs;

// The time between two pulses of a clock at `bpm`.
constexpr std::int64_t PulseNs(double bpm) {
  return static_cast<std::int64_t>(60e9 / (bpm * 24));
}

TEST(MusicalClockTest, OwnTempoCountsTicksAndForetellsTheirTimes) {
  const struct {
    std::uint32_t tempo;
    std::int64_t quarterNs;
  } cases[] = {{12000, 500 * kMs}, {6000, kSecond}, {9000, 666'666'667}, {30000, 200 * kMs}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tempo);
    MusicalClock clock;
    const std::int64_t t0 = 5 * kSecond;
    clock.setTempo(c.tempo, t0);
    clock.restart(t0);
    EXPECT_EQ(clock.position(t0), 0);
    EXPECT_EQ(clock.position(t0 + c.quarterNs), kTicksPerQuarter);
    EXPECT_EQ(clock.position(t0 + (c.quarterNs + 1) / 2), kTicksPerQuarter / 2);
    // The time a position is foretold for is the first at which the clock shows it.
    for (std::int64_t ticks :
         {std::int64_t{1}, std::int64_t{480}, std::int64_t{7777}, std::int64_t{1920 * 1000}}) {
      const std::int64_t at = clock.timeOf(ticks, t0);
      EXPECT_GE(clock.position(at), ticks);
      EXPECT_LT(clock.position(at - 1), ticks);
    }
    // A position reached or passed is due at once.
    EXPECT_EQ(clock.timeOf(10, t0 + c.quarterNs), t0 + c.quarterNs);
  }
}

TEST(MusicalClockTest, ATempoChangeGoesOnFromWhereThePositionStands) {
  MusicalClock clock;
  clock.setTempo(12000, 0);
  clock.restart(0);
  clock.setTempo(6000, kSecond);  // two quarters at 120, then half as fast
  EXPECT_EQ(clock.position(kSecond), 2 * kTicksPerQuarter);
  EXPECT_EQ(clock.position(2 * kSecond), 3 * kTicksPerQuarter);
  EXPECT_EQ(clock.timeOf(4 * kTicksPerQuarter, kSecond), 3 * kSecond);
  // Outside the range the tempo is limited.
  clock.setTempo(1, 2 * kSecond);
  EXPECT_EQ(clock.tempo(), kMinTempo);
  clock.setTempo(100000, 2 * kSecond);
  EXPECT_EQ(clock.tempo(), kMaxTempo);
}

class IncomingClockTest : public ::testing::Test {
 protected:
  MusicalClock clock;
  std::int64_t now = 10 * kSecond;
  void SetUp() override { clock.followIncoming(true, now); }
  // `count` pulses `spacing` apart from `now` on; `now` is then the last one's time.
  void pulses(int count, std::int64_t spacing) {
    for (int i = 0; i < count; ++i) {
      now += spacing;
      clock.pulse(now);
    }
  }
};

TEST_F(IncomingClockTest, StartsAtTheFirstPulseAfterStartAndCountsEightyTicksAPulse) {
  EXPECT_FALSE(clock.running());
  pulses(10, PulseNs(120));  // a clock that runs before Start only gives its pace
  EXPECT_FALSE(clock.running());
  EXPECT_EQ(clock.timeOf(clock.position(now) + 1, now), kNever);
  clock.start();
  EXPECT_EQ(clock.position(now), 0);
  pulses(1, PulseNs(120));
  EXPECT_TRUE(clock.running());
  EXPECT_EQ(clock.position(now), 0);
  pulses(24, PulseNs(120));
  EXPECT_EQ(clock.position(now), kTicksPerQuarter);
  // Between two pulses the position moves at their pace, but never reaches the next pulse.
  EXPECT_EQ(clock.position(now + (PulseNs(120) + 1) / 2), kTicksPerQuarter + kTicksPerPulse / 2);
  EXPECT_EQ(clock.position(now + 10 * PulseNs(120)), kTicksPerQuarter + kTicksPerPulse - 1);
  EXPECT_NEAR(static_cast<double>(clock.timeOf(kTicksPerQuarter + 4 * kTicksPerPulse, now)),
              static_cast<double>(now + 4 * PulseNs(120)), 1000.0);
}

TEST_F(IncomingClockTest, FollowsAChangeOfTheIncomingTempoWithinAFewPulses) {
  clock.start();
  pulses(48, PulseNs(90));
  const std::int64_t at = clock.position(now);
  EXPECT_NEAR(static_cast<double>(clock.timeOf(at + kTicksPerQuarter, now) - now),
              static_cast<double>(24 * PulseNs(90)), 24.0 * 1000);
  pulses(12, PulseNs(140));  // half a beat at the new tempo
  EXPECT_NEAR(static_cast<double>(clock.timeOf(clock.position(now) + kTicksPerQuarter, now) - now),
              static_cast<double>(24 * PulseNs(140)),
              0.02 * static_cast<double>(24 * PulseNs(140)));
}

TEST_F(IncomingClockTest, StopHoldsThePositionAndContinueGoesOnAtTheNextPulse) {
  clock.start();
  pulses(31, PulseNs(120));
  const std::int64_t at = clock.position(now);
  ASSERT_EQ(at, 30 * kTicksPerPulse);
  clock.stop();
  EXPECT_FALSE(clock.running());
  pulses(5, PulseNs(120));  // a stopped clock's pulses move nothing
  EXPECT_EQ(clock.position(now), at);
  EXPECT_EQ(clock.timeOf(at + 1, now), kNever);
  clock.resume();
  EXPECT_EQ(clock.position(now), at);
  pulses(1, PulseNs(120));
  EXPECT_EQ(clock.position(now), at + kTicksPerPulse);
  // Start goes back to the beginning instead.
  clock.start();
  pulses(1, PulseNs(120));
  EXPECT_EQ(clock.position(now), 0);
}

TEST_F(IncomingClockTest, GoingBackToItsOwnTempoKeepsThePosition) {
  clock.start();
  pulses(25, PulseNs(120));
  ASSERT_EQ(clock.position(now), 24 * kTicksPerPulse);
  clock.followIncoming(false, now);
  EXPECT_TRUE(clock.running());
  EXPECT_EQ(clock.position(now), 24 * kTicksPerPulse);
  EXPECT_EQ(clock.position(now + 500 * kMs), 48 * kTicksPerPulse);  // its own 120
}

TEST(TapTempoTest, TheTapsPaceBecomesTheTempo) {
  const struct {
    std::vector<std::int64_t> tapsMs;
    std::uint32_t tempo;  // after the last tap
  } cases[] = {
      {{0}, 0},                                    // one tap tells nothing
      {{0, 500}, 12000},                           // two give the interval
      {{0, 500, 1000, 1500, 2000}, 12000},         // steady
      {{0, 600, 1100, 1600, 2100}, 11429},         // the mean of four intervals: 525 ms
      {{0, 1000, 1500, 2000, 2500, 3000}, 12000},  // only the last four intervals count
      {{0, 500, 3000}, 0},                         // a long pause begins a new count
      {{0, 500, 3000, 3400}, 15000},
      {{0, 5000 / 2}, 0},    // 2.5 s: too long to be a beat
      {{0, 50}, kMaxTempo},  // limited to the clock's range
      {{0, 1999}, 3002},     // the slowest a pause allows: 30 BPM
  };
  for (const auto& c : cases) {
    TapTempo taps;
    std::uint32_t tempo = 0;
    for (const std::int64_t t : c.tapsMs) tempo = taps.tap(t * kMs);
    EXPECT_EQ(tempo, c.tempo) << c.tapsMs.size() << " taps, last at " << c.tapsMs.back();
  }
}

}  // namespace
}  // namespace korvane::clock
