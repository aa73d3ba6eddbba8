// SPDX-License-Identifier: GPL-3.0-or-later
// A pad's motion and touch on the real path: a PlayStation 4 pad made through the
// kernel's uhid (tests/support/UhidPad.h), read by SDL's HIDAPI driver through hidraw, and
// the real services' list and capture. Runs in the ALSA tests' virtual machine (run-vm),
// since the build machines have no uhid; SDL's virtual pads carry no sensors.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <optional>

#include "support/UhidPad.h"
#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

constexpr float kGravity = 9.80665f;

// The newest position told of a pad's axis, if any.
std::optional<std::uint32_t> Told(const test::RecordingWindow& window, unsigned axis) {
  std::optional<std::uint32_t> told;
  for (const auto& m : window.messages)
    if (m.message == MM_JOYINPUT && m.wParam == JoyInputParam(JOYINPUT_AXIS, axis)) told = m.lParam;
  return told;
}

// Waits until the axis was told within `tolerance` of `position`.
bool Reaches(const test::RecordingWindow& window, unsigned axis, int position, int tolerance) {
  return test::RunUntil(
      [&] {
        const auto told = Told(window, axis);
        return told && std::abs(static_cast<int>(*told) - position) <= tolerance;
      },
      5000);
}

// The pad tilted forward (its far edge down) by `degrees`.
test::UhidPad::State TiltedForward(float degrees) {
  test::UhidPad::State s;
  const float r = degrees * 3.14159265f / 180.0f;
  s.accel[1] = kGravity * std::cos(r);
  s.accel[2] = kGravity * std::sin(r);
  return s;
}

class PadMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(pad.create(error)) << error;
    // SDL finds the pad when its joysticks start: after the kernel made its hidraw node.
    ASSERT_TRUE(test::RunUntil([] { return ::access("/dev/hidraw0", R_OK) == 0; }, 3000))
        << "no hidraw node for the pad";
    services = CreateSystemServices();
    ASSERT_TRUE(test::RunUntil([&] { return services->joyGetNumDevs() > 0; }, 5000))
        << "SDL sees no joystick; the pad was asked:\n"
        << pad.log();
  }

  test::UhidPad pad;
  std::unique_ptr<MultimediaServices> services;
  test::RecordingWindow window;
};

TEST_F(PadMotionTest, TheListNamesItsMotionAndTouchAxes) {
  JoyCaps caps;
  ASSERT_EQ(services->joyGetDevCaps(0, caps), JOYERR_NOERROR);
  EXPECT_EQ(caps.padMake, PadMake::PS4) << pad.log();
  for (const unsigned axis :
       {PadTiltForward, PadTiltSide, PadTurnRate, PadTouchX, PadTouchY, PadTouchPressure})
    EXPECT_TRUE(caps.padAxes >> axis & 1u) << PadAxisName(caps.padMake, axis) << "\n" << pad.log();
}

TEST_F(PadMotionTest, TheCapturePlaysTiltAroundItsCentreTurnRateAndTouch) {
  pad.set(TiltedForward(30));
  ASSERT_EQ(services->joySetCapture(window, 0, 10, true), JOYERR_NOERROR);
  services->joySetThreshold(0, 100);
  // 30° of the 90° on each side of the middle.
  EXPECT_TRUE(Reaches(window, PadTiltForward, 32768 + 32767 / 3, 400)) << pad.log();
  EXPECT_TRUE(Reaches(window, PadTiltSide, 32768, 400));

  // Set the centre: the pad held as it is now plays the middle.
  JoyInfoEx info;
  ASSERT_EQ(services->joyGetPosEx(0, info), JOYERR_NOERROR);
  EXPECT_NEAR(info.tilt.forward, 300, 5);
  services->joySetTiltCentre(0, info.tilt);
  pad.set(TiltedForward(31));  // a little further, so that it is told again
  EXPECT_TRUE(Reaches(window, PadTiltForward, 32768 + 32767 / 90, 400));

  test::UhidPad::State turning = TiltedForward(31);
  turning.gyro[1] = -3.14159265f;  // 180° a second to the right
  pad.set(turning);
  EXPECT_TRUE(Reaches(window, PadTurnRate, 32768 + 32767 / 2, 400));

  test::UhidPad::State touching = turning;
  touching.gyro[1] = 0;
  touching.touching = true;
  touching.touchX = 0.25f;
  touching.touchY = 0.75f;
  pad.set(touching);
  EXPECT_TRUE(Reaches(window, PadTouchX, 65535 / 4, 200));
  EXPECT_TRUE(Reaches(window, PadTouchY, 65535 * 3 / 4, 200));
  EXPECT_TRUE(Reaches(window, PadTouchPressure, 65535, 200));
  touching.touching = false;
  pad.set(touching);
  EXPECT_TRUE(Reaches(window, PadTouchPressure, 0, 0));
  services->joyReleaseCapture(0);
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
