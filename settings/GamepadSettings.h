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
#include "settings/PrivateProfile.h"

namespace korvane {

struct MainAxisSettings {
  int fineSteps = 0;  // 0 or 1
  int deadZone = 0;   // 0 to kMaxDeadZone
  bool operator==(const MainAxisSettings&) const = default;
};

struct FurtherAxisSettings {
  int controller = -1;  // the list entry, -1 for none
  int channel = 1;      // 1 to 16
  int reverse = 0;
  int stop = 0;  // the pause button is down
  int center = 5;
  int sensitivity = 10;
  int fineSteps = 0;
  int deadZone = 0;
  bool operator==(const FurtherAxisSettings&) const = default;
};

struct FurtherButtonSettings {
  int controller = -1;
  int channel = 1;
  bool operator==(const FurtherButtonSettings&) const = default;
};

struct GamepadSettings {
  JoystickChoice joystick;
  MainAxisSettings x, y;
  std::array<FurtherAxisSettings, kAxisCount - kMainInputs> axes;
  std::array<FurtherButtonSettings, kButtonCount - kMainInputs> buttons;
  std::array<FurtherButtonSettings, kHatDirectionCount> hatDirections;
  bool operator==(const GamepadSettings&) const = default;
};

// The settings as the file holds them, each limited to what its control can show; a
// definition the lists do not have reads as none.
GamepadSettings ReadGamepadSettings(const ProfileSnapshot& file,
                                    const DefinitionCounts& definitions);

// Puts them into the records (the further inputs' templates are copied at Start).
void ApplyGamepadSettings(const GamepadSettings& settings, Records& records);

// What the records and the choice hold now, to be saved.
GamepadSettings CurrentGamepadSettings(const Records& records, const JoystickChoice& joystick);

// The keys whose values differ between what was read and what is to be saved, in the
// file's order of sections, as writes for the save.
std::vector<IniDocument::Write> GamepadWrites(const GamepadSettings& read,
                                              const GamepadSettings& now);

}  // namespace korvane
