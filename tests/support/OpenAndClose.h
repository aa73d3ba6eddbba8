// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file opened and closed as the engine's host does it (host/EngineHost's load
// and save, without the definitions' lists and the output): the 18 keys, the gamepad's
// keys with the playing options, and the shift layer's, read into the records; the
// set-up of the device's kind taken; then one save of the 18 keys and of the others that
// changed. For the settings' tests, which link no host.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "settings/GamepadSettings.h"
#include "settings/Settings.h"
#include "settings/ShiftLayerSettings.h"
#include "support/TempDir.h"

namespace korvane::test {

// The lists the test files stand for: four axis definitions and three button ones.
constexpr DefinitionCounts kDefinitions{4, 3};

// An old file: the 18 keys and nothing else.
inline const std::string k18Keys =
    "[Settings]\r\nResolution=600\r\nPeriod=10\r\n"
    "[HorisontalAxis]\r\nxChannel=1\r\nxReverse=0\r\nxStop=0\r\nxCenterPosition=5\r\n"
    "xSensitivityPosition=10\r\nxControllerID=0\r\n"
    "[VerticalAxis]\r\nyChannel=2\r\nyReverse=1\r\nyStop=0\r\nyCenterPosition=5\r\n"
    "ySensitivityPosition=10\r\nyControllerID=1\r\n"
    "[Button1]\r\nb1ControllerID=0\r\nb1Channel=1\r\n"
    "[Button2]\r\nb2ControllerID=1\r\nb2Channel=1\r\n";

// Opens the file with the records holding the named set-up when `pad` (else the numbered
// one), lets `change(records, joystick)` act on them and on the pad chosen, and closes
// it. Returns the file as the close left it.
template <class Change>
std::string OpenAndClose(const std::filesystem::path& path, bool pad, Change change) {
  PrivateProfile file(path);
  const ProfileSnapshot snapshot(path);
  Records records;
  const LoadedSettings shown = LoadSettings(snapshot, kDefinitions, records);
  const GamepadSettings gamepadRead = ReadGamepadSettings(snapshot, kDefinitions);
  ApplyGamepadSettings(gamepadRead, records);
  GamepadSettings gamepadKept = gamepadRead;
  UseGamepadLayout(gamepadKept, records, pad);
  JoystickChoice joystick = gamepadRead.joystick;
  change(records, joystick);
  const std::vector<IniDocument::Write> more =
      GamepadWrites(gamepadRead, CurrentGamepadSettings(records, joystick, gamepadKept));
  const SaveResult saved =
      SaveSettings(file, records,
                   {shown.x.pauseDown, shown.y.pauseDown, shown.x.definition, shown.y.definition,
                    shown.b1.definition, shown.b2.definition},
                   more);
  EXPECT_TRUE(saved.saved) << saved.message;
  return ReadFile(path);
}

// Opened and closed unchanged.
inline std::string OpenAndClose(const std::filesystem::path& path, bool pad = false) {
  return OpenAndClose(path, pad, [](Records&, JoystickChoice&) {});
}

}  // namespace korvane::test
