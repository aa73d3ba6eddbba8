// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ShiftLayerSettings.h"

#include <algorithm>
#include <string>

namespace korvane {

namespace {

struct Rule {
  int defaultValue, min, max;
  bool noneOutside = false;  // a list: a value past its entries selects none
};

constexpr Rule kFlag{0, 0, 1};
constexpr Rule kChannel{0, 0, 16};

std::string AxisSection(std::size_t axis) {
  if (axis == 0) return "HorisontalAxis";
  if (axis == 1) return "VerticalAxis";
  return "Axis" + std::to_string(axis + 1);
}

std::string PadSection(std::string_view name) {
  return "Pad." + std::string(name);
}

// Calls visit(section, key, rule, value) for every key of `settings`. `prefix` goes
// before each key name (a hat direction's); an axis has no Shift key.
template <class Visit>
void VisitInput(const std::string& section, const std::string& prefix, LayerKeys& keys,
                const Rule& list, bool button, Visit& visit) {
  visit(section, prefix + "ShiftControllerID", list, keys.controller);
  visit(section, prefix + "ShiftChannel", kChannel, keys.channel);
  if (button) visit(section, prefix + "Shift", kFlag, keys.shift);
}

template <class Visit>
void ForEachKey(ShiftLayerSettings& settings, int sliders, int buttons, Visit visit) {
  const Rule sliderList{-1, -1, sliders - 1, true};
  const Rule buttonList{-1, -1, buttons - 1, true};
  for (std::size_t i = 0; i < settings.axes.size(); ++i)
    VisitInput(AxisSection(i), "", settings.axes[i], sliderList, false, visit);
  for (std::size_t i = 0; i < settings.buttons.size(); ++i)
    VisitInput("Button" + std::to_string(i + 1), "", settings.buttons[i], buttonList, true, visit);
  for (std::size_t i = 0; i < settings.hatDirections.size(); ++i)
    VisitInput("Hat" + std::to_string(i / 4 + 1), std::string(kHatDirectionNames[i % 4]),
               settings.hatDirections[i], buttonList, true, visit);
  for (std::size_t i = 0; i < settings.padAxes.size(); ++i)
    VisitInput(PadSection(kPadAxisKeys[i + kMainInputs]), "", settings.padAxes[i], sliderList,
               false, visit);
  for (std::size_t i = 0; i < settings.padButtons.size(); ++i)
    VisitInput(PadSection(kPadButtonKeys[i + kMainInputs]), "", settings.padButtons[i], buttonList,
               true, visit);
}

int Limited(std::int32_t read, const Rule& rule) {
  if (rule.noneOutside) return read < rule.min || read > rule.max ? rule.defaultValue : read;
  return std::clamp<std::int32_t>(read, rule.min, rule.max);
}

void Apply(const LayerKeys& keys, ControlSlot& slot) {
  slot.ShiftController =
      static_cast<std::int16_t>(std::clamp(keys.controller, -1, kTemplateCount - 1));
  slot.ShiftChannel = static_cast<std::uint8_t>(std::clamp(keys.channel, 0, 16));
  slot.ShiftButton = keys.shift != 0;
}

LayerKeys KeysOf(const ControlSlot& slot) {
  return {slot.ShiftController, slot.ShiftChannel, slot.ShiftButton ? 1 : 0};
}

// Every input's keys in `settings`' set-up, or none where that set-up has no such input
// (a pad has no hats and fewer buttons); `visit(keys, slot)`.
template <class S, class R, class Visit>
void ForEachInput(S& settings, R& records, Visit visit) {
  const bool pad = settings.padLayout;
  LayerKeys none;
  for (std::size_t i = 0; i < settings.axes.size(); ++i) {
    auto& slot = i == 0 ? records.xSlot : i == 1 ? records.ySlot : records.furtherAxes[i - 2].Slot;
    if (!pad || i < kMainInputs)
      visit(settings.axes[i], slot);
    else
      visit(i < kPadAxes ? settings.padAxes[i - kMainInputs] : none, slot);
  }
  for (std::size_t i = 0; i < settings.buttons.size(); ++i) {
    auto& slot = i == 0   ? records.b1Slot
                 : i == 1 ? records.b2Slot
                          : records.furtherButtons[i - 2].Slot;
    if (!pad || i < kMainInputs)
      visit(settings.buttons[i], slot);
    else
      visit(i < kPadButtons ? settings.padButtons[i - kMainInputs] : none, slot);
  }
  for (std::size_t i = 0; i < settings.hatDirections.size(); ++i)
    visit(pad ? none : settings.hatDirections[i], records.hatDirections[i].Slot);
}

}  // namespace

ShiftLayerSettings ReadShiftLayer(const ProfileSnapshot& file,
                                  const DefinitionCounts& definitions) {
  ShiftLayerSettings settings;
  ForEachKey(settings, definitions.sliders, definitions.buttons,
             [&](std::string_view section, std::string_view key, const Rule& rule, int& value) {
               value = Limited(file.getInt(section, key, rule.defaultValue), rule);
             });
  return settings;
}

void ApplyShiftLayer(const ShiftLayerSettings& settings, Records& records) {
  ForEachInput(settings, records,
               [](const LayerKeys& keys, ControlSlot& slot) { Apply(keys, slot); });
}

ShiftLayerSettings CurrentShiftLayer(const Records& records, const ShiftLayerSettings& kept) {
  ShiftLayerSettings settings = kept;
  ForEachInput(settings, records, [](LayerKeys& keys, const ControlSlot& slot) {
    keys = KeysOf(slot);  // a pad's missing inputs write into a scratch copy
  });
  return settings;
}

void UseShiftLayerLayout(ShiftLayerSettings& kept, Records& records, bool pad) {
  if (kept.padLayout == pad) return;
  kept = CurrentShiftLayer(records, kept);
  kept.padLayout = pad;
  ApplyShiftLayer(kept, records);
}

std::vector<IniDocument::Write> ShiftLayerWrites(const ShiftLayerSettings& read,
                                                 const ShiftLayerSettings& now) {
  std::vector<int> before;
  ShiftLayerSettings readCopy = read;
  ForEachKey(readCopy, 0, 0,
             [&](std::string_view, std::string_view, const Rule&, int& v) { before.push_back(v); });
  std::vector<IniDocument::Write> changes;
  std::size_t i = 0;
  ShiftLayerSettings nowCopy = now;
  ForEachKey(nowCopy, 0, 0,
             [&](std::string_view section, std::string_view key, const Rule&, int& value) {
               if (value != before[i++])
                 changes.push_back({std::string(section), std::string(key), std::to_string(value)});
             });
  return changes;
}

}  // namespace korvane
