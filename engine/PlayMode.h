// SPDX-License-Identifier: GPL-3.0-or-later
// The note-playing definitions as plain data: what a NOTE, SCALE, CHORD, DEGREE or SHIFT
// definition plays, what one input has sounding, and what the inputs share (the octave
// shift, the transposition, the degree a scale axis points at).
#pragma once

#include <array>
#include <cstdint>

#include "services/MultimediaServices.h"

namespace korvane {

// How a definition plays. Message is every SLIDER and BUTTON: bytes from the template.
// Strum, ArpRate and ArpGate are axes' (engine/Strum.h, engine/Arpeggio.h), Arpeggio and
// Tap buttons'.
enum class PlayMode : std::uint8_t {
  Message,
  Note,
  Scale,
  Chord,
  Degree,
  Shift,
  Strum,
  Arpeggio,
  ArpRate,
  ArpGate,
  Tap
};

// Which way of a strum strikes: Down is the stroke from the chord's low note to its high
// one, the axis moving from its low end towards its high end.
enum class StrumStrokes : std::uint8_t { Both, Down, Up };
// The order in which an arpeggio plays the notes held.
enum class ArpOrder : std::uint8_t { Up, Down, UpDown, Played, Random };
// The note values an arpeggio steps by, longest first (engine/Arpeggio.h names them).
constexpr int kNoteValueCount = 8;
constexpr std::uint8_t kSixteenth = 4;

constexpr int kMaxChordNotes = 6;
constexpr std::uint16_t kMajorScaleMask = 0xAB5;  // C D E F G A B
constexpr std::uint8_t kDepthVelocity = 0;        // Velocity: from the trigger's depth
// A SCALE's Velocity Push: from how far its input is from rest as each note starts (the
// stick's push, the trigger's depth).
constexpr std::uint8_t kPushVelocity = kDepthVelocity;

struct PlayParams {
  std::uint8_t Root = 60;                     // NOTE's note; SCALE's and CHORD's root
  std::uint8_t Velocity = 100;                // 1 to 127, or kDepthVelocity
  std::uint8_t Threshold = 10;                // NOTE on an axis: percent of the travel
  std::uint16_t ScaleMask = kMajorScaleMask;  // bit n: the note n semitones above the root
  std::uint8_t Octaves = 2;                   // SCALE: the range, from the root up
  bool Angle = false;     // SCALE: the stick's direction around its centre picks the degree
  bool Legato = true;     // SCALE: each new degree plays; false: DEGREE buttons play it
  bool OnDegree = false;  // CHORD: on the degree a scale axis points at, from its scale
  std::uint8_t ChordCount = 3;
  // CHORD: semitones above the root; on a degree, scale steps above it (0 2 4: a triad).
  std::array<std::uint8_t, kMaxChordNotes> Chord{0, 4, 7};
  std::int8_t OctaveShift = 0;  // SHIFT: octaves added by a press
  std::int8_t Transpose = 0;    // SHIFT: semitones added by a press
  bool Reset = false;           // SHIFT: a press clears both first
  // CHORD: a press chooses the chord a STRUM axis strums, and sounds nothing itself.
  bool ForStrum = false;
  // STRUM: its notes ring on past the chord's release, until the next strum; which way
  // strikes.
  bool Ring = false;
  StrumStrokes Strokes = StrumStrokes::Both;
  // ARPEGGIO (with the chord's items): the order, the note value (an index, 1/4 first), the
  // gate in percent of a step, the octaves it spans and the swing (50 straight, up to 75).
  ArpOrder Order = ArpOrder::Up;
  std::uint8_t Rate = kSixteenth;
  std::uint8_t Gate = 50;
  std::uint8_t Span = 1;
  std::uint8_t Swing = 50;
  // ARPRATE: the note values (indices) and ARPGATE the gates (percent) at the two ends of
  // the travel.
  std::uint8_t From = 0;
  std::uint8_t To = 6;

  bool operator==(const PlayParams&) const = default;
};

// The notes one input has sounding, by number and channel as they went out, so that its
// release, a shift or a new definition ends exactly those.
struct Sounding {
  std::array<std::uint8_t, kMaxChordNotes> Notes{};
  std::uint8_t Count = 0;
  std::uint8_t Channel = 0;
  std::int16_t Degree = -1;  // a scale axis: the degree it plays or points at; -1: at rest
  bool Past = false;         // a NOTE axis: past its threshold
  // The input's next position is where it rests (the capture's report of a stick opened
  // anew), not a movement: its degree or threshold is taken without sounding.
  bool Resting = false;
};

constexpr int kShiftOctaves = 4;     // the octave shift stays within -4 to +4
constexpr int kShiftSemitones = 12;  // and the transposition within -12 to +12
constexpr std::uint16_t kCentredPosition = 32768;

// What the note-playing inputs share.
struct PlayState {
  std::int8_t OctaveShift = 0;
  std::int8_t Transpose = 0;
  // The degree the last moved scale axis points at, with its scale; -1: none.
  std::int16_t Degree = -1;
  std::uint8_t Root = 60;
  std::uint16_t ScaleMask = kMajorScaleMask;
  // Every axis's last position, for a stick's angle.
  std::array<std::uint16_t, kJoyInputAxes> Positions = [] {
    std::array<std::uint16_t, kJoyInputAxes> p{};
    p.fill(kCentredPosition);
    return p;
  }();
};

}  // namespace korvane
