// SPDX-License-Identifier: GPL-3.0-or-later
// A pad's motion and touch as positions of its named axes (PadControls.h), apart from SDL:
// what its sensor and touchpad events carry in, positions 0 to 65535 out. The tilt is an
// angle from the gravity the accelerometer measures, ±90° around its centre over the
// travel; the turn rate is the gyroscope's speed around the pad's upward axis, ±360° a
// second over the travel; the touchpad's position and pressure fill the travel.
#pragma once

#include <cstdint>

#include "services/MultimediaServices.h"

namespace korvane::joystick {

// Full scale of the turn rate: a brisk turn of the wrists, in degrees a second.
constexpr float kTurnRateFullScale = 360.0f;

// The tilt of a pad whose accelerometer measures `accel` (SDL's axes: x to the right,
// y up, z towards the player; m/s², gravity included). A pad that measures nothing (in
// free fall, or not read yet) is level.
PadTilt TiltOf(const float accel[3]);

struct TiltPositions {
  std::uint16_t forward, side;
};
// The tilt axes' positions: 32768 where the pad is held as `centre`, 1 and 65535 at
// 90° from it, and no farther.
TiltPositions TiltPositionsOf(const float accel[3], const PadTilt& centre);

// The turn rate's position from the gyroscope's rad/s (SDL's axes, counter-clockwise
// positive): 32768 at rest, towards 65535 turning to the right.
std::uint16_t TurnRatePosition(const float gyro[3]);

// A touchpad's 0..1 (its position from the left or top edge, or its pressure) as a
// position.
std::uint16_t TouchPosition(float fraction);

}  // namespace korvane::joystick
