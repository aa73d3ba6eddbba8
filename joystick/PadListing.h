// SPDX-License-Identifier: GPL-3.0-or-later
// `korvane --list-pads`: every device SDL sees, as it would open (a pad by its named
// controls or a numbered joystick), with its sensors, touchpads, rumble and LED. Runs
// before any window, on the calling thread, and starts and stops SDL's joysticks itself.
#pragma once

#include <cstdio>
#include <string>

namespace korvane::joystick {

// Writes the listing to `out`; 0 when done, 1 when SDL could not start or `out` could
// not be written. `padMappings` as StartSdlJoysticks takes it.
int ListPads(std::FILE* out, const std::string& padMappings);

}  // namespace korvane::joystick
