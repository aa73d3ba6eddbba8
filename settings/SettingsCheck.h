// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the values outside [Controllers] that the program reads as something else than
// they say, without a word when it runs: a number beyond its key's range (kept to it), a
// word for a number, a curve or a button that has no such name, a choice of a definition
// its list does not have. Each key is read by the program's own readers and compared with
// what the save would write for it, so the check says what the program does. For
// korvane-defs --strict.
#pragma once

#include <string>
#include <vector>

#include "settings/PrivateProfile.h"

namespace korvane {

struct SettingWarning {
  std::string section;  // as the file names it; a set's "Set.<name>"
  std::string key;      // as the file names it; within a set "<Section>/<Key>"
  std::string message;  // "99 is out of its range: it reads as 16"
};

// Every such value of `file`, section by section: the set-up's own sections, the sets'
// keys, the sets' switch buttons, the output, the synth's programs, the tempo, the MIDI
// input and what it makes the pad do.
std::vector<SettingWarning> SettingsWarnings(const ProfileSnapshot& file);

}  // namespace korvane
