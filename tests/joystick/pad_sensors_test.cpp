// SPDX-License-Identifier: GPL-3.0-or-later
// A pad's motion and touch as positions: the tilt from the accelerometer's gravity around
// the centre, the turn rate from the gyroscope, the touchpad's fractions.
#include "joystick/PadSensors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane::joystick {
namespace {

constexpr float kG = 9.80665f;
constexpr float kPi = 3.14159265f;

// The gravity a pad measures when its far edge is `forward` degrees below its level
// plane and its right side `side` degrees below it.
struct Held {
  float forward, side;
};
void Gravity(Held held, float (&accel)[3]) {
  const float f = std::sin(held.forward * kPi / 180), s = std::sin(held.side * kPi / 180);
  accel[0] = -kG * s;
  accel[1] = kG * std::sqrt(std::max(1 - f * f - s * s, 0.0f));
  accel[2] = kG * f;
}

struct TiltCase {
  const char* what;
  Held held;
  PadTilt centre;
  int forward, side;  // the positions, within 2
};

const TiltCase kTilts[] = {
    {"level", {0, 0}, {}, 32768, 32768},
    {"forward by 45", {45, 0}, {}, 32768 + 16384, 32768},
    {"back by 45", {-45, 0}, {}, 32768 - 16384, 32768},
    {"to the right by 30", {0, 30}, {}, 32768, 32768 + 10922},
    {"to the left by 90: the end", {0, -90}, {}, 32768, 1},
    {"straight up: the end", {90, 0}, {}, 65535, 32768},
    {"held at the centre", {40, -20}, {400, -200}, 32768, 32768},
    {"10 past a centre of 40", {50, 0}, {400, 0}, 32768 + 3641, 32768},
    {"past 90 from the centre: held at the end", {-60, 0}, {600, 0}, 1, 32768},
};

TEST(PadTilt, IsTheAngleOfGravityAroundTheCentre) {
  for (const TiltCase& c : kTilts) {
    float accel[3];
    Gravity(c.held, accel);
    const TiltPositions p = TiltPositionsOf(accel, c.centre);
    EXPECT_NEAR(p.forward, c.forward, 2) << c.what;
    EXPECT_NEAR(p.side, c.side, 2) << c.what;
  }
}

TEST(PadTilt, IsTheSameWhateverTheStrengthOfTheShake) {
  float accel[3];
  Gravity({30, -15}, accel);
  const TiltPositions calm = TiltPositionsOf(accel, {});
  for (float& a : accel) a *= 2.5f;
  const TiltPositions shaken = TiltPositionsOf(accel, {});
  EXPECT_EQ(calm.forward, shaken.forward);
  EXPECT_EQ(calm.side, shaken.side);
}

TEST(PadTilt, InTenthsOfADegreeForTheCentre) {
  float accel[3];
  Gravity({25.5f, -60}, accel);
  const PadTilt tilt = TiltOf(accel);
  EXPECT_NEAR(tilt.forward, 255, 1);
  EXPECT_NEAR(tilt.side, -600, 1);
  // Whatever the centre taken, the pad held there plays the middle.
  const TiltPositions p = TiltPositionsOf(accel, tilt);
  EXPECT_NEAR(p.forward, 32768, 20);
  EXPECT_NEAR(p.side, 32768, 20);
}

TEST(PadTilt, NothingMeasuredOrNotANumberIsLevel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float cases[][3] = {{0, 0, 0}, {nan, nan, nan}, {nan, kG, 0}, {inf, -inf, nan}};
  for (const auto& accel : cases) {
    const TiltPositions p = TiltPositionsOf(accel, {});
    EXPECT_EQ(p.forward, 32768);
    EXPECT_EQ(p.side, 32768);
    EXPECT_EQ(TiltOf(accel), PadTilt{});
  }
}

TEST(PadTurnRate, IsTheTurnAroundTheUpwardAxisOverItsFullScale) {
  const float degree = kPi / 180;
  const struct {
    float yaw;  // rad/s, counter-clockwise seen from above
    int position;
  } cases[] = {{0, 32768},
               {-180 * degree, 32768 + 16384},  // to the right
               {90 * degree, 32768 - 8192},
               {-kTurnRateFullScale * degree, 65535},
               {-4 * kTurnRateFullScale * degree, 65535},
               {10 * kTurnRateFullScale * degree, 1}};
  for (const auto& c : cases) {
    const float gyro[3] = {1.5f, c.yaw, -2.0f};  // pitch and roll play no part
    EXPECT_NEAR(TurnRatePosition(gyro), c.position, 1) << c.yaw;
  }
}

TEST(PadTouch, FillsTheTravelAndStaysInIt) {
  const struct {
    float fraction;
    std::uint16_t position;
  } cases[] = {{0, 0},
               {1, 65535},
               {0.5f, 32768},
               {0.25f, 16384},
               {-0.1f, 0},
               {1.5f, 65535},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(TouchPosition(c.fraction), c.position) << c.fraction;
}

}  // namespace
}  // namespace korvane::joystick
