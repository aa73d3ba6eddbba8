// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DefinitionsFile.h"

#include <thread>

#include "engine/DefinitionCheck.h"
#include "settings/Settings.h"

namespace korvane {

bool LooksCutShort(const TextFileRead& read) {
  if (read.status != TextFileRead::Status::Read) return true;
  if (read.text.empty() || read.text.find('\0') != std::string::npos) return true;
  const ProfileSnapshot profile(TextFileRead{read.status, read.text, {}});
  return profile.keys(kControllersSection).empty();
}

TextFileRead ReadSettled(const std::filesystem::path& file, std::chrono::milliseconds pause,
                         bool missingToo) {
  TextFileRead read = ReadTextFile(file);
  if (!LooksCutShort(read) || (!missingToo && read.status == TextFileRead::Status::Missing))
    return read;
  std::this_thread::sleep_for(pause);
  return ReadTextFile(file);
}

DefinitionsFile DefinitionsOf(TextFileRead read) {
  DefinitionsFile result;
  result.cutShort = LooksCutShort(read);
  const ProfileSnapshot profile(std::move(read));
  result.unreadable = profile.unreadable();
  result.reason = profile.reason();
  if (result.unreadable) return result;
  result.listed = ListDefinitions(MakeProfileReader(profile));
  std::vector<SectionEntry> entries;
  std::vector<std::string> names;
  for (auto& [key, value] : profile.keys(kControllersSection)) {
    names.push_back(key);
    entries.push_back({std::move(key), std::move(value)});
  }
  result.nextFreeKey = NextFreeKey(names);
  bool listed[kLastDefinitionKey + 1] = {};
  for (const ListedDefinition& d : result.listed) listed[d.key] = true;
  auto isListed = [&](const std::string& key) {
    if (!IsDefinitionKey(key)) return 0;
    const int number = std::stoi(key);
    return listed[number] ? number : 0;
  };
  for (KeyWarning& w : SectionWarnings(entries)) {
    if (const int key = isListed(w.key)) {
      result.warningsByKey[key].push_back(std::move(w.message));
    } else if (result.sectionWarnings.size() < kKeptSectionWarnings) {
      result.sectionWarnings.push_back("Key " + w.key + ": " + w.message);
    } else {
      ++result.moreSectionWarnings;
    }
  }
  return result;
}

DefinitionsFile ReadDefinitionsFile(const std::filesystem::path& file,
                                    std::chrono::milliseconds pause) {
  return DefinitionsOf(ReadSettled(file, pause));
}

}  // namespace korvane
