// SPDX-License-Identifier: GPL-3.0-or-later
// SDL's joystick part, set up the way this program reads sticks: on the capture's own
// thread, through SDL's joystick events, whatever window has the focus. Counted: each
// start needs a stop.
#pragma once

namespace korvane::joystick {

bool StartSdlJoysticks();
void StopSdlJoysticks();

}  // namespace korvane::joystick
