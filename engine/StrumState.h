// SPDX-License-Identifier: GPL-3.0-or-later
// What the strum keeps (engine/Strum.h): the chords the held buttons chose, newest last, and
// for each axis where the stick stood against the places of the chord's notes.
#pragma once

#include <array>
#include <cstdint>

#include "engine/PlayMode.h"

namespace korvane {

struct ControlSlot;

constexpr int kStrumChords = 8;  // chord buttons held at once

struct StrumChord {
  const ControlSlot* owner = nullptr;                // the button that chose it
  std::uint32_t serial = 0;                          // its press, told apart from every other
  std::array<std::uint8_t, kMaxChordNotes> notes{};  // low to high, as they lie on the axis
  std::uint8_t count = 0;
};

struct StrumAxis {
  std::uint32_t laidOut = 0;   // the chord (serial) whose places `past` counts; 0: none
  std::uint32_t sounding = 0;  // the chord the axis's sounding notes belong to
  std::uint8_t past = 0;       // bit i: the stick stands beyond place i
  std::uint16_t last = 0;      // the position, after dead zone and reversal
  std::int64_t lastNs = -1;    // when; -1: never moved
};

struct StrumState {
  std::array<StrumChord, kStrumChords> held{};
  std::uint8_t count = 0;  // the last of them is strummed
  std::uint32_t serials = 0;
  std::array<StrumAxis, kJoyInputAxes> axes{};
  // The time in nanoseconds, for the sweep's speed: the steady clock when null.
  std::int64_t (*now)() = nullptr;
};

}  // namespace korvane
