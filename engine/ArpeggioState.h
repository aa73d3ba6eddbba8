// SPDX-License-Identifier: GPL-3.0-or-later
// What the arpeggio keeps (engine/Arpeggio.h): the notes the held inputs hold, in the order
// they were pressed, and where its steps stand on the tempo clock.
#pragma once

#include <array>
#include <cstdint>

#include "engine/PlayMode.h"

namespace korvane {

struct ControlSlot;

constexpr int kArpeggioInputs = 8;  // inputs held at once whose notes the arpeggio plays

struct ArpeggioInput {
  const ControlSlot* owner = nullptr;
  std::array<std::uint8_t, kMaxChordNotes> notes{};  // as the definition gives them
  std::uint8_t count = 0;
  std::uint8_t channel = 0;
  std::uint8_t velocity = 100;
  PlayParams play;  // the pattern: order, rate, gate, octaves, swing
};

struct ArpeggioState {
  std::array<ArpeggioInput, kArpeggioInputs> inputs{};
  std::uint8_t count = 0;  // in the order they were pressed; the last one's pattern plays
  // On the clock: the generation of its requests (a stop makes the next one's ticks its
  // own), waiting for the tick that begins it, or running.
  std::uint32_t generation = 0;
  bool waiting = false;
  bool running = false;
  std::int64_t stepAt = 0;  // the grid point of the step that played last
  std::int64_t nextAt = 0;  // the grid point of the next step
  std::int64_t nextOn = 0;  // when the next step starts: its grid point and its swing
  std::int64_t lastTick = 0;
  std::uint32_t steps = 0;  // steps played since it began
  // The note that sounds, on its channel, and when it ends.
  std::int16_t note = -1;
  std::uint8_t noteChannel = 0;
  std::int64_t offAt = 0;
  // What ARPRATE and ARPGATE axes chose; -1: the definition's own.
  std::int16_t rate = -1;
  std::int16_t gate = -1;
  std::uint32_t random = 0x9E3779B9u;
  std::int16_t lastIndex = -1;
};

}  // namespace korvane
