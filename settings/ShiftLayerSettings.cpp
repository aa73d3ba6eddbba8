// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ShiftLayerSettings.h"

#include <algorithm>
#include <string>

#include "settings/SectionKeys.h"

namespace korvane {

namespace {

constexpr KeyRule kFlag{0, 0, 1};
constexpr KeyRule kChannel{LayerKeys{}.channel, 0, 16};

// Calls visit(section, key, rule, value) for every key of `settings`. `prefix` goes
// before each key name (a hat direction's); an axis has no Shift key.
template <class Visit>
void VisitInput(const std::string& section, const std::string& prefix, LayerKeys& keys,
                const KeyRule& list, bool button, Visit& visit) {
  visit(section, prefix + "ShiftControllerID", list, keys.definition);
  visit(section, prefix + "ShiftChannel", kChannel, keys.channel);
  if (button) visit(section, prefix + "Shift", kFlag, keys.shift);
}

template <class Visit>
void ForEachKey(ShiftLayerSettings& settings, int sliders, int buttons, Visit visit) {
  const KeyRule sliderList{-1, -1, sliders - 1, true};
  const KeyRule buttonList{-1, -1, buttons - 1, true};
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

void Apply(const LayerKeys& keys, ControlSlot& slot) {
  slot.ShiftDefinition = std::clamp(keys.definition, kNoDefinition, kTemplateCount - 1);
  slot.ShiftChannel = static_cast<std::uint8_t>(std::clamp(keys.channel, 0, 16));
  slot.ShiftButton = keys.shift != 0;
}

LayerKeys KeysOf(const ControlSlot& slot) {
  return {slot.ShiftDefinition, slot.ShiftChannel, slot.ShiftButton ? 1 : 0};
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

ShiftLayerSettings ReadShiftLayer(const ProfileSnapshot& file, const DefinitionCounts& definitions,
                                  const ShiftLayerSettings& base) {
  ShiftLayerSettings settings = base;
  ForEachKey(settings, definitions.sliders, definitions.buttons,
             [&](std::string_view section, std::string_view key, const KeyRule& rule, int& value) {
               value = Limited(file.getInt(section, key, value), rule);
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

std::vector<IniDocument::Write> ShiftLayerWrites(const ShiftLayerSettings& read,
                                                 const ShiftLayerSettings& now) {
  return ChangedKeys(read, now,
                     [](ShiftLayerSettings& s, auto visit) { ForEachKey(s, 0, 0, visit); });
}

std::vector<IniDocument::Write> ShiftLayerKeys(const ShiftLayerSettings& settings) {
  return EveryKey(
      settings, [](ShiftLayerSettings& s, auto visit) { ForEachKey(s, 0, 0, visit); },
      [](const KeyRule&, int value) { return std::to_string(value); });
}

}  // namespace korvane
