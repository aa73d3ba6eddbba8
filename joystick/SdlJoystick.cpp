// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/SdlJoystick.h"

#include <SDL.h>

namespace korvane::joystick {

bool StartSdlJoysticks() {
  // SDL would otherwise take over SIGINT, and read the stick only while a window of its
  // own has the focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  // Nothing drains SDL's event queue: the sticks are read directly.
  SDL_JoystickEventState(SDL_IGNORE);
  return true;
}

void StopSdlJoysticks() {
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace korvane::joystick
