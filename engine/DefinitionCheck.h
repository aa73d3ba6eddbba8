// SPDX-License-Identifier: GPL-3.0-or-later
// Finds what the definition reader does silently that a musician may not expect. Shared by
// korvane-defs and the definitions window, so both say the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Warnings for one [Controllers] value, given whole (not cut at 79 characters): for a
// note-playing definition, its unknown items and names and what it cannot play.
std::vector<std::string> DefinitionWarnings(std::string_view value);

// One key line of the [Controllers] section as the file has it: the key's name as written
// (trimmed) and its value.
struct SectionEntry {
  std::string key;
  std::string value;
};

struct KeyWarning {
  std::string key;  // as written in the file
  std::string message;
};

// True for the key names the reader asks for: 1 to 127 in decimal, without sign or
// leading zeros.
bool IsDefinitionKey(std::string_view key);

// Warnings for the whole section, given as its key lines in file order (duplicates
// included): keys the reader never asks for, keys given twice, each definition's own, and
// DEGREE buttons and scale chords with no SCALE to point at a degree.
std::vector<KeyWarning> SectionWarnings(const std::vector<SectionEntry>& entries);

}  // namespace korvane
