// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/MusicalClock.h"

#include <cmath>

namespace korvane::clock {

namespace {

// A new interval weighs this much in the pulses' pace: a few pulses follow a change of
// tempo, and one late pulse moves the pace little.
constexpr double kPaceWeight = 0.25;
// Intervals longer than this are no pace (a clock that paused, or the first after a gap).
constexpr double kLongestPulseNs = 60e9 / (24.0 * kMinTempo / 100.0);
constexpr std::int64_t kTapPause = 2'000'000'000;

// On its own tempo the position is exact: ticks = ns * tempo * 1920 / (60e9 * 100), in
// 128 bits so that a run of days does not overflow.
constexpr std::int64_t kOwnDivisor = 6'000'000'000'000;

std::int64_t OwnTicks(std::int64_t ns, std::uint32_t tempo) {
  return static_cast<std::int64_t>(static_cast<__int128>(ns) * tempo * kTicksPerQuarter /
                                   kOwnDivisor);
}

// The first time, from the anchor, at which `ticks` have passed.
std::int64_t OwnNs(std::int64_t ticks, std::uint32_t tempo) {
  const __int128 per = static_cast<__int128>(tempo) * kTicksPerQuarter;
  const __int128 ns = (static_cast<__int128>(ticks) * kOwnDivisor + per - 1) / per;
  return ns > kNever ? kNever : static_cast<std::int64_t>(ns);
}

}  // namespace

double MusicalClock::incomingTicksPerNs() const {
  return pulseNs_ > 0 ? kTicksPerPulse / pulseNs_
                      : static_cast<double>(tempo_) * kTicksPerQuarter / kOwnDivisor;
}

void MusicalClock::setTempo(std::uint32_t centiBpm, std::int64_t nowNs) {
  if (!incoming_ && nowNs > anchorNs_) {
    // Anchored where the tick it stands at was reached, so that no part of a tick is lost.
    const std::int64_t passed = OwnTicks(nowNs - anchorNs_, tempo_);
    anchorNs_ += OwnNs(passed, tempo_);
    anchorTicks_ += passed;
  }
  tempo_ = LimitedTempo(centiBpm);
}

void MusicalClock::restart(std::int64_t nowNs) {
  if (incoming_) return;
  anchorNs_ = nowNs;
  anchorTicks_ = 0;
}

void MusicalClock::followIncoming(bool on, std::int64_t nowNs) {
  if (on == incoming_) return;
  const std::int64_t at = position(nowNs);
  incoming_ = on;
  if (on) {
    // It waits where it stands for the incoming clock's Start or Continue.
    pulses_ = at / kTicksPerPulse;
    running_ = false;
    waiting_ = Wait::None;
  } else {
    anchorNs_ = nowNs;
    anchorTicks_ = at;
  }
}

void MusicalClock::pulse(std::int64_t atNs) {
  if (heardPulseNs_ >= 0) {
    const double interval = static_cast<double>(atNs - heardPulseNs_);
    if (interval > 0 && interval < kLongestPulseNs)
      pulseNs_ = pulseNs_ > 0 ? pulseNs_ + kPaceWeight * (interval - pulseNs_) : interval;
  }
  heardPulseNs_ = atNs;
  if (!incoming_) return;
  if (waiting_ != Wait::None) {
    if (waiting_ == Wait::Continue) ++pulses_;
    waiting_ = Wait::None;
    running_ = true;
  } else if (running_) {
    ++pulses_;
  } else {
    return;
  }
  lastPulseNs_ = atNs;
}

void MusicalClock::start() {
  if (!incoming_) return;
  pulses_ = 0;
  running_ = false;
  waiting_ = Wait::Start;
}

void MusicalClock::resume() {
  if (!incoming_ || running_ || waiting_ == Wait::Start) return;
  waiting_ = Wait::Continue;  // the next pulse is the one after the last counted
}

void MusicalClock::stop() {
  running_ = false;
  waiting_ = Wait::None;
}

std::int64_t MusicalClock::position(std::int64_t nowNs) const {
  if (!incoming_)
    return nowNs <= anchorNs_ ? anchorTicks_ : anchorTicks_ + OwnTicks(nowNs - anchorNs_, tempo_);
  const std::int64_t at = pulses_ * kTicksPerPulse;
  if (!running_ || nowNs <= lastPulseNs_) return at;
  // A hair over, so that the pulse's own fraction is not lost to rounding.
  const double between =
      std::floor(static_cast<double>(nowNs - lastPulseNs_) * incomingTicksPerNs() + 1e-6);
  return at +
         (between < kTicksPerPulse - 1 ? static_cast<std::int64_t>(between) : kTicksPerPulse - 1);
}

std::int64_t MusicalClock::timeOf(std::int64_t ticks, std::int64_t nowNs) const {
  if (ticks <= position(nowNs)) return nowNs;
  if (!running()) return kNever;
  std::int64_t at = kNever;
  if (!incoming_) {
    const std::int64_t ns = OwnNs(ticks - anchorTicks_, tempo_);
    if (ns < kNever - anchorNs_) at = anchorNs_ + ns;
  } else {
    const double ns =
        std::ceil(static_cast<double>(ticks - pulses_ * kTicksPerPulse) / incomingTicksPerNs());
    if (ns < static_cast<double>(kNever - lastPulseNs_))
      at = lastPulseNs_ + static_cast<std::int64_t>(ns);
  }
  return at > nowNs ? at : nowNs;
}

std::uint32_t TapTempo::tap(std::int64_t atNs) {
  if (count_ > 0 && (atNs - taps_[count_ - 1] > kTapPause || atNs <= taps_[count_ - 1])) count_ = 0;
  if (count_ == kKept) {
    for (int i = 1; i < kKept; ++i) taps_[i - 1] = taps_[i];
    --count_;
  }
  taps_[count_++] = atNs;
  if (count_ < 2) return 0;
  const double mean =
      static_cast<double>(taps_[count_ - 1] - taps_[0]) / static_cast<double>(count_ - 1);
  const double centiBpm = std::round(60e9 * 100.0 / mean);
  return LimitedTempo(centiBpm > kMaxTempo ? kMaxTempo : static_cast<std::uint32_t>(centiBpm));
}

}  // namespace korvane::clock
