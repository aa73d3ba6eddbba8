// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>

#include "engine/DefinitionList.h"
#include "services/SameName.h"
#include "services/TempoClock.h"
#include "settings/Choices.h"
#include "settings/GamepadSettings.h"
#include "settings/MidiInSettings.h"
#include "settings/SetSettings.h"
#include "settings/Settings.h"
#include "settings/SynthSettings.h"
#include "settings/TempoSettings.h"

namespace korvane {

namespace {

// A marker no value can hold tells a missing key from an empty one.
constexpr std::string_view kMissing = "\n";
constexpr std::size_t kValueBuffer = 1024;

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The number a plain decimal text holds (a sign allowed), or none.
std::optional<long long> PlainNumber(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && SameName(text.substr(text.size() - end.size()), end);
}

std::string ChoiceId(std::string_view section, std::string_view key) {
  return Lowered(section) + "\n" + Lowered(key);
}

class Checker {
 public:
  explicit Checker(std::vector<SettingWarning>& warnings) : warnings_(warnings) {}

  // The set-up's sections of `file` (the file itself, or a set's keys put back in their
  // sections); a set's warnings are named by its section, each key by "<Section>/<Key>".
  void setUp(const ProfileSnapshot& file, const std::vector<ListedDefinition>& listed,
             const std::string& set = {}) {
    set_ = set;
    const DefinitionCounts counts{CountOf(listed, DefinitionKind::Slider),
                                  CountOf(listed, DefinitionKind::Button)};
    auto records = std::make_unique<Records>();
    const LoadedSettings shown = LoadSettings(file, counts, *records);
    GamepadSettings gamepad = ReadGamepadSettings(file, counts);
    ListSelection main{shown.x.definition, shown.y.definition, shown.b1.definition,
                       shown.b2.definition};
    FollowNamedChoices(file, listed, gamepad, main);
    // Which keys choose a definition, and from which list: the same for every set.
    if (choiceKeys_.empty()) {
      GamepadSettings scratch = gamepad;
      ListSelection scratchMain = main;
      ForEachChoice(scratch, scratchMain, [&](const ChoiceKey& key, DefinitionChoice&) {
        choices_.emplace(ChoiceId(key.section, key.placeKey), key.kind);
        choiceKeys_.push_back(key);
      });
    }
    const auto& choices = choices_;
    const auto& choiceKeys = choiceKeys_;
    const SavedControls controls{
        shown.x.pauseDown, shown.y.pauseDown, main.x, main.y, main.b1, main.b2};
    std::vector<IniDocument::Write> keys = SettingsWrites(*records, controls);
    for (IniDocument::Write& key : GamepadKeys(gamepad)) keys.push_back(std::move(key));
    std::unordered_set<std::string> seen;  // a key visited twice (the main axes) is told once
    for (const IniDocument::Write& key : keys) {
      if (!seen.insert(ChoiceId(key.section, key.key)).second) continue;
      const std::string text = file.getString(key.section, key.key, kMissing, kValueBuffer);
      if (text == kMissing) continue;
      const auto choice = choices.find(ChoiceId(key.section, key.key));
      compare(key.section, key.key, text, key.value,
              choice == choices.end() ? std::nullopt : std::optional(choice->second), counts);
    }
    // The keys no reader asks for: a misspelt key, or a section of an input there is not.
    std::unordered_set<std::string> sections;
    for (const IniDocument::Write& key : keys) sections.insert(Lowered(key.section));
    for (const ChoiceKey& key : choiceKeys) seen.insert(ChoiceId(key.section, key.nameKey));
    for (const std::string& section : file.sections()) {
      if (!IsSetupKey(section, "") || SameName(section, "Settings")) continue;
      if (!sections.count(Lowered(section))) {
        add(section, "", "Korvane has no such input: the section is passed over");
        continue;
      }
      for (const auto& [key, value] : file.keys(section)) {
        if (!seen.count(ChoiceId(section, key)))
          add(section, key, "Korvane reads no such key here: it is passed over");
      }
    }
    for (const ChoiceKey& key : choiceKeys) {
      const std::string text = file.getString(key.section, key.nameKey, kMissing, kValueBuffer);
      if (text == kMissing || text.empty() || ParseNamedChoice(text)) continue;
      add(key.section, key.nameKey,
          Quoted(text) +
              " is not read: it gives the definition's key, its name and its list place "
              "(\"21 Drive 3\"), and the choice goes by its place alone");
    }
  }

  // The sets: their names, their own buttons, the switch buttons and what each holds.
  void sets(const ProfileSnapshot& file, const std::vector<ListedDefinition>& listed) {
    std::unordered_set<std::string> names;
    for (const std::string& section : file.sections()) {
      if (section.size() < 4 || !SameName(std::string_view(section).substr(0, 4), "Set.")) continue;
      const std::string name = section.substr(4);
      if (std::string problem = SetNameProblem(name); !problem.empty()) {
        add(section, "", "the set is passed over: " + problem);
      } else if (!names.insert(Lowered(name)).second) {
        add(section, "", "another set before it has this name: the set is passed over");
      }
    }
    const SetsRead read = ReadSets(file);
    const auto button = [&](const std::string& section, const std::string& key,
                            const std::string& name, const char* what) {
      if (!name.empty() && SwitchButtonIndex(name) < 0)
        add(section, key,
            Quoted(name) + " names no button (Pad.<name> or Button1 to Button32): " + what);
    };
    button(std::string(kSetsSection), "Next", read.buttons.next,
           "no button switches to the next set");
    button(std::string(kSetsSection), "Previous", read.buttons.previous,
           "no button switches to the previous set");
    if (!read.active.empty() && FindSet(read.sets, read.active) < 0)
      add(std::string(kSetsSection), "Active",
          Quoted(read.active) + " names no set: the set-up's own sections play");
    for (const SetupSet& set : read.sets) {
      const std::string section = "Set." + set.name;
      button(section, "Button", set.button, "no button switches to this set");
      setUp(SetupSnapshot(set.keys), listed, section);
    }
    set_.clear();
  }

  void others(const ProfileSnapshot& file) {
    const std::string kind = file.getString("Output", "Kind", kMissing, kValueBuffer);
    if (kind != kMissing && !kind.empty() && !OutputKindFromText(kind))
      add("Output", "Kind",
          Quoted(kind) + " is no kind of output (JACK, ALSA, Virtual or Synth): no output opens");
    for (int channel = 1; channel <= 16; ++channel) {
      const std::string key = SynthProgramKey(channel);
      const std::string text = file.getString(kSynthSection, key, kMissing, kValueBuffer);
      if (text == kMissing) continue;
      const std::optional<long long> program = PlainNumber(text);
      if (!program || *program < 0 || *program > 127 ||
          text.find_first_not_of("0123456789") != std::string::npos)
        add(kSynthSection, key,
            Quoted(text) + " is no program (0 to 127): the channel starts on the soundfont's own");
    }
    const std::string tempo =
        file.getString(std::string(kTempoSection), "BPM", kMissing, kValueBuffer);
    if (tempo != kMissing) {
      const std::optional<std::uint32_t> read = ParseTempo(tempo);
      if (!read) {
        add(std::string(kTempoSection), "BPM",
            Quoted(tempo) + " is not a tempo: it plays " + TempoText(kDefaultTempo));
      } else if (const double written = std::strtod(std::string(Trimmed(tempo)).c_str(), nullptr);
                 std::llround(written * 100) != static_cast<long long>(*read)) {
        add(std::string(kTempoSection), "BPM",
            Quoted(tempo) + " is out of the clock's range: it plays " + TempoText(*read));
      }
    }
  }

  // The MIDI input and what it makes the pad do.
  void inputs(const ProfileSnapshot& file) {
    const std::string in(kMidiInSection), pad(kPadFeedbackSection);
    const auto text = [&](const std::string& section, const char* key) {
      return file.getString(section, key, kMissing, kValueBuffer);
    };
    const std::string kind = text(in, "Kind"), name = text(in, "Name");
    if (kind != kMissing && !kind.empty() && !InputKindFromText(kind))
      add(in, "Kind",
          Quoted(kind) + " is no kind of input (ALSA, JACK, Virtual or WinMM): no input opens");
    else if (kind != kMissing && !kind.empty() && (name == kMissing || name.empty()))
      add(in, "Kind", "no Name says which input: no input opens");
    const std::string clock = text(in, "Clock");
    if (clock != kMissing && !PlainNumber(clock))
      add(in, "Clock", Quoted(clock) + " is not a number: it reads as 0");
    const std::string rumble = text(pad, "Rumble");
    if (rumble != kMissing && !rumble.empty() && !SameName(Trimmed(rumble), "Notes"))
      add(pad, "Rumble", Quoted(rumble) + " is no name it knows (Notes): the pad does not rumble");
    const std::string light = text(pad, "Light");
    bool known = light == kMissing || light.empty();
    for (const LightFrom from : {LightFrom::Controller, LightFrom::Notes, LightFrom::Set,
                                 LightFrom::Octave, LightFrom::Shift})
      known = known || SameName(Trimmed(light), LightFromText(from));
    if (!known)
      add(pad, "Light",
          Quoted(light) +
              " is no name it knows (Controller, Notes, Set, Octave or Shift): the light is "
              "left alone");
    const MidiInSettings read = ReadMidiInSettings(file);
    const std::pair<const char*, int> numbers[] = {
        {"RumbleChannel", read.feedback.rumbleChannel},
        {"LightController", read.feedback.lightController},
        {"LightChannel", read.feedback.lightChannel},
    };
    for (const auto& [key, value] : numbers) {
      const std::string given = text(pad, key);
      if (given == kMissing) continue;
      compare(pad, key, given, std::to_string(value), std::nullopt, {});
    }
    static constexpr std::string_view inKeys[] = {"Kind", "Name", "Clock"};
    static constexpr std::string_view padKeys[] = {"Rumble", "RumbleChannel", "Light",
                                                   "LightController", "LightChannel"};
    const auto unread = [&](const std::string& section, std::span<const std::string_view> keys) {
      for (const auto& entry : file.keys(section)) {
        const std::string& key = entry.first;
        if (std::none_of(keys.begin(), keys.end(), [&](auto k) { return SameName(key, k); }))
          add(section, key, "Korvane reads no such key here: it is passed over");
      }
    };
    unread(in, inKeys);
    unread(pad, padKeys);
  }

 private:
  // The file's `text` for a key the save writes as `value`.
  void compare(const std::string& section, const std::string& key, const std::string& text,
               const std::string& value, std::optional<DefinitionKind> choice,
               const DefinitionCounts& counts) {
    const std::optional<long long> wrote = PlainNumber(value);
    if (!wrote) {  // a name
      if (SameName(Trimmed(text), value)) return;
      add(section, key,
          Quoted(text) +
              (SameName(key, "Curve") ? " is no curve (Linear, Exponential, Logarithmic or SCurve)"
                                      : " is no name it knows") +
              ": it reads as " + value);
      return;
    }
    const std::optional<long long> given = PlainNumber(text);
    if (!given) {
      add(section, key, Quoted(text) + " is not a number: it reads as " + value);
      return;
    }
    if (*given == *wrote) return;
    if (choice || EndsWith(key, "ControllerID")) {
      // A choice that followed its definition elsewhere by name plays what it named.
      if (*wrote >= 0) return;
      const bool sliders = choice.value_or(DefinitionKind::Slider) == DefinitionKind::Slider;
      const int entries = sliders ? counts.sliders : counts.buttons;
      add(section, key,
          text + " is no entry of the " + (sliders ? "axes'" : "buttons'") + " list (it has " +
              std::to_string(entries) + (entries == 1 ? " entry" : " entries") +
              ", counted from 0): the input plays none");
      return;
    }
    add(section, key, text + " is out of its range: it reads as " + value);
  }

  void add(const std::string& section, const std::string& key, std::string message) {
    if (set_.empty()) {
      warnings_.push_back({section, key, std::move(message)});
    } else {
      warnings_.push_back({set_, section + "/" + key, std::move(message)});
    }
  }

  std::vector<SettingWarning>& warnings_;
  std::map<std::string, DefinitionKind> choices_;
  std::vector<ChoiceKey> choiceKeys_;
  std::string set_;  // the set whose keys are checked; empty for the file's own sections
};

}  // namespace

std::vector<SettingWarning> SettingsWarnings(const ProfileSnapshot& file) {
  std::vector<SettingWarning> warnings;
  const std::vector<ListedDefinition> listed = ListDefinitions(MakeProfileReader(file));
  Checker checker(warnings);
  checker.setUp(file, listed);
  checker.sets(file, listed);
  checker.others(file);
  checker.inputs(file);
  return warnings;
}

}  // namespace korvane
