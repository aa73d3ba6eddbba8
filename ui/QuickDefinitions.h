// SPDX-License-Identifier: GPL-3.0-or-later
// What an input's row in the set-up window offers beside the definitions: a controller, a
// note, pitch bend, a program or a scale, chosen in place. Each is a plain definition
// line named by what it sends ("CC74", "NoteC4", "PitchBend", "Program41", "ScaleC4Major");
// a listed definition that sends the same is reused, whatever its name, and otherwise
// the line is written into [Controllers] at the next free key.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DefinitionList.h"

namespace korvane {

enum class QuickKind { Controller, Note, PitchBend, Program, Scale };

struct QuickChoice {
  QuickKind kind = QuickKind::Controller;
  int number = 0;               // the controller, the note (a scale's root) or the program
  std::string scale = "Major";  // a scale's name
  bool operator==(const QuickChoice&) const = default;
};

// Whether an input of `kind` (Slider: an axis; Button: a button or hat direction) can play
// the choice: an axis a controller, a note (as a trigger), pitch bend or a scale; a button a
// controller (its top while held), a note or a program.
bool QuickFits(QuickKind quick, DefinitionKind kind);

// The [Controllers] value the choice writes for an input of `kind`.
std::string QuickLine(const QuickChoice& choice, DefinitionKind kind);

// The choice in words, as the rows offer it: "CC 74 Cutoff", "Note C4 (60)", "Pitch bend",
// "Program 41", "Scale C4 Major".
std::string QuickWords(const QuickChoice& choice);

// The place, in the list of `kind`, of a listed definition that sends what `line` sends
// (its name aside), or -1.
int SameDefinition(const std::vector<ListedDefinition>& listed, DefinitionKind kind,
                   std::string_view line);

// Writes `line` into the settings file's [Controllers] at the next free key, every other
// byte kept; the key, or 0 with the reason in `error` when it could not.
int AddDefinition(const std::filesystem::path& file, std::string_view line, std::string& error);

}  // namespace korvane
