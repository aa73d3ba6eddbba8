// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/PadSensors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane::joystick {

namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

float Finite(float value) {
  return std::isfinite(value) ? value : 0.0f;
}

// -1..1 of the travel around its middle as a position 1..65535; NaN and beyond are held
// at the ends.
std::uint16_t FromMiddle(float fraction) {
  const float f = std::clamp(Finite(fraction), -1.0f, 1.0f);
  return static_cast<std::uint16_t>(32768 + std::lround(f * 32767.0f));
}

// Degrees forward and to the side: each the angle between the pad's level plane and the
// direction of gravity, so that each stays within ±90° whatever the other is.
void Angles(const float accel[3], float& forward, float& side) {
  const float x = Finite(accel[0]), y = Finite(accel[1]), z = Finite(accel[2]);
  forward = std::atan2(z, std::hypot(x, y)) * kDegreesPerRadian;
  side = std::atan2(-x, std::hypot(y, z)) * kDegreesPerRadian;
}

}  // namespace

PadTilt TiltOf(const float accel[3]) {
  float forward = 0, side = 0;
  Angles(accel, forward, side);
  return {static_cast<std::int16_t>(std::lround(forward * 10.0f)),
          static_cast<std::int16_t>(std::lround(side * 10.0f))};
}

TiltPositions TiltPositionsOf(const float accel[3], const PadTilt& centre) {
  float forward = 0, side = 0;
  Angles(accel, forward, side);
  return {FromMiddle((forward - static_cast<float>(centre.forward) / 10.0f) / 90.0f),
          FromMiddle((side - static_cast<float>(centre.side) / 10.0f) / 90.0f)};
}

std::uint16_t TurnRatePosition(const float gyro[3]) {
  // Around the upward axis, counter-clockwise seen from above: a turn to the left.
  return FromMiddle(-Finite(gyro[1]) * kDegreesPerRadian / kTurnRateFullScale);
}

std::uint16_t TouchPosition(float fraction) {
  const float f = std::clamp(Finite(fraction), 0.0f, 1.0f);
  return static_cast<std::uint16_t>(std::lround(f * 65535.0f));
}

}  // namespace korvane::joystick
