// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/SdlJoystick.h"

#include <SDL.h>

#include <cstdio>

namespace korvane::joystick {

bool StartSdlJoysticks() {
  // SDL would otherwise take over SIGINT, and read the stick only while a window of its
  // own has the focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  // Every press and release as an event, in order: a tap between two looks is not lost.
  // The joystick thread drains the queue after each update.
  SDL_JoystickEventState(SDL_ENABLE);
  return true;
}

void StopSdlJoysticks() {
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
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

}  // namespace korvane::joystick
