// SPDX-License-Identifier: GPL-3.0-or-later
// SDL's joystick part, set up the way this program reads sticks: directly, from the
// user-interface thread, whatever window has the focus. Counted: each start needs a stop.
#pragma once

namespace korvane::joystick {

bool StartSdlJoysticks();
void StopSdlJoysticks();

}  // namespace korvane::joystick
