// SPDX-License-Identifier: GPL-3.0-or-later
// The musical position over time, in ticks (services/TempoClock.h): on the clock's own
// tempo, or on an incoming MIDI clock's 24 pulses a quarter, Start, Stop and Continue.
// Plain rules on times given in nanoseconds of the steady clock: no thread, no allocation.
#pragma once

#include <cstdint>
#include <limits>

#include "services/TempoClock.h"

namespace korvane::clock {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

class MusicalClock {
 public:
  // ---- Its own tempo ----
  // The tempo from `nowNs` on; the position goes on from where it stands.
  void setTempo(std::uint32_t centiBpm, std::int64_t nowNs);
  std::uint32_t tempo() const { return tempo_; }
  // The position is 0 at `nowNs`. An incoming clock keeps its own place.
  void restart(std::int64_t nowNs);

  // ---- An incoming clock ----
  // Follows an incoming clock (true) or its own tempo (false), from `nowNs` on, going on
  // from the position it had.
  void followIncoming(bool on, std::int64_t nowNs);
  bool followsIncoming() const { return incoming_; }
  // The incoming clock's messages as they arrived: a pulse (0xF8), Start (0xFA: the next
  // pulse is position 0), Continue (0xFB: the next pulse goes on from the stop) and Stop
  // (0xFC). The pulses' pace gives the tempo whether it runs or not.
  void pulse(std::int64_t atNs);
  void start();
  void resume();
  void stop();

  // Whether the position moves: always on its own tempo; on an incoming clock from the
  // first pulse after Start or Continue until Stop.
  bool running() const { return !incoming_ || running_; }
  // The position at `nowNs` (not before the last change); on an incoming clock it moves on
  // between two pulses at the pulses' pace, but never past the next pulse.
  std::int64_t position(std::int64_t nowNs) const;
  // When the position reaches `ticks`: at once (nowNs) when it has; kNever while it stands
  // still. On an incoming clock, the time the pulses' pace foretells.
  std::int64_t timeOf(std::int64_t ticks, std::int64_t nowNs) const;

 private:
  double incomingTicksPerNs() const;

  std::uint32_t tempo_ = kDefaultTempo;
  // Own tempo: the position `anchorTicks_` at `anchorNs_`.
  std::int64_t anchorNs_ = 0;
  std::int64_t anchorTicks_ = 0;
  // Incoming: the pulses counted since Start (the last at lastPulseNs_), and their pace.
  bool incoming_ = false;
  bool running_ = false;
  // After Start or Continue: the next pulse sets it running, at 0 or one pulse on.
  enum class Wait : std::uint8_t { None, Start, Continue };
  Wait waiting_ = Wait::None;
  std::int64_t pulses_ = 0;
  std::int64_t lastPulseNs_ = 0;
  std::int64_t heardPulseNs_ = -1;  // any pulse, running or not, for the pace
  double pulseNs_ = 0;              // the smoothed time between pulses; 0: not known yet
};

// A tempo from taps: from the second tap on, the mean of the last few taps' intervals. A
// pause of more than two seconds begins a new count.
class TapTempo {
 public:
  // A tap at `atNs`: the tempo the taps give, in hundredths of a beat per minute (limited
  // to the clock's range), or 0 for the first tap of a count.
  std::uint32_t tap(std::int64_t atNs);

 private:
  static constexpr int kKept = 5;  // taps kept: four intervals
  std::int64_t taps_[kKept] = {};
  int count_ = 0;
};

}  // namespace korvane::clock
