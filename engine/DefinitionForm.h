// SPDX-License-Identifier: GPL-3.0-or-later
// A controller definition as a musician thinks of it (kind, name, message type, bounds), the
// [Controllers] line it makes, and back. Status bytes are always written with channel 0: the
// channel comes from the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DefinitionReader.h"

namespace korvane {

enum class MessageType {
  ControlChange,    // CC N, 7-bit
  ControlChange14,  // CC N (MSB) and N + 32 (LSB), 14-bit: SLIDER only
  PitchBend,        // 14-bit: SLIDER only
  ChannelPressure,
  PolyPressure,   // on note N
  Note,           // note N, velocity T, release value B: BUTTON only
  ProgramChange,  // program N: BUTTON only
  Raw,            // bytes with L and H places as written
};

struct DefinitionForm {
  DefinitionKind kind = DefinitionKind::Slider;  // Slider or Button
  std::string name;
  MessageType type = MessageType::ControlChange;
  int number = 1;   // controller, note or program, 0 to 127 (0 to 31 for 14-bit)
  int bottom = 0;   // B
  int top = 127;    // T
  std::string raw;  // the items of a Raw form: bytes, L and H
};

// Whether the kind can send the type.
bool FitsKind(MessageType type, DefinitionKind kind);

// The name as one token of the line: every character that would end it or part it
// (blanks, tabs, '=', delimiters), and every control character (C0, DEL, C1, the line and
// paragraph separators, bidirectional controls) becomes '_'.
std::string NameToken(std::string_view name);

// The [Controllers] value the form writes, e.g. "SLIDER Modulation 176 1 L B 0 T 127".
std::string DefinitionLine(const DefinitionForm& form);

// The items of a template with its value places marked (L, H), so that they read back the same.
std::string RawItems(const ControllerTemplate& t);

// The form of a definition value when one fits (its line reads back into the same
// template), otherwise a Raw form of the same template; nullopt when the value is no
// SLIDER or BUTTON definition.
std::optional<DefinitionForm> FormOf(std::string_view value);

// The message in words: "CC 1 Modulation, 7-bit", "Pitch bend, 14-bit",
// "Note 60, velocity 127 / 0", "Program 5", "Gate: the horizontal axis plays while held",
// or the raw items.
std::string Describe(const DefinitionForm& form);

}  // namespace korvane
