// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/GamepadSettings.h"

#include <algorithm>
#include <string>

#include "settings/SectionKeys.h"

namespace korvane {

namespace {

constexpr std::string_view kJoystickSection = "Joystick";
constexpr std::size_t kTextBuffer = 256;

constexpr KeyRule kFlag{0, 0, 1};
constexpr KeyRule kDeadZone{0, 0, kMaxDeadZone};
// The defaults are the settings' own (from the engine's slot), the bounds the controls'.
constexpr FurtherAxisSettings kAxisDefaults{};
constexpr KeyRule kChannel{kAxisDefaults.channel, 1, 16};
constexpr KeyRule kCenter{kAxisDefaults.center, 0, 10};
constexpr KeyRule kSensitivity{kAxisDefaults.sensitivity, 0, 10};
constexpr KeyRule kHeldAngle{0, -900, 900};  // tenths of a degree

template <class Visit>
void VisitAxis(const std::string& section, FurtherAxisSettings& a, const KeyRule& sliderList,
               const KeyRule& fineSteps, Visit& visit) {
  visit(section, "ControllerID", sliderList, a.definition);
  visit(section, "Channel", kChannel, a.channel);
  visit(section, "Reverse", kFlag, a.reverse);
  visit(section, "Stop", kFlag, a.stop);
  visit(section, "CenterPosition", kCenter, a.center);
  visit(section, "SensitivityPosition", kSensitivity, a.sensitivity);
  visit(section, "FineSteps", fineSteps, a.fineSteps);
  visit(section, "DeadZone", kDeadZone, a.deadZone);
}

// Calls visit(section, key, rule, value) for every integer key of `settings`, section by
// section. `sliders` and `buttons` bound the lists.
template <class Settings, class Visit>
void ForEachKey(Settings& settings, int sliders, int buttons, Visit visit) {
  const KeyRule sliderList{-1, -1, sliders - 1, true};
  const KeyRule buttonList{-1, -1, buttons - 1, true};
  visit("HorisontalAxis", "FineSteps", kFlag, settings.x.fineSteps);
  visit("HorisontalAxis", "DeadZone", kDeadZone, settings.x.deadZone);
  visit("VerticalAxis", "FineSteps", kFlag, settings.y.fineSteps);
  visit("VerticalAxis", "DeadZone", kDeadZone, settings.y.deadZone);
  for (std::size_t i = 0; i < settings.axes.size(); ++i)
    VisitAxis("Axis" + std::to_string(i + kMainInputs + 1), settings.axes[i], sliderList, kFlag,
              visit);
  for (std::size_t i = 0; i < settings.buttons.size(); ++i) {
    const std::string section = "Button" + std::to_string(i + kMainInputs + 1);
    visit(section, "ControllerID", buttonList, settings.buttons[i].definition);
    visit(section, "Channel", kChannel, settings.buttons[i].channel);
  }
  for (std::size_t i = 0; i < settings.hatDirections.size(); ++i) {
    const std::string section = "Hat" + std::to_string(i / 4 + 1);
    const std::string direction(kHatDirectionNames[i % 4]);
    visit(section, direction + "ControllerID", buttonList, settings.hatDirections[i].definition);
    visit(section, direction + "Channel", kChannel, settings.hatDirections[i].channel);
  }
  for (std::size_t i = 0; i < settings.padAxes.size(); ++i) {
    const unsigned axis = static_cast<unsigned>(i) + kMainInputs;
    const KeyRule fineSteps{PadAxisRestsAtZero(axis) ? 1 : 0, 0, 1};
    const std::string section = PadSection(kPadAxisKeys[axis]);
    VisitAxis(section, settings.padAxes[i], sliderList, fineSteps, visit);
    if (axis == PadTiltForward) visit(section, "HeldAngle", kHeldAngle, settings.heldForward);
    if (axis == PadTiltSide) visit(section, "HeldAngle", kHeldAngle, settings.heldSide);
  }
  for (std::size_t i = 0; i < settings.padButtons.size(); ++i) {
    const std::string section = PadSection(kPadButtonKeys[i + kMainInputs]);
    visit(section, "ControllerID", buttonList, settings.padButtons[i].definition);
    visit(section, "Channel", kChannel, settings.padButtons[i].channel);
    visit(section, "Rumble", kFlag, settings.padButtons[i].rumble);
    visit(section, "Light", kFlag, settings.padButtons[i].light);
  }
}

void ApplyButton(const FurtherButtonSettings& s, FurtherInput& input) {
  input.Definition = s.definition;
  input.Slot.Channel = static_cast<std::uint8_t>(s.channel - 1);
  input.Slot.Rumble = s.rumble != 0;
  input.Slot.Light = s.light != 0;
}

FurtherButtonSettings ButtonOf(const FurtherInput& input) {
  return {input.Definition, input.Slot.Channel + 1, input.Slot.Rumble ? 1 : 0,
          input.Slot.Light ? 1 : 0};
}

void ApplyMainAxis(const MainAxisSettings& s, ControlSlot& slot) {
  slot.FineSteps = s.fineSteps != 0;
  slot.DeadZone = static_cast<std::uint16_t>(std::min(s.deadZone, kMaxDeadZone));
}

void ApplyAxis(const FurtherAxisSettings& s, FurtherInput& input) {
  input.Definition = s.definition;
  input.PauseDown = s.stop != 0;
  ControlSlot& slot = input.Slot;
  slot.Channel = static_cast<std::uint8_t>(s.channel - 1);
  slot.Reverse = s.reverse != 0;
  slot.Stop = s.stop != 0;
  slot.Center = static_cast<std::uint8_t>(s.center);
  slot.Sensitivity = static_cast<std::uint8_t>(s.sensitivity);
  ApplyMainAxis({s.fineSteps, s.deadZone}, slot);
}

FurtherAxisSettings AxisOf(const FurtherInput& input) {
  const ControlSlot& slot = input.Slot;
  return {input.Definition, slot.Channel + 1, slot.Reverse ? 1 : 0,   input.PauseDown ? 1 : 0,
          slot.Center,      slot.Sensitivity, slot.FineSteps ? 1 : 0, slot.DeadZone};
}

// The further inputs of the set-up `settings.padLayout` names into the records. A pad
// fills its own inputs only: the numbered inputs past them are none.
void ApplyFurther(const GamepadSettings& settings, Records& records) {
  for (std::size_t i = 0; i < records.furtherAxes.size(); ++i) {
    FurtherInput& input = records.furtherAxes[i];
    const unsigned axis = static_cast<unsigned>(i) + kMainInputs;
    if (!settings.padLayout)
      ApplyAxis(i < settings.axes.size() ? settings.axes[i] : FurtherAxisSettings{}, input);
    else
      ApplyAxis(i < settings.padAxes.size() ? settings.padAxes[i] : FurtherAxisSettings{}, input);
    input.Slot.RestsAtZero = settings.padLayout && PadAxisRestsAtZero(axis);
  }
  for (std::size_t i = 0; i < records.furtherButtons.size(); ++i) {
    if (!settings.padLayout)
      ApplyButton(settings.buttons[i], records.furtherButtons[i]);
    else
      ApplyButton(i < settings.padButtons.size() ? settings.padButtons[i] : FurtherButtonSettings{},
                  records.furtherButtons[i]);
  }
  for (std::size_t i = 0; i < settings.hatDirections.size(); ++i)
    ApplyButton(settings.padLayout ? FurtherButtonSettings{} : settings.hatDirections[i],
                records.hatDirections[i]);
}

}  // namespace

namespace {

// The shift layer of the set-up the settings name.
ShiftLayerSettings LayerOf(const GamepadSettings& settings) {
  ShiftLayerSettings layer = settings.layer;
  layer.padLayout = settings.padLayout;
  return layer;
}

}  // namespace

GamepadSettings ReadGamepadSettings(const ProfileSnapshot& file,
                                    const DefinitionCounts& definitions,
                                    const GamepadSettings& base) {
  GamepadSettings settings = base;
  settings.joystick.guid =
      file.getString(kJoystickSection, "GUID", base.joystick.guid, kTextBuffer);
  settings.joystick.name =
      file.getString(kJoystickSection, "Name", base.joystick.name, kTextBuffer);
  ForEachKey(settings, definitions.sliders, definitions.buttons,
             [&](std::string_view section, std::string_view key, const KeyRule& rule, int& value) {
               value = Limited(file.getInt(section, key, value), rule);
             });
  settings.options = ReadPlayingOptions(file, definitions, base.options);
  settings.layer = ReadShiftLayer(file, definitions, base.layer);
  return settings;
}

void UseNewFileDefaults(GamepadSettings& settings) {
  settings.x.fineSteps = settings.y.fineSteps = 1;
  for (FurtherAxisSettings& axis : settings.axes) axis.fineSteps = 1;
  for (unsigned a = kMainInputs; a < kPadAxes; ++a) {
    if (PadAxisGroup(a) == PadGroup::Sticks) settings.padAxes[a - kMainInputs].fineSteps = 1;
  }
}

void ApplyGamepadSettings(const GamepadSettings& settings, Records& records) {
  ApplyMainAxis(settings.x, records.xSlot);
  ApplyMainAxis(settings.y, records.ySlot);
  records.TiltCentre = {static_cast<std::int16_t>(settings.heldForward),
                        static_cast<std::int16_t>(settings.heldSide)};
  ApplyFurther(settings, records);
  ApplyPlayingOptions(settings.options, records, settings.padLayout);
  ApplyShiftLayer(LayerOf(settings), records);
}

GamepadSettings CurrentGamepadSettings(const Records& records, const JoystickChoice& joystick,
                                       const GamepadSettings& kept) {
  GamepadSettings settings = kept;
  settings.joystick = joystick;
  auto mainAxis = [](const ControlSlot& slot) {
    return MainAxisSettings{slot.FineSteps ? 1 : 0, slot.DeadZone};
  };
  settings.x = mainAxis(records.xSlot);
  settings.y = mainAxis(records.ySlot);
  settings.options = CurrentPlayingOptions(records, kept.options, settings.padLayout);
  settings.layer = CurrentShiftLayer(records, LayerOf(settings));
  settings.heldForward = records.TiltCentre.forward;
  settings.heldSide = records.TiltCentre.side;
  if (settings.padLayout) {
    for (std::size_t i = 0; i < settings.padAxes.size(); ++i)
      settings.padAxes[i] = AxisOf(records.furtherAxes[i]);
    for (std::size_t i = 0; i < settings.padButtons.size(); ++i)
      settings.padButtons[i] = ButtonOf(records.furtherButtons[i]);
    return settings;
  }
  for (std::size_t i = 0; i < settings.axes.size(); ++i)
    settings.axes[i] = AxisOf(records.furtherAxes[i]);
  for (std::size_t i = 0; i < settings.buttons.size(); ++i)
    settings.buttons[i] = ButtonOf(records.furtherButtons[i]);
  for (std::size_t i = 0; i < settings.hatDirections.size(); ++i)
    settings.hatDirections[i] = ButtonOf(records.hatDirections[i]);
  return settings;
}

void UseGamepadLayout(GamepadSettings& kept, Records& records, bool pad) {
  if (kept.padLayout == pad) return;
  kept = CurrentGamepadSettings(records, kept.joystick, kept);
  kept.padLayout = pad;
  ApplyFurther(kept, records);
  ApplyPlayingOptions(kept.options, records, pad);
  ApplyShiftLayer(LayerOf(kept), records);
}

std::vector<IniDocument::Write> GamepadKeys(const GamepadSettings& settings) {
  std::vector<IniDocument::Write> keys = EveryKey(
      settings, [](GamepadSettings& s, auto visit) { ForEachKey(s, 0, 0, visit); },
      [](const KeyRule&, int value) { return std::to_string(value); });
  for (IniDocument::Write& key : PlayingOptionKeys(settings.options))
    keys.push_back(std::move(key));
  for (IniDocument::Write& key : ShiftLayerKeys(settings.layer)) keys.push_back(std::move(key));
  return keys;
}

std::vector<IniDocument::Write> GamepadWrites(const GamepadSettings& read,
                                              const GamepadSettings& now) {
  std::vector<IniDocument::Write> changes;
  if (now.joystick != read.joystick) {
    changes.push_back({std::string(kJoystickSection), "GUID", now.joystick.guid});
    changes.push_back({std::string(kJoystickSection), "Name", now.joystick.name});
  }
  for (IniDocument::Write& write :
       ChangedKeys(read, now, [](GamepadSettings&s, auto visit) { ForEachKey(s, 0, 0, visit); }))
    changes.push_back(std::move(write));
  for (IniDocument::Write& write : PlayingOptionWrites(read.options, now.options))
    changes.push_back(std::move(write));
  for (IniDocument::Write& write : ShiftLayerWrites(read.layer, now.layer))
    changes.push_back(std::move(write));
  for (IniDocument::Write& write : ChoiceNameWrites(read.names, now.names))
    changes.push_back(std::move(write));
  return changes;
}

}  // namespace korvane
