// SPDX-License-Identifier: GPL-3.0-or-later
// A pad's motion and touch on the real path: a PlayStation 4 pad made through the
// kernel's uhid (tests/support/UhidPad.h), read by SDL's HIDAPI driver through hidraw, and
// the real services' list and capture. Runs in the ALSA tests' virtual machine (run-vm),
// since the build machines have no uhid; SDL's virtual pads carry no sensors.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/klog.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "support/UhidPad.h"
#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

constexpr float kGravity = 9.80665f;

// What the kernel says of HID devices and which exist, for a failure's message.
std::string KernelView() {
  std::string text = "HID devices:";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/bus/hid/devices", error)) {
    text += " " + entry.path().filename().string();
    const auto driver = entry.path() / "driver";
    if (std::filesystem::exists(driver, error))
      text += " (" + std::filesystem::read_symlink(driver, error).filename().string() + ")";
  }
  text += "\nkernel log:\n";
  std::string log(1 << 16, '\0');
  const int n = klogctl(3, log.data(), static_cast<int>(log.size()));  // read all
  log.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? end : end - at);
    if (line.find("hid") != std::string::npos || line.find("HID") != std::string::npos ||
        line.find("input") != std::string::npos)
      text += line + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return text;
}

// The newest position told of a pad's axis, if any.
std::optional<std::uint32_t> Told(const test::RecordingWindow& window, unsigned axis) {
  std::optional<std::uint32_t> told;
  for (const auto& m : window.messages)
    if (m.message == MM_JOYINPUT && m.wParam == JoyInputParam(JOYINPUT_AXIS, axis))
      told = m.lParam & 0xFFFF;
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
        << "no hidraw node for the pad\n"
        << KernelView() << pad.log();
    services = CreateSystemServices();
    ASSERT_TRUE(test::RunUntil([&] { return services->joyGetNumDevs() > 0; }, 5000))
        << "SDL sees no joystick; the pad was asked:\n"
        << pad.log() << KernelView();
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

// korvane --list-pads prints the pad's motion and touch among its controls.
TEST(PadMotionListing, NamesTheMotionAndTouchAxesAndTheSensors) {
  test::UhidPad pad;
  std::string error;
  ASSERT_TRUE(pad.create(error)) << error;
  ASSERT_TRUE(test::RunUntil([] { return ::access("/dev/hidraw0", R_OK) == 0; }, 3000))
      << KernelView();
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(::fileno(out), STDOUT_FILENO);
  const int status = ListPads("/tmp/korvane.ini");
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::rewind(out);
  std::string text;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  std::fclose(out);
  EXPECT_EQ(status, 0);
  EXPECT_NE(text.find("   make: PlayStation 4\n"), std::string::npos) << text;
  EXPECT_NE(text.find(", L2, R2, Tilt forward, Tilt sideways, Turn rate, Touch X, Touch Y, "
                      "Touch pressure, Cross, "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   sensors: accelerometer, gyroscope\n   touchpads: 1\n"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
