// SPDX-License-Identifier: GPL-3.0-or-later
// Joystick movements to controller values, and the axis half of the movement handler.
#pragma once

#include <cstdint>

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

// The value of one axis at `position` through the slot's template, range, centre and
// reversal: 0 to 2 x HalfSpan. The axis matters only for the clamp.
std::int32_t AxisValue(std::uint16_t position, const ControlSlot& slot, Axis axis);

// The movement handler's work for MM_JOY1MOVE: for each axis not stopped, horizontal
// first, its value is sent and shown unless it repeats the axis's last value.
// Does nothing while no output is open.
void JoyMove(Records& records, MultimediaServices& services, MidiOutHandle out,
             std::uint32_t lParam, StatusView& view);

}  // namespace korvane
