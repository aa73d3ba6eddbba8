// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of a joystick's inputs, one name for the capture that reads them and the
// engine that plays them.
#pragma once

#include <cstdint>

namespace korvane {

// Axes and buttons are numbered from 0 as the joystick numbers them (axis 2 is the third).
enum class InputKind : std::uint8_t { Axis, Button, HatDirection };

}  // namespace korvane
