// SPDX-License-Identifier: GPL-3.0-or-later
// Scales and chords by name, and the notes they give: plain tables, no allocation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/PlayMode.h"

namespace korvane {

struct NamedScale {
  std::string_view name;
  std::uint16_t mask;  // bit n: n semitones above the root
};

struct NamedChord {
  std::string_view name;
  std::uint8_t count;
  std::array<std::uint8_t, kMaxChordNotes> intervals;
  bool onDegree;  // scale steps on the pointed degree rather than semitones on a root
};

// Every scale by the name a definition writes, in the order the window offers them.
std::span<const NamedScale> Scales();
// Every chord kind, the scale's own chords (ScaleTriad, ScaleSeventh)
// last.
std::span<const NamedChord> Chords();

// The scale or chord a name stands for, whatever its case; nothing for an unknown name.
std::optional<NamedScale> ScaleNamed(std::string_view name);
std::optional<NamedChord> ChordNamed(std::string_view name);
// The name of a scale's mask, or "" for the player's own intervals.
std::string_view ScaleName(std::uint16_t mask);
// The name of a chord's intervals, or "" for the player's own.
std::string_view ChordName(const PlayParams& play);

// The notes of the scale in one octave (the bits set, bit 0 counted whatever it holds).
int ScaleSize(std::uint16_t mask);
// The degrees a SCALE axis spans: every note of its octaves and the root above the last.
int ScaleDegrees(const PlayParams& play);
// The note of degree `index` (from 0 at the root) of the scale, before any shift; may lie
// outside 0-127.
int ScaleNote(int root, std::uint16_t mask, int index);

}  // namespace korvane
