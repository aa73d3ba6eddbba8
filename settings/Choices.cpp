// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Choices.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "settings/GamepadSettings.h"
#include "settings/PrivateProfile.h"
#include "settings/SectionKeys.h"

namespace korvane {

namespace {

constexpr std::string_view kPlaceSuffix = "ControllerID";
constexpr std::string_view kNameSuffix = "Definition";
constexpr std::size_t kNameBuffer = 256;

ChoiceKey Key(DefinitionKind kind, std::string section, std::string placeKey,
              int placeDefault = kNoDefinition) {
  std::string nameKey = placeKey.substr(0, placeKey.size() - kPlaceSuffix.size());
  nameKey += kNameSuffix;
  return {kind, std::move(section), std::move(placeKey), std::move(nameKey), placeDefault};
}

std::string ButtonSection(std::size_t button) {
  return "Button" + std::to_string(button + 1);
}

std::string HatSection(std::size_t direction) {
  return "Hat" + std::to_string(direction / 4 + 1);
}

std::string HatKey(std::size_t direction, std::string_view key) {
  return std::string(kHatDirectionNames[direction % 4]) + std::string(key);
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Every choice's key, in the walk's order.
const std::vector<ChoiceKey>& AllChoiceKeys() {
  static const std::vector<ChoiceKey> keys = [] {
    std::vector<ChoiceKey> all;
    GamepadSettings settings;
    ListSelection main{};
    ForEachChoice(settings, main,
                  [&](const ChoiceKey& key, DefinitionChoice&) { all.push_back(key); });
    return all;
  }();
  return keys;
}

}  // namespace

std::string NamedChoiceText(const NamedChoice& choice) {
  return std::to_string(choice.key) + " " + choice.name + " " + std::to_string(choice.place);
}

std::optional<NamedChoice> ParseNamedChoice(std::string_view text) {
  const std::size_t first = text.find(' ');
  const std::size_t last = text.rfind(' ');
  if (first == std::string_view::npos || last == first) return std::nullopt;
  const std::optional<int> key = Number(text.substr(0, first));
  const std::optional<int> place = Number(text.substr(last + 1));
  const std::string_view name = text.substr(first + 1, last - first - 1);
  if (!key || !place || name.empty() || *key < 1 || *key > kLastDefinitionKey || *place < 0 ||
      *place >= kTemplateCount)
    return std::nullopt;
  return NamedChoice{*key, std::string(name), *place};
}

void ForEachChoice(GamepadSettings& settings, ListSelection& main, const ChoiceVisit& visit) {
  constexpr DefinitionKind kSlider = DefinitionKind::Slider;
  constexpr DefinitionKind kButton = DefinitionKind::Button;
  // The 18 keys' places read as the first entry when missing.
  visit(Key(kSlider, "HorisontalAxis", "xControllerID", 0), main.x);
  visit(Key(kSlider, "VerticalAxis", "yControllerID", 0), main.y);
  visit(Key(kButton, "Button1", "b1ControllerID", 0), main.b1);
  visit(Key(kButton, "Button2", "b2ControllerID", 0), main.b2);
  // Each input's own, the numbered set-up's and then the pad's.
  for (std::size_t i = 0; i < settings.axes.size(); ++i)
    visit(Key(kSlider, AxisSection(i + kMainInputs), "ControllerID"), settings.axes[i].definition);
  for (std::size_t i = 0; i < settings.buttons.size(); ++i)
    visit(Key(kButton, ButtonSection(i + kMainInputs), "ControllerID"),
          settings.buttons[i].definition);
  for (std::size_t i = 0; i < settings.hatDirections.size(); ++i)
    visit(Key(kButton, HatSection(i), HatKey(i, "ControllerID")),
          settings.hatDirections[i].definition);
  for (std::size_t i = 0; i < settings.padAxes.size(); ++i)
    visit(Key(kSlider, PadSection(kPadAxisKeys[i + kMainInputs]), "ControllerID"),
          settings.padAxes[i].definition);
  for (std::size_t i = 0; i < settings.padButtons.size(); ++i)
    visit(Key(kButton, PadSection(kPadButtonKeys[i + kMainInputs]), "ControllerID"),
          settings.padButtons[i].definition);
  // Every axis's split, the main window's two included.
  for (std::size_t i = 0; i < settings.options.axes.size(); ++i)
    visit(Key(kSlider, AxisSection(i), "SplitControllerID"),
          settings.options.axes[i].splitDefinition);
  for (std::size_t i = 0; i < settings.options.padAxes.size(); ++i)
    visit(Key(kSlider, PadSection(kPadAxisKeys[i]), "SplitControllerID"),
          settings.options.padAxes[i].splitDefinition);
  // Every input's shift layer.
  ShiftLayerSettings& layer = settings.layer;
  for (std::size_t i = 0; i < layer.axes.size(); ++i)
    visit(Key(kSlider, AxisSection(i), "ShiftControllerID"), layer.axes[i].definition);
  for (std::size_t i = 0; i < layer.buttons.size(); ++i)
    visit(Key(kButton, ButtonSection(i), "ShiftControllerID"), layer.buttons[i].definition);
  for (std::size_t i = 0; i < layer.hatDirections.size(); ++i)
    visit(Key(kButton, HatSection(i), HatKey(i, "ShiftControllerID")),
          layer.hatDirections[i].definition);
  for (std::size_t i = 0; i < layer.padAxes.size(); ++i)
    visit(Key(kSlider, PadSection(kPadAxisKeys[i + kMainInputs]), "ShiftControllerID"),
          layer.padAxes[i].definition);
  for (std::size_t i = 0; i < layer.padButtons.size(); ++i)
    visit(Key(kButton, PadSection(kPadButtonKeys[i + kMainInputs]), "ShiftControllerID"),
          layer.padButtons[i].definition);
}

ChoiceNames FollowNamedChoices(const ProfileSnapshot& file,
                               const std::vector<ListedDefinition>& listed,
                               GamepadSettings& settings, ListSelection& main) {
  // A marker no value can hold tells a missing key from an empty one.
  constexpr std::string_view kMissing = "\n";
  ChoiceNames names;
  ForEachChoice(settings, main, [&](const ChoiceKey& key, DefinitionChoice& choice) {
    const std::string text = file.getString(key.section, key.nameKey, kMissing, kNameBuffer);
    if (text == kMissing) {
      const ListedDefinition* chosen = AtListIndex(listed, key.kind, choice);
      names.push_back(chosen ? std::optional<NamedChoice>({chosen->key, chosen->name, choice})
                             : std::nullopt);
      return;
    }
    const std::optional<NamedChoice> named = ParseNamedChoice(text);
    names.push_back(named);
    // The place as the file has it, before its bounds: a place another program wrote since
    // is that program's choice.
    if (!named || file.getInt(key.section, key.placeKey, key.placeDefault) != named->place) return;
    const int followed =
        FollowDefinition({named->key, key.kind, named->name, {}}, listed, key.kind);
    if (followed >= 0) choice = followed;
  });
  return names;
}

ChoiceNames SavedChoices(GamepadSettings& settings, ListSelection& main,
                         const std::vector<ListedDefinition>& listed,
                         const std::vector<WaitingDefinition>& waitingSliders,
                         const std::vector<WaitingDefinition>& waitingButtons) {
  const int sliders = CountOf(listed, DefinitionKind::Slider);
  const int buttons = CountOf(listed, DefinitionKind::Button);
  ChoiceNames names;
  ForEachChoice(settings, main, [&](const ChoiceKey& key, DefinitionChoice& choice) {
    const bool slider = key.kind == DefinitionKind::Slider;
    const int count = slider ? sliders : buttons;
    const std::vector<WaitingDefinition>& waiting = slider ? waitingSliders : waitingButtons;
    const ListedDefinition* chosen = nullptr;
    if (choice >= count && choice - count < static_cast<int>(waiting.size()))
      chosen = &waiting[static_cast<std::size_t>(choice - count)].definition;
    else
      chosen = AtListIndex(listed, key.kind, choice);
    choice = SavedPlace(count, waiting, choice);
    names.push_back(chosen ? std::optional<NamedChoice>({chosen->key, chosen->name, choice})
                           : std::nullopt);
  });
  return names;
}

std::vector<IniDocument::Write> ChoiceNameWrites(const ChoiceNames& read, const ChoiceNames& now) {
  std::vector<IniDocument::Write> writes;
  const std::vector<ChoiceKey>& keys = AllChoiceKeys();
  for (std::size_t i = 0; i < now.size() && i < keys.size(); ++i) {
    const std::optional<NamedChoice> before = i < read.size() ? read[i] : std::nullopt;
    if (now[i] == before) continue;
    writes.push_back({keys[i].section, keys[i].nameKey, now[i] ? NamedChoiceText(*now[i]) : ""});
  }
  return writes;
}

void ApplyChoices(const GamepadSettings& settings, Records& records) {
  // The set-up's own rule of which input takes which keys, on a copy.
  Records applied = records;
  ApplyGamepadSettings(settings, applied);
  auto take = [](ControlSlot& slot, const ControlSlot& from) {
    slot.SplitDefinition = from.SplitDefinition;
    slot.ShiftDefinition = from.ShiftDefinition;
  };
  take(records.xSlot, applied.xSlot);
  take(records.ySlot, applied.ySlot);
  take(records.b1Slot, applied.b1Slot);
  take(records.b2Slot, applied.b2Slot);
  auto takeAll = [&](auto& inputs, const auto& from) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      inputs[i].Definition = from[i].Definition;
      take(inputs[i].Slot, from[i].Slot);
    }
  };
  takeAll(records.furtherAxes, applied.furtherAxes);
  takeAll(records.furtherButtons, applied.furtherButtons);
  takeAll(records.hatDirections, applied.hatDirections);
}

}  // namespace korvane
