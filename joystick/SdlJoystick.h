// SPDX-License-Identifier: GPL-3.0-or-later
// SDL's joystick part, set up the way this program reads sticks: on the capture's own
// thread, through SDL's joystick events, whatever window has the focus. Counted: each
// start needs a stop.
#pragma once

#include "services/JoystickChoice.h"

struct _SDL_Joystick;

namespace korvane::joystick {

bool StartSdlJoysticks();
void StopSdlJoysticks();

// A stick's name and GUID as its capabilities give them (JoyCaps' fields), from the open
// stick or, before it is opened, from its number in SDL's list.
void FillIdentity(_SDL_Joystick* stick, JoyCaps& caps);
JoystickChoice IdentityAt(int deviceIndex);

}  // namespace korvane::joystick
