// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the whole gamepad beyond the 18 keys: the chosen joystick, fine steps
// and dead zone of the two main axes, and every further axis, button and hat direction.
// They live in keys and sections of their own that an older reader ignores. A file
// without them plays as before, and a close writes only the keys whose value the user
// changed, so a file opened and closed unchanged keeps every byte.
#pragma once

#include <array>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionReader.h"
#include "services/JoystickChoice.h"
#include "services/PadControls.h"
#include "settings/Choices.h"
#include "settings/PlayingOptionsSettings.h"
#include "settings/PrivateProfile.h"
#include "settings/ShiftLayerSettings.h"

namespace korvane {

struct MainAxisSettings {
  int fineSteps = 0;  // 0 or 1
  int deadZone = 0;   // 0 to kMaxDeadZone
  bool operator==(const MainAxisSettings&) const = default;
};

struct FurtherAxisSettings {
  DefinitionChoice definition = kNoDefinition;
  int channel = AxisDefaults().Channel + 1;  // 1 to 16
  int reverse = 0;
  int stop = 0;  // the pause button is down
  int center = AxisDefaults().Center;
  int sensitivity = AxisDefaults().Sensitivity;
  int fineSteps = 0;
  int deadZone = 0;
  bool operator==(const FurtherAxisSettings&) const = default;
};

struct FurtherButtonSettings {
  DefinitionChoice definition = kNoDefinition;
  int channel = AxisDefaults().Channel + 1;  // 1 to 16
  int rumble = 0;  // a pad's feedback on a press (kept in [Pad.*] sections only)
  int light = 0;
  bool operator==(const FurtherButtonSettings&) const = default;
};

struct GamepadSettings {
  JoystickChoice joystick;
  MainAxisSettings x, y;
  std::array<FurtherAxisSettings, kNumberedAxisCount - kMainInputs> axes;
  std::array<FurtherButtonSettings, kButtonCount - kMainInputs> buttons;
  std::array<FurtherButtonSettings, kHatDirectionCount> hatDirections;
  // A pad's named controls beyond the main window's (the right stick, the triggers, every
  // button from the west one on), kept by name in [Pad.<name>] sections: the same names on
  // every make, so a set-up moves between makes. A trigger has fine steps at first.
  std::array<FurtherAxisSettings, kPadAxes - kMainInputs> padAxes = PadAxisDefaults();
  std::array<FurtherButtonSettings, kPadButtons - kMainInputs> padButtons;
  // Every input's playing options and shift layer, in both set-ups (the main window's
  // inputs' too); the layer's padLayout follows this one's.
  PlayingOptions options;
  ShiftLayerSettings layer;
  // The tilt, in tenths of a degree, that plays the middle of the tilt axes ("HeldAngle"
  // in [Pad.TiltForward] and [Pad.TiltSide]): the pad held as it is played.
  int heldForward = 0, heldSide = 0;
  // What every choice plays, by its definition's key and name (settings/Choices.h): the
  // names as read, or as the close and a set keep them.
  ChoiceNames names;
  // Not a key: which of the two set-ups the records hold (the named one while the device
  // that plays is a pad).
  bool padLayout = false;
  bool operator==(const GamepadSettings&) const = default;

  static constexpr std::array<FurtherAxisSettings, kPadAxes - kMainInputs> PadAxisDefaults() {
    std::array<FurtherAxisSettings, kPadAxes - kMainInputs> axes{};
    for (unsigned a = kMainInputs; a < kPadAxes; ++a)
      axes[a - kMainInputs].fineSteps = PadAxisRestsAtZero(a) ? 1 : 0;
    return axes;
  }
};

// The settings as the file holds them, each limited to what its control can show; a
// definition the lists do not have reads as none. A key the file does not hold reads as
// `base` has it (the defaults, or what plays when a set names only some keys).
GamepadSettings ReadGamepadSettings(const ProfileSnapshot& file,
                                    const DefinitionCounts& definitions,
                                    const GamepadSettings& base = {});

// What a settings file made anew plays: its sticks in fine steps (every value from B to T),
// as the starter file's do and as a pad's triggers always have; a numbered joystick's axes
// are its sticks. A file that exists keeps what its keys say, and where they say nothing
// the steps it always had. The close writes the keys, so the next start reads them.
void UseNewFileDefaults(GamepadSettings& settings);

// Puts them into the records (the further inputs' templates are copied at Start): the
// numbered set-up, or the named one when `settings.padLayout`, each with its inputs'
// playing options and shift layer.
void ApplyGamepadSettings(const GamepadSettings& settings, Records& records);

// What the records and the choice hold now, to be saved. The records' further inputs go
// into the set-up `kept.padLayout` names; the other set-up is `kept`'s.
GamepadSettings CurrentGamepadSettings(const Records& records, const JoystickChoice& joystick,
                                       const GamepadSettings& kept = {});

// Makes the records hold the named set-up (`pad`) or the numbered one: what they hold of
// the other is kept in `kept` first. Nothing happens when they hold it already. Held
// presses stay held, to be released as they were pressed.
void UseGamepadLayout(GamepadSettings& kept, Records& records, bool pad);

// Every integer key of the gamepad's sections, the playing options' and the shift layer's
// (both set-ups), as the save would write it.
std::vector<IniDocument::Write> GamepadKeys(const GamepadSettings& settings);

// The keys whose values differ between what was read and what is to be saved, in the
// file's order of sections, as writes for the save.
std::vector<IniDocument::Write> GamepadWrites(const GamepadSettings& read,
                                              const GamepadSettings& now);

}  // namespace korvane
