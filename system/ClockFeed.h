// SPDX-License-Identifier: GPL-3.0-or-later
// The incoming MIDI clock's way into the tempo clock, from the input ports' reading
// threads (JACK's process thread, an ALSA port's thread). The tempo clock takes its
// incoming messages from one thread at a time; our own input port listens on JACK and on
// ALSA at once, so one port holds the feed: the first that brings a clock message while
// none does, until it has brought none for a second or it closes. The hand-over is one
// atomic word: no lock, no wait, and what the old holder fed happens before what the new
// one feeds.
#pragma once

#include <atomic>
#include <cstdint>

#include "clock/ClockThread.h"

namespace korvane {

class ClockFeed {
 public:
  explicit ClockFeed(clock::ClockThread& clock) : clock_(clock) {}

  // The owner's: the tempo clock follows the incoming clock, or its own tempo.
  void follow(bool on);
  bool following() const { return on_.load(std::memory_order_acquire); }

  // A port's reading thread: a clock message at `atNs`; passed over unless the clock
  // follows and this port holds the feed (or takes it now).
  void feed(const void* port, std::uint8_t status, std::int64_t atNs) noexcept;
  // A port's reading thread looked at `nowNs`: a holder silent for a second lets go.
  void looked(const void* port, std::int64_t nowNs) noexcept;
  // The port's reading has ended for good (its callback or thread is gone).
  void closed(const void* port) noexcept;

 private:
  static constexpr std::int64_t kSilence = 1'000'000'000;

  clock::ClockThread& clock_;
  std::atomic<bool> on_{false};
  std::atomic<const void*> holder_{nullptr};
  std::atomic<std::int64_t> lastNs_{0};  // the holder's last message; written by the holder
};

}  // namespace korvane
