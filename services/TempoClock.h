// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine knows of the tempo clock: a musical position in ticks, counted on a
// thread of the services' own, that answers a request for a position with a tick on the
// thread that listens. The clock runs on its own tempo or, where the services can, on an
// incoming MIDI clock's pulses.
#pragma once

#include <cstdint>

namespace korvane {

// Ticks of the clock's position: 1920 a quarter note, 80 to each of a MIDI clock's 24
// pulses, so that every note value down to a thirty-second triplet is a whole number.
constexpr std::int64_t kTicksPerQuarter = 1920;
constexpr std::int64_t kTicksPerPulse = kTicksPerQuarter / 24;

// Tempos in hundredths of a beat per minute.
constexpr std::uint32_t kMinTempo = 2000;
constexpr std::uint32_t kMaxTempo = 30000;
constexpr std::uint32_t kDefaultTempo = 12000;

// Generations of the clock's requests count modulo this: a tick gives its own back so.
constexpr std::uint32_t kClockGenerations = 1u << 20;

constexpr std::uint32_t LimitedTempo(std::uint32_t centiBpm) {
  return centiBpm < kMinTempo ? kMinTempo : centiBpm > kMaxTempo ? kMaxTempo : centiBpm;
}

// Who hears the clock. Called on the thread that set the target, from its event loop,
// never from inside a call to the services.
class ClockTarget {
 public:
  // The position reached `position`, for the request of `generation`.
  virtual void clockTick(std::uint32_t generation, std::int64_t position) = 0;
  // The clock stopped (an incoming clock's Stop): no tick comes until it goes on.
  virtual void clockStopped() {}

 protected:
  ~ClockTarget() = default;
};

}  // namespace korvane
