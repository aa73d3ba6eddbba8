// SPDX-License-Identifier: GPL-3.0-or-later
// The playing options of one input beyond its definition: a latching button, an axis's
// response curve, an axis that moves its value at a speed (rate mode), and an axis whose
// two halves play two definitions (split). Each is a field of ControlSlot whose default
// plays as before; they are kept in the input's section of the settings file.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

constexpr int kMaxCurveAmount = 100;
// A rate axis's full sweep: the bounds of RateTime, in milliseconds.
constexpr int kMinRateTime = 100;
constexpr int kMaxRateTime = 60000;
// The longest step one tick of the clock moves a rate axis: a timer held up (a busy
// window, a stop) must not make the value jump.
constexpr std::chrono::milliseconds kMaxRateStep{100};
// How often the host ticks the clock while it captures.
constexpr std::chrono::milliseconds kRateTickEvery{10};

// The curve's name as the settings file spells it, and back (any case); nullopt for a
// name that is none of them.
std::string_view CurveName(CurveKind kind);
std::optional<CurveKind> CurveNamed(std::string_view name);

// A position of the travel (0 to 65535) through the curve: the ends stay, and so does the
// middle for the S-curve. Exponential: fine at the bottom, fast toward the top
// (u^n); logarithmic its mirror, fast at the bottom and fine at the top (1-(1-u)^n);
// S-curve fine at both ends and fast through the middle. n runs from 1 (amount 0: straight)
// to 3 (amount 100).
std::uint16_t CurvedPosition(std::uint16_t position, CurveKind kind, int amount);

// A split axis's half, as a position of its own travel: 0 at the stick's middle, 65535 at
// the half's end (the upper half to the right or down, the lower one to the left or up).
// The other half gives 0.
std::uint16_t HalfPosition(std::uint16_t position, bool upper);

// Sends what a split axis plays at `position` (after dead zone and reversal): the lower
// half's definition (SplitTemplate) and then the upper half's (Template), each unless it
// repeats its last value. True when something went out; `shown` then holds the status
// text of the last of them.
bool SplitStep(MultimediaServices& services, MidiOutHandle out, std::uint16_t position, Axis axis,
               ControlSlot& slot, std::int32_t& lastValue, StatusText& shown, StatusView& view);

// Moves a rate axis's value by `elapsed` at the speed its stick's deflection gives: a full
// deflection sweeps the whole travel in RateTime, a smaller one slower, as its square.
// Clamped at both ends.
void AdvanceRate(ControlSlot& slot, std::chrono::milliseconds elapsed);

// The clock of the rate axes: the host calls it from a timer while it captures (about
// every kRateTickEvery), with the reading of a steady clock. Each running rate axis moves
// by the time since the last tick (at most kMaxRateStep) and sends its new value as a
// movement would. Does nothing while no output is open.
void TickRateAxes(Records& records, MultimediaServices& services, MidiOutHandle out,
                  std::chrono::milliseconds now, StatusView& view);

// Whether any axis plays in rate mode: the host needs its clock only then.
bool AnyRateAxis(const Records& records);

// Forgets the sticks' deflections and the clock, keeping each rate axis's value: for a
// capture that starts or stops, so that a stick held while it stopped does not move the
// value on. RestRate does it for one axis, whose rate mode was turned on or off.
void RestRateAxes(Records& records);
void RestRate(ControlSlot& slot);

}  // namespace korvane
