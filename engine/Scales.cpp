// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Scales.h"

#include <bit>

#include "services/SameName.h"

namespace korvane {

namespace {

constexpr std::uint16_t Mask(std::initializer_list<int> steps) {
  std::uint16_t mask = 0;
  for (const int s : steps) mask = static_cast<std::uint16_t>(mask | (1u << s));
  return mask;
}

constexpr std::array<NamedScale, 17> kScales{{
    {"Major", Mask({0, 2, 4, 5, 7, 9, 11})},
    {"NaturalMinor", Mask({0, 2, 3, 5, 7, 8, 10})},
    {"HarmonicMinor", Mask({0, 2, 3, 5, 7, 8, 11})},
    {"Ionian", Mask({0, 2, 4, 5, 7, 9, 11})},
    {"Dorian", Mask({0, 2, 3, 5, 7, 9, 10})},
    {"Phrygian", Mask({0, 1, 3, 5, 7, 8, 10})},
    {"Lydian", Mask({0, 2, 4, 6, 7, 9, 11})},
    {"Mixolydian", Mask({0, 2, 4, 5, 7, 9, 10})},
    {"Aeolian", Mask({0, 2, 3, 5, 7, 8, 10})},
    {"Locrian", Mask({0, 1, 3, 5, 6, 8, 10})},
    {"MajorPentatonic", Mask({0, 2, 4, 7, 9})},
    {"MinorPentatonic", Mask({0, 3, 5, 7, 10})},
    {"Blues", Mask({0, 3, 5, 6, 7, 10})},
    {"WholeTone", Mask({0, 2, 4, 6, 8, 10})},
    {"Chromatic", 0xFFF},
    // Other spellings a player may write.
    {"Minor", Mask({0, 2, 3, 5, 7, 8, 10})},
    {"Pentatonic", Mask({0, 2, 4, 7, 9})},
}};
constexpr std::size_t kOfferedScales = 15;  // the rest are other spellings

constexpr std::array<NamedChord, 14> kChords{{
    {"Major", 3, {0, 4, 7}, false},
    {"Minor", 3, {0, 3, 7}, false},
    {"Dominant7", 4, {0, 4, 7, 10}, false},
    {"Major7", 4, {0, 4, 7, 11}, false},
    {"Minor7", 4, {0, 3, 7, 10}, false},
    {"HalfDiminished7", 4, {0, 3, 6, 10}, false},
    {"Diminished7", 4, {0, 3, 6, 9}, false},
    {"Diminished", 3, {0, 3, 6}, false},
    {"Augmented", 3, {0, 4, 8}, false},
    {"Sus2", 3, {0, 2, 7}, false},
    {"Sus4", 3, {0, 5, 7}, false},
    {"Power", 3, {0, 7, 12}, false},
    {"ScaleTriad", 3, {0, 2, 4}, true},
    {"ScaleSeventh", 4, {0, 2, 4, 6}, true},
}};

}  // namespace

std::span<const NamedScale> Scales() {
  return {kScales.data(), kOfferedScales};
}

std::span<const NamedChord> Chords() {
  return kChords;
}

std::optional<NamedScale> ScaleNamed(std::string_view name) {
  for (const NamedScale& s : kScales) {
    if (SameName(s.name, name)) return s;
  }
  return std::nullopt;
}

std::optional<NamedChord> ChordNamed(std::string_view name) {
  for (const NamedChord& c : kChords) {
    if (SameName(c.name, name)) return c;
  }
  if (SameName(name, "Seventh")) return kChords[2];  // the dominant seventh's short name
  return std::nullopt;
}

std::string_view ScaleName(std::uint16_t mask) {
  for (const NamedScale& s : Scales()) {
    if (s.mask == mask) return s.name;
  }
  return {};
}

std::string_view ChordName(const PlayParams& play) {
  for (const NamedChord& c : kChords) {
    if (c.onDegree != play.OnDegree || c.count != play.ChordCount) continue;
    bool same = true;
    for (int i = 0; i < c.count; ++i) same = same && c.intervals[i] == play.Chord[i];
    if (same) return c.name;
  }
  return {};
}

int ScaleSize(std::uint16_t mask) {
  return std::popcount(static_cast<unsigned>((mask | 1u) & 0xFFFu));
}

int ScaleDegrees(const PlayParams& play) {
  return ScaleSize(play.ScaleMask) * play.Octaves + 1;
}

int ScaleNote(int root, std::uint16_t mask, int index) {
  const unsigned bits = (mask | 1u) & 0xFFFu;
  const int size = std::popcount(bits);
  int octave = index / size;
  int step = index % size;
  if (step < 0) {
    step += size;
    --octave;
  }
  int semitone = 0;
  for (int seen = -1; semitone < 12; ++semitone) {
    if ((bits >> semitone) & 1u && ++seen == step) break;
  }
  return root + 12 * octave + semitone;
}

}  // namespace korvane
