// SPDX-License-Identifier: GPL-3.0-or-later
// The [Controllers] definitions as the running program reads them again whenever the file
// changes: a read that looks cut short (another editor saving in steps) is made again
// after a pause before anything is applied, and the whole work of a read, the check of a
// huge section included, is done here, away from the window's thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/DefinitionList.h"
#include "settings/PrivateProfile.h"

namespace korvane {

// How long a read that looks cut short waits before the file is read again.
inline constexpr std::chrono::milliseconds kCutShortPause{300};

// Whether a read of the settings file looks like a moment of another editor's save: the
// file missing or unreadable, empty, not text (a NUL byte), or without a [Controllers]
// section.
bool LooksCutShort(const TextFileRead& read);

// The file read, and read once more after `pause` when the first read looks cut short. A
// missing file counts only with `missingToo` (at the start, a first run has none).
TextFileRead ReadSettled(const std::filesystem::path& file, std::chrono::milliseconds pause,
                         bool missingToo = true);

// At most this many warnings about keys that are no listed definition are kept: a script's
// 100,000 stray lines would otherwise fill the window.
inline constexpr std::size_t kKeptSectionWarnings = 20;

struct DefinitionsFile {
  bool unreadable = false;  // the file exists but could not be read
  std::string reason;       // why, when unreadable
  bool cutShort = false;    // it still looked cut short after the second read
  std::vector<ListedDefinition> listed;
  std::map<int, std::vector<std::string>> warningsByKey;  // of the listed definitions
  std::vector<std::string> sectionWarnings;  // "Key K: ...", the first kKeptSectionWarnings
  std::size_t moreSectionWarnings = 0;       // how many more there are
  int nextFreeKey = 1;                       // as NextFreeKey gives it for the section's keys
  bool operator==(const DefinitionsFile&) const = default;
};

// Everything the windows show of the definitions, from one read of `text`.
DefinitionsFile DefinitionsOf(TextFileRead read);

// ReadSettled, then DefinitionsOf: what a reload does off the window's thread.
DefinitionsFile ReadDefinitionsFile(const std::filesystem::path& file,
                                    std::chrono::milliseconds pause = kCutShortPause);

}  // namespace korvane
