// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/SdlJoystick.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "joystick/JoystickLog.h"
#include "joystick/PadMappingsFile.h"
#include "joystick/PadSensors.h"
#include "services/SameName.h"

namespace korvane::joystick {

std::size_t CountPadMappings(std::string_view text, std::string_view platform) {
  constexpr std::string_view kField = "platform:";
  // SDL copies the field into 64 bytes with its terminator and compares the whole copy.
  constexpr std::size_t kLongestPlatform = 62;
  std::size_t count = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t field = line.find(kField);
    if (field == std::string_view::npos) continue;
    const std::string_view rest = line.substr(field + kField.size());
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos || comma > kLongestPlatform) continue;
    const std::string_view named = rest.substr(0, comma);
    if (SameName(named, platform)) ++count;
  }
  return count;
}

namespace {

// The user's mappings, when they may be read; why not, in words, when they may not.
std::string AddPadMappings(const std::string& path) {
  const PadMappingsFile file = ReadPadMappingsFile(path);
  if (file.status == PadMappingsFile::Status::Missing) return {};
  if (file.status == PadMappingsFile::Status::Refused) return file.reason;
  if (file.text.empty()) return {};
  const std::size_t count = CountPadMappings(file.text, SDL_GetPlatform());
  if (count > kMaxPadMappings)
    return path + " holds " + std::to_string(count) + " mappings for " + SDL_GetPlatform() +
           ", more than the " + std::to_string(kMaxPadMappings) + " that are read";
  const int added = SDL_GameControllerAddMappingsFromRW(
      SDL_RWFromConstMem(file.text.data(), static_cast<int>(file.text.size())), 1);
  if (added < 0) return path + " was refused by SDL: " + SDL_GetError();
  qCInfo(joystickLog, "pad mappings: %d from %s", added, path.c_str());
  return {};
}

}  // namespace

bool StartSdlJoysticks(const std::string& padMappings, std::string* refused) {
  // SDL would otherwise take over SIGINT, and read the stick only while a window of its
  // own has the focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Buttons by their place on the pad, not their label: the south button is button 0 on
  // every make, so a set-up made on one pad plays the same places on another.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
  std::string why = padMappings.empty() ? std::string() : AddPadMappings(padMappings);
  if (!why.empty()) {
    why = "Pad mappings not read: " + why + ".";
    qCWarning(joystickLog, "%s", why.c_str());
  }
  if (refused) *refused = std::move(why);
  // Every press and release as an event, in order: a tap between two looks is not lost.
  // The joystick thread drains the queue after each update.
  SDL_JoystickEventState(SDL_ENABLE);
  SDL_GameControllerEventState(SDL_ENABLE);
  return true;
}

void StopSdlJoysticks() {
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

namespace {

void Fill(const char* name, SDL_JoystickGUID guid, JoyCaps& caps) {
  std::snprintf(caps.szPname, sizeof caps.szPname, "%s", name ? name : "Joystick");
  SDL_JoystickGetGUIDString(guid, caps.szGuid, sizeof caps.szGuid);
}

}  // namespace

void FillIdentity(SDL_Joystick* stick, JoyCaps& caps) {
  Fill(SDL_JoystickName(stick), SDL_JoystickGetGUID(stick), caps);
}

JoystickChoice IdentityAt(int deviceIndex) {
  JoyCaps caps;
  Fill(SDL_JoystickNameForIndex(deviceIndex), SDL_JoystickGetDeviceGUID(deviceIndex), caps);
  return ChoiceOf(caps);
}

void FillPadCaps(SDL_GameController* pad, JoyCaps& caps) {
  const int type = SDL_GameControllerGetType(pad);
  caps.padMake = type >= 0 && type <= static_cast<int>(PadMake::JoyConPair)
                     ? static_cast<PadMake>(type)
                     : PadMake::Unknown;
  caps.wNumAxes = kPadAxes;
  caps.wNumButtons = kPadButtons;
  caps.wNumHats = 0;
  caps.padAxes = 0;
  caps.padButtons = 0;
  for (unsigned a = 0; a < kPadStickAxes; ++a)
    if (SDL_GameControllerHasAxis(pad, static_cast<SDL_GameControllerAxis>(a)))
      caps.padAxes |= static_cast<std::uint16_t>(1u << a);
  if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
    caps.padAxes |= 1u << PadTiltForward | 1u << PadTiltSide;
  if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_GYRO)) caps.padAxes |= 1u << PadTurnRate;
  if (SDL_GameControllerGetNumTouchpads(pad) > 0)
    caps.padAxes |= 1u << PadTouchX | 1u << PadTouchY | 1u << PadTouchPressure;
  for (unsigned b = 0; b < kPadButtons; ++b)
    if (SDL_GameControllerHasButton(pad, static_cast<SDL_GameControllerButton>(b)))
      caps.padButtons |= 1u << b;
}

void EnableMotion(SDL_GameController* pad) {
  for (const SDL_SensorType type : {SDL_SENSOR_ACCEL, SDL_SENSOR_GYRO}) {
    if (SDL_GameControllerHasSensor(pad, type) &&
        SDL_GameControllerSetSensorEnabled(pad, type, SDL_TRUE) != 0)
      qCWarning(joystickLog, "pad sensor %d not turned on: %s", static_cast<int>(type),
                SDL_GetError());
  }
}

namespace {

bool SensorNow(SDL_GameController* pad, SDL_SensorType type, float (&data)[3]) {
  return SDL_GameControllerIsSensorEnabled(pad, type) &&
         SDL_GameControllerGetSensorData(pad, type, data, 3) == 0;
}

}  // namespace

void PadExtraPositions(SDL_GameController* pad, const PadTilt& centre,
                       std::uint16_t (&positions)[kPadAxes]) {
  for (unsigned a = kPadStickAxes; a < kPadAxes; ++a)
    positions[a] = PadAxisRestsAtZero(a) ? 0 : 32768;
  float data[3] = {};
  if (SensorNow(pad, SDL_SENSOR_ACCEL, data)) {
    const TiltPositions tilt = TiltPositionsOf(data, centre);
    positions[PadTiltForward] = tilt.forward;
    positions[PadTiltSide] = tilt.side;
  }
  if (SensorNow(pad, SDL_SENSOR_GYRO, data)) positions[PadTurnRate] = TurnRatePosition(data);
  Uint8 down = 0;
  float x = 0, y = 0, pressure = 0;
  if (SDL_GameControllerGetNumTouchpads(pad) > 0 &&
      SDL_GameControllerGetTouchpadFinger(pad, 0, 0, &down, &x, &y, &pressure) == 0 && down) {
    positions[PadTouchX] = TouchPosition(x);
    positions[PadTouchY] = TouchPosition(y);
    positions[PadTouchPressure] = TouchPosition(pressure);
  }
}

PadTilt PadTiltNow(SDL_GameController* pad) {
  float data[3] = {};
  return SensorNow(pad, SDL_SENSOR_ACCEL, data) ? TiltOf(data) : PadTilt{};
}

std::uint16_t PadPosition(unsigned axis, int value) {
  if (!PadAxisRestsAtZero(axis)) return static_cast<std::uint16_t>(value + 32768);
  const auto pressed = static_cast<std::uint32_t>(std::clamp(value, 0, 32767));
  return static_cast<std::uint16_t>(pressed * 65535 / 32767);
}

}  // namespace korvane::joystick
