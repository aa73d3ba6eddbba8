// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SetSettings.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "engine/ControllerTemplate.h"
#include "services/PadControls.h"
#include "settings/Settings.h"
#include "settings/TextFile.h"

namespace korvane {

namespace {

constexpr std::string_view kSetPrefix = "Set.";
constexpr std::string_view kButtonKey = "Button";  // no '/': no set-up key
constexpr std::string_view kWholeKey = "Whole";
constexpr std::size_t kTextBuffer = 256;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name made of letters and digits only, as the pad's sections are.
bool Word(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// The sections a set-up is made of; [Settings] holds other keys besides.
bool IsSetupSection(std::string_view section) {
  for (std::string_view numbered : {"Axis", "Button", "Hat"}) {
    if (StartsWith(section, numbered) && AllDigits(section.substr(numbered.size()))) return true;
  }
  if (StartsWith(section, "Pad.")) return Word(section.substr(4));
  return SameName(section, "HorisontalAxis") || SameName(section, "VerticalAxis");
}

std::string SetSection(std::string_view name) {
  return std::string(kSetPrefix) + std::string(name);
}

// The set's own section: its button, Whole and its keys.
std::vector<IniDocument::Write> SectionWrites(const SetupSet& set) {
  const std::string section = SetSection(set.name);
  std::vector<IniDocument::Write> writes;
  writes.reserve(set.keys.size() + 2);
  if (!set.button.empty()) writes.push_back({section, std::string(kButtonKey), set.button});
  if (set.whole) writes.push_back({section, std::string(kWholeKey), "1"});
  for (const auto& [key, value] : set.keys) writes.push_back({section, key, value});
  return writes;
}

}  // namespace

bool IsSetupKey(std::string_view section, std::string_view key) {
  if (SameName(section, "Settings")) return SameName(key, "Resolution") || SameName(key, "Period");
  return IsSetupSection(section);
}

SetsRead ReadSets(const ProfileSnapshot& file) {
  SetsRead read;
  std::unordered_set<std::string> names;  // lowered: the first set of a name counts
  for (const std::string& section : file.sections()) {
    if (!StartsWith(section, kSetPrefix)) continue;
    const std::string name = section.substr(kSetPrefix.size());
    if (!SetNameProblem(name).empty() || !names.insert(Lowered(name)).second) continue;
    SetupSet set{name, {}};
    std::unordered_set<std::string> seen;
    bool buttonRead = false;
    bool wholeRead = false;
    for (auto& [key, value] : file.keys(section)) {
      if (!wholeRead && SameName(key, kWholeKey)) {
        wholeRead = true;
        set.whole = value == "1";
        continue;
      }
      if (!buttonRead && SameName(key, kButtonKey)) {  // as getString reads it: the first one
        buttonRead = true;
        set.button = value.substr(0, kTextBuffer - 1);
        continue;
      }
      const std::size_t slash = key.find('/');
      if (slash == std::string::npos || !IsSetupKey(std::string_view(key).substr(0, slash),
                                                    std::string_view(key).substr(slash + 1)))
        continue;
      if (seen.insert(Lowered(key)).second) set.keys.emplace_back(std::move(key), std::move(value));
    }
    // Every set the window saved holds the 18 keys, those saved before Whole= was written too.
    if (!wholeRead)
      set.whole = std::all_of(kEighteenKeys.begin(), kEighteenKeys.end(), [&](const auto& k) {
        return seen.count(Lowered(std::string(k.first) + "/" + std::string(k.second))) > 0;
      });
    read.sets.push_back(std::move(set));
  }
  read.active = file.getString(kSetsSection, "Active", "", kTextBuffer);
  read.buttons.next = file.getString(kSetsSection, "Next", "", kTextBuffer);
  read.buttons.previous = file.getString(kSetsSection, "Previous", "", kTextBuffer);
  return read;
}

SetKeys SetupKeys(const IniDocument& document) {
  SetKeys keys;
  std::unordered_set<std::string> seen;
  for (const std::string_view section : document.sections()) {
    for (const auto& [key, value] : document.keys(section)) {
      if (!IsSetupKey(section, key)) continue;
      std::string name = std::string(section) + "/" + std::string(key);
      if (seen.insert(Lowered(name)).second) keys.emplace_back(std::move(name), std::string(value));
    }
  }
  return keys;
}

ProfileSnapshot SetupSnapshot(const SetKeys& keys) {
  IniDocument document{std::string()};
  std::vector<IniDocument::Write> writes;
  writes.reserve(keys.size());
  for (const auto& [name, value] : keys) {
    const std::size_t slash = name.find('/');
    if (slash != std::string::npos)
      writes.push_back({name.substr(0, slash), name.substr(slash + 1), value});
  }
  // A key that cannot be written alone is left out rather than the whole set.
  document.applyWritable(writes);
  return ProfileSnapshot(TextFileRead{TextFileRead::Status::Read, document.text(), {}});
}

std::string SetNameProblem(std::string_view name) {
  if (name.empty()) return "A set needs a name.";
  if (name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t')
    return "A set's name cannot begin or end with a space.";
  if (name.size() > kTextBuffer - 1 - kSetPrefix.size())
    return "A set's name can have at most " + std::to_string(kTextBuffer - 1 - kSetPrefix.size()) +
           " characters.";
  for (const char c : name) {
    if (c == ']' || c == '\n' || c == '\r' || c == '\0' || c == '=')
      return "A set's name cannot hold ']', '=' or a line break.";
  }
  return {};
}

int FindSet(const std::vector<SetupSet>& sets, std::string_view name) {
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (SameName(sets[i].name, name)) return static_cast<int>(i);
  return -1;
}

bool ExportSet(const std::filesystem::path& file, const SetupSet& set, std::string* error) {
  if (std::string problem = SetNameProblem(set.name); !problem.empty()) {
    if (error) *error = std::move(problem);
    return false;
  }
  IniDocument document(
      "; A Korvane set: import it in the Sets box of Korvane's joystick set-up window,\n"
      "; or copy its section into korvane.ini. Its choices name their definitions' keys.\n");
  if (!document.apply(SectionWrites(set))) {
    if (error) *error = "The set's keys cannot be written into a file.";
    return false;
  }
  std::string reason;
  if (!ReplaceTextFile(file, document.text(), reason)) {
    if (error) *error = std::move(reason);
    return false;
  }
  return true;
}

std::optional<SetupSet> ImportSet(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<SetupSet> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Only a regular file: a FIFO or a device could keep the read waiting for ever.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return fail("There is no such file.");
  if (!std::filesystem::is_regular_file(status)) return fail("It is not a regular file.");
  if (std::filesystem::file_size(file, ec) > kLargestSetFile || ec)
    return fail("It is larger than a set file can be (" + std::to_string(kLargestSetFile >> 20) +
                " MB).");
  TextFileRead read = ReadTextFile(file, kLargestSetFile);
  if (read.status != TextFileRead::Status::Read)
    return fail(read.reason.empty() ? std::string("It cannot be read.") : read.reason);
  SetsRead sets = ReadSets(ProfileSnapshot(std::move(read)));
  if (sets.sets.empty()) return fail("It holds no set: no [Set.<name>] section.");
  return std::move(sets.sets.front());
}

IniDocument::Write ActiveSetWrite(std::string_view name) {
  return {std::string(kSetsSection), "Active", std::string(name)};
}

bool WriteSet(PrivateProfile& file, const SetupSet& set, std::string_view replacing,
              std::string_view active, std::string* error) {
  if (std::string problem = SetNameProblem(set.name); !problem.empty()) {
    if (error) *error = std::move(problem);
    return false;
  }
  const std::string section = SetSection(set.name);
  return file.edit(
      [&](IniDocument& document) {
        // Another name, or the same in another letter case: the section is written anew.
        if (!replacing.empty() && replacing != set.name) {
          document.removeSection(SetSection(replacing));
          document.removeSection(section);  // a set of that name is replaced
        } else {
          // Saved again where it stands: the keys it no longer has go.
          std::unordered_set<std::string> kept;
          for (const auto& [key, value] : set.keys) kept.insert(Lowered(key));
          if (!set.button.empty()) kept.insert(Lowered(kButtonKey));
          if (set.whole) kept.insert(Lowered(kWholeKey));
          std::vector<std::string> gone;
          for (const auto& [key, value] : document.keys(section))
            if (!kept.count(Lowered(key))) gone.emplace_back(key);
          for (const std::string& key : gone) document.remove(section, key);
        }
        std::vector<IniDocument::Write> writes = SectionWrites(set);
        writes.push_back(ActiveSetWrite(active));
        return document.apply(writes);
      },
      error);
}

bool RemoveSet(PrivateProfile& file, std::string_view name, std::string_view active,
               std::string* error) {
  return file.edit(
      [&](IniDocument& document) {
        document.removeSection(SetSection(name));
        const IniDocument::Write write = ActiveSetWrite(active);
        return document.set(write.section, write.key, write.value);
      },
      error);
}

std::vector<IniDocument::Write> SetSwitchWrites(const SetSwitchButtons& read,
                                                const SetSwitchButtons& now) {
  std::vector<IniDocument::Write> writes;
  const std::string section(kSetsSection);
  if (now.next != read.next) writes.push_back({section, "Next", now.next});
  if (now.previous != read.previous) writes.push_back({section, "Previous", now.previous});
  return writes;
}

std::string NoSuchSetText(std::string_view name, const std::vector<SetupSet>& sets) {
  std::string text = "no such set: " + std::string(name) + " (";
  if (sets.empty()) return text + "the settings file has no sets)";
  text += "the sets are:";
  for (const SetupSet& set : sets) text += " " + set.name + ",";
  text.back() = ')';
  return text;
}

int SwitchButtonIndex(std::string_view name) {
  if (StartsWith(name, "Pad.")) {
    const std::string_view button = name.substr(4);
    for (std::size_t i = 0; i < kPadButtonKeys.size(); ++i)
      if (SameName(kPadButtonKeys[i], button)) return static_cast<int>(i);
    return -1;
  }
  if (!StartsWith(name, "Button") || !AllDigits(name.substr(6))) return -1;
  const std::string_view digits = name.substr(6);
  int number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || number < 1 || number > static_cast<int>(kButtonCount)) return -1;
  return number - 1;
}

}  // namespace korvane
