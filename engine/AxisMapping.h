// SPDX-License-Identifier: GPL-3.0-or-later
// Joystick movements to controller values, and the axis half of the movement handler.
#pragma once

#include <cstdint>

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

// The value of one axis at `position` through the slot's template, range, centre,
// reversal, fine steps and dead zone. Stepped (the default): 0 to 2 x HalfSpan, in
// tenths of the range. Fine steps: every value from Bottom to Top. The axis matters only
// for the stepped clamp.
std::int32_t AxisValue(std::uint16_t position, const ControlSlot& slot, Axis axis);

// The parts of AxisValue that the playing options (engine/PlayingOptions.h) put together
// otherwise. StickPosition: the position after the dead zone (measured from rest for an
// axis that rests at zero; exactly the middle within a centred one)
// and the reversal. MappedValue: the value at a position that already went through
// both: the curve, then the range and centre, stepped or fine.
std::uint16_t StickPosition(std::uint16_t position, const ControlSlot& slot);
// An axis that rests at zero (a pad's trigger): how far it is pressed beyond its dead
// zone, which is measured from rest, the rest of the travel stretched to end at 65535.
// Without reversal: its rest stays its rest.
std::uint16_t DepthFromRest(std::uint16_t position, const ControlSlot& slot);
std::int32_t MappedValue(std::uint16_t position, const ControlSlot& slot, Axis axis);

// Sends `v` through the slot's template unless it repeats `lastValue`; true when it went
// out, with its status text in `shown`.
bool SendAxisValue(MultimediaServices& services, MidiOutHandle out, std::int32_t v,
                   ControlSlot& slot, std::int32_t& lastValue, StatusText& shown, StatusView& view);

// What an axis's status text counts from: HalfSpan for the stepped curve, the middle of
// Bottom to Top for fine steps, the value at rest for an axis that rests at zero.
std::int32_t AxisMiddle(const ControlSlot& slot);

// The movement handler's work for MM_JOY1MOVE: for each axis not stopped, horizontal
// first, its value is sent and shown unless it repeats the axis's last value.
// Does nothing while no output is open.
void JoyMove(Records& records, MultimediaServices& services, MidiOutHandle out,
             std::uint32_t lParam, StatusView& view);

// The same for one further axis (numbered from 0: 2 is the third); the main window's two
// and numbers past the last are passed over. The movements WaitAxisMove kept are played
// first, after every position of the read is known.
void JoyAxisMove(Records& records, MultimediaServices& services, MidiOutHandle out, unsigned axis,
                 std::uint16_t position, StatusView& view);

// A further axis's movement that another of the same read follows (JOYINPUT_MORE): its
// position is kept, and it plays with the next JoyAxisMove, so a rule that reads two axes
// (a scale picked by the stick's direction) sees the read's movement as one.
void WaitAxisMove(Records& records, unsigned axis, std::uint16_t position);

}  // namespace korvane
