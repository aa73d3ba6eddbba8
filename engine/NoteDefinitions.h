// SPDX-License-Identifier: GPL-3.0-or-later
// The note-playing definitions of [Controllers]: NOTE, SCALE, CHORD, DEGREE, SHIFT, and the
// strum's and the arpeggio's (engine/Strum.h, engine/Arpeggio.h), each
// a keyword, a name and items written as words with values:
//   NOTE   Name [Note C4] [Velocity 100|Depth] [Threshold 10]
//   SCALE  Name [Root C4] [Scale Major | Intervals 0 2 4 7 9] [Octaves 2] [Velocity 100|Push]
//               [Play Legato|Point] [Pick Axis|Angle]
//   CHORD  Name [Root C4] [Chord Major | Intervals 0 4 7 | Chord ScaleTriad] [Velocity 100]
//   DEGREE Name [Velocity 100]
//   SHIFT  Name [Octave 1] [Transpose -2] [Reset]
//   CHORD  ... [Play Press|Strum]        (Strum: the press chooses what a STRUM axis strums)
//   STRUM  Name [Velocity Speed|100] [Strokes Both|Down|Up] [Ring]
//   ARPEGGIO Name [Root C4] [Chord Major | Intervals 0 4 7 | Chord ScaleTriad] [Velocity 100]
//               [Order Up|Down|UpDown|Played|Random] [Rate 16] [Gate 50] [Octaves 1]
//               [Swing 50]
//   ARPRATE Name [From 4] [To 32]   ARPGATE Name [From 10] [To 100]   TAP Name
// A note value is 4, 8, 16 or 32 (a quarter to a thirty-second), with T for its triplet.
// A note is a number (60) or a name: C4, Db4, and, since '#' ends a definition, Cs4 for
// C sharp. Readers before these kinds pass such lines over, and the lists show them after
// every SLIDER and BUTTON, so the list places old files store stay what they were.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ControllerTemplate.h"

namespace korvane {

// These kinds are new to every reader, so their lines may be longer than the 79 characters
// an old definition keeps: up to 159.
constexpr std::size_t kPlayDefinitionBufferSize = 160;
// Their names are no longer than a SLIDER's can be ("SLIDER " and 72 characters).
constexpr std::size_t kLongestPlayName = 72;

// The keyword of a mode ("SCALE"), or "" for Message.
std::string_view PlayKeyword(PlayMode mode);

// Which lists a kind of definition goes to: the axes take NOTE (a trigger), SCALE, STRUM,
// ARPRATE and ARPGATE, the buttons NOTE, CHORD, DEGREE, SHIFT, ARPEGGIO and TAP.
constexpr bool OnAxisLists(PlayMode mode) {
  return mode == PlayMode::Note || mode == PlayMode::Scale || mode == PlayMode::Strum ||
         mode == PlayMode::ArpRate || mode == PlayMode::ArpGate;
}
constexpr bool OnButtonLists(PlayMode mode) {
  return mode == PlayMode::Note || mode == PlayMode::Chord || mode == PlayMode::Degree ||
         mode == PlayMode::Shift || mode == PlayMode::Arpeggio || mode == PlayMode::Tap;
}

// Reads one note-playing definition (its first 159 characters) into `tmpl`, cleared to the mode's
// defaults first, and its name into `name`. Gives Message, touching nothing, for any other line.
// What it cannot use it passes over or keeps at the default; `warnings`, when given, says so in
// words.
PlayMode ReadPlayDefinition(std::string_view value, ControllerTemplate& tmpl,
                            std::string_view& name, std::vector<std::string>* warnings = nullptr);

// What a definition of `mode` plays when its line gives no items: each kind's defaults.
ControllerTemplate PlayDefaults(PlayMode mode);

// The [Controllers] value that reads back into `tmpl` (a note-playing template) with the
// name `name`, each item written only where it differs from the default.
std::string PlayDefinitionLine(std::string_view name, const ControllerTemplate& tmpl);

// What a note-playing definition plays, in words: "Scale Major from C4 over 2 octaves,
// velocity 100, legato".
std::string DescribePlay(const ControllerTemplate& tmpl);

}  // namespace korvane
