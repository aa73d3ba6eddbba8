// SPDX-License-Identifier: GPL-3.0-or-later
// Pads that SDL knows, through the real services and SDL's virtual game controllers: the
// list gives their make and named controls, the capture tells them by name (axis i and
// button i as SDL's game controller API numbers them), the triggers rest at 0,
// --list-pads' listing names every device as it opens, and the user's mapping file is read
// only when it is a bounded regular file: whatever else stands in its place is refused at
// once, with its reason, and the pads play on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "joystick/JoystickCapture.h"
#include "joystick/PadListing.h"
#include "joystick/PadMappingsFile.h"
#include "joystick/SdlJoystick.h"
#include "support/TempDir.h"
#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using test::RunFor;
using test::RunUntil;

// Each pad with where SDL's mapping puts its left trigger (a raw axis) and its d-pad up.
struct PadCase {
  test::StickShape shape;
  PadMake make;
  // Raw axis index for setAxis(); what comes back is read at PadLeftTrigger, whichever raw axis
  // the pad uses.
  int leftTriggerAxis;
  bool dpadOnHat;  // else on raw button 11
};
// Each row runs every TEST_P below once.
const PadCase kPads[] = {{test::kXbox360Pad, PadMake::Xbox360, 2, true},
                         {test::kDualShock4Pad, PadMake::PS4, 4, false}};

class PadTest : public ::testing::TestWithParam<PadCase> {
 protected:
  // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
  // working SDL joysticks.
  void SetUp() override { ASSERT_TRUE(sdl.ok()); }
  // Moves the same named control by either raw path, so the tests expect PadDpadUp for both
  // shapes. Releasing on a hat centres all of hat 0, whatever direction it held.
  void pressDpadUp(test::VirtualStick& pad, bool down) {
    if (GetParam().dpadOnHat)
      pad.setHat(0, down ? SDL_HAT_UP : SDL_HAT_CENTERED);
    else
      pad.setButton(11, down);
  }
  test::SdlJoysticks sdl;
};

TEST_P(PadTest, TheListGivesItsMakeNamedControlsAndATriggerAtRestAtZero) {
  const auto services = CreateSystemServices();
  test::VirtualStick pad(GetParam().shape);
  ASSERT_TRUE(pad.attach());
  pad.setAxis(GetParam().leftTriggerAxis, 0);  // released
  ASSERT_EQ(services->joyGetNumDevs(), 1u);
  JoyCaps caps;
  ASSERT_EQ(services->joyGetDevCaps(0, caps), JOYERR_NOERROR);
  EXPECT_EQ(caps.padMake, GetParam().make);
  EXPECT_EQ(caps.wNumAxes, kPadAxes);
  EXPECT_EQ(caps.wNumButtons, kPadButtons);
  // The Xbox 360 shape has its d-pad on a raw hat, yet none is counted: its four directions are
  // among the buttons.
  EXPECT_EQ(caps.wNumHats, 0u);
  // One bit for each named control present: 0x3F is bits 0 to 5, the six axes, and 0x7FFF is bits
  // 0 to 14, the fifteen buttons.
  EXPECT_EQ(caps.padAxes, 0x3Fu);
  EXPECT_EQ(caps.padButtons, 0x7FFFu);  // face, Back/Guide/Start, clicks, shoulders, d-pad
  JoyInfoEx info;
  ASSERT_EQ(services->joyGetPosEx(0, info), JOYERR_NOERROR);
  EXPECT_EQ(info.axes[PadLeftTrigger], 0);
  // The stick was never moved and rests at mid-range, 32768, while a released trigger rests at the
  // bottom of the same 0 to 65535 range.
  EXPECT_EQ(info.axes[PadLeftX], 32768);

  pad.setAxis(GetParam().leftTriggerAxis, 65535);
  pad.setButton(0, true);
  pressDpadUp(pad, true);
  // Called for its effect, not its count: it reads the pad again, so that joyGetPosEx() tells the
  // new state.
  services->joyGetNumDevs();
  ASSERT_EQ(services->joyGetPosEx(0, info), JOYERR_NOERROR);
  EXPECT_EQ(info.axes[PadLeftTrigger], 65535);
  // Equality, not a mask test: with PadSouth 0 and PadDpadUp 11 the word is 0x801, and any other
  // bit set would fail.
  EXPECT_EQ(info.dwButtons, 1u << PadSouth | 1u << PadDpadUp);
}

TEST_P(PadTest, TheCaptureTellsNamedControlsAndTheTriggerFromRest) {
  joystick::JoystickCapture capture;
  test::RecordingWindow window;
  test::VirtualStick pad(GetParam().shape);
  ASSERT_TRUE(pad.attach());
  pad.setAxis(GetParam().leftTriggerAxis, 0);
  ASSERT_EQ(capture.setCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  capture.setThreshold(JOYSTICKID1, 100);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOY1MOVE) == 1; }));
  RunFor(30);
  auto told = [&](std::uint32_t kind, unsigned index) {
    std::vector<std::uint32_t> values;
    for (const auto& m : window.messages)
      if (m.message == MM_JOYINPUT && m.wParam == JoyInputParam(kind, index))
        values.push_back(m.lParam & 0xFFFF);
    return values;
  };
  EXPECT_EQ(told(JOYINPUT_AXIS, PadLeftTrigger), std::vector<std::uint32_t>{0});
  window.messages.clear();

  pad.setAxis(GetParam().leftTriggerAxis, 65535);
  ASSERT_TRUE(RunUntil([&] { return !told(JOYINPUT_AXIS, PadLeftTrigger).empty(); }));
  RunFor(30);
  pad.setAxis(GetParam().leftTriggerAxis, 0);
  RunFor(50);
  EXPECT_EQ(told(JOYINPUT_AXIS, PadLeftTrigger), (std::vector<std::uint32_t>{65535, 0}));

  window.messages.clear();
  pad.setButton(0, true);  // the south button: the main window's button 1
  pressDpadUp(pad, true);
  ASSERT_TRUE(RunUntil([&] { return window.count(MM_JOY1BUTTONDOWN) == 1; }));
  ASSERT_TRUE(RunUntil([&] { return !told(JOYINPUT_BUTTON, PadDpadUp).empty(); }));
  EXPECT_EQ(told(JOYINPUT_BUTTON, PadDpadUp), std::vector<std::uint32_t>{1});
  EXPECT_EQ(window.count(MM_JOYINPUT) - 1, 0) << "a pad tells no hats";
  capture.release(JOYSTICKID1);
}

// The lambda gives each case its name in the test's full name. GoogleTest wants these unique, so a
// further make in kPads needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Makes, PadTest, ::testing::ValuesIn(kPads), [](const auto& info) {
  return info.param.make == PadMake::Xbox360 ? "Xbox360" : "DualShock4";
});

// SDL's virtual pads carry no sensors, so the motion and touch events are pushed into
// SDL's queue on the joystick thread, where the capture reads them as it reads a real
// pad's: through the same translation, message maker and ring.
class PadMotionEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sdl.ok());
    ASSERT_TRUE(pad.attach());
    ASSERT_EQ(capture.setCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
    capture.setThreshold(JOYSTICKID1, 100);
    ASSERT_TRUE(RunUntil([&] { return !told(PadTouchPressure).empty(); }));
  }
  void TearDown() override { capture.release(JOYSTICKID1); }

  // Pushes the event that `fill` fills in, for the captured pad (or another one).
  void push(const std::function<void(SDL_Event&, SDL_JoystickID)>& fill, int offset = 0) {
    capture.call([&](bool) {
      SDL_Event event{};
      fill(event, SDL_JoystickGetDeviceInstanceID(0) + offset);
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    });
  }
  void accel(float x, float y, float z, int offset = 0) {
    push(
        [&](SDL_Event& e, SDL_JoystickID id) {
          e.type = SDL_CONTROLLERSENSORUPDATE;
          e.csensor.which = id;
          e.csensor.sensor = SDL_SENSOR_ACCEL;
          e.csensor.data[0] = x;
          e.csensor.data[1] = y;
          e.csensor.data[2] = z;
        },
        offset);
  }
  void touch(Uint32 type, int finger, float x, float y, float pressure) {
    push([&](SDL_Event& e, SDL_JoystickID id) {
      e.type = type;
      e.ctouchpad.which = id;
      e.ctouchpad.finger = finger;
      e.ctouchpad.x = x;
      e.ctouchpad.y = y;
      e.ctouchpad.pressure = pressure;
    });
  }
  std::vector<std::uint32_t> told(unsigned axis) const {
    std::vector<std::uint32_t> values;
    for (const auto& m : window.messages)
      if (m.message == MM_JOYINPUT && m.wParam == JoyInputParam(JOYINPUT_AXIS, axis))
        values.push_back(m.lParam & 0xFFFF);
    return values;
  }
  // Whether the axis's newest position comes within `tolerance` of `position`.
  bool tells(unsigned axis, int position, int tolerance = 0) {
    return RunUntil(
        [&] {
          const auto values = told(axis);
          return !values.empty() &&
                 std::abs(static_cast<int>(values.back()) - position) <= tolerance;
        },
        1000);
  }

  test::SdlJoysticks sdl;
  test::VirtualStick pad{test::kDualShock4Pad};
  joystick::JoystickCapture capture;
  test::RecordingWindow window;
};

TEST_F(PadMotionEvents, TheStartTellsTheMotionAndTouchAxesAtRest) {
  for (const unsigned axis : {PadTiltForward, PadTiltSide, PadTurnRate, PadTouchX, PadTouchY})
    EXPECT_EQ(told(axis), std::vector<std::uint32_t>{32768}) << axis;
  EXPECT_EQ(told(PadTouchPressure), std::vector<std::uint32_t>{0});
}

TEST_F(PadMotionEvents, TheTiltPlaysAroundTheCentreTakenAnyTime) {
  const float g = 9.80665f, half = g * 0.70710678f;
  accel(0, half, half);  // the far edge 45° down
  EXPECT_TRUE(tells(PadTiltForward, 32768 + 16384, 2));
  EXPECT_EQ(told(PadTiltSide), std::vector<std::uint32_t>{32768}) << "level to the side";

  capture.setTiltCentre(JOYSTICKID1, {450, 0});  // held as it is: now the middle
  accel(0, half, half + 0.01f);
  EXPECT_TRUE(tells(PadTiltForward, 32768, 20));

  accel(-half, half, 0);  // the right side 45° down, a quarter of the way back
  EXPECT_TRUE(tells(PadTiltSide, 32768 + 16384, 2));
  EXPECT_TRUE(tells(PadTiltForward, 32768 - 16384, 2));

  // Another pad's event, and a change within the threshold, tell nothing.
  window.messages.clear();
  accel(0, g, 0, 1);
  accel(-half, half, 0.02f);
  RunFor(40);
  EXPECT_TRUE(told(PadTiltForward).empty());
  EXPECT_TRUE(told(PadTiltSide).empty());
}

TEST_F(PadMotionEvents, TheTurnRateComesFromTheGyroscope) {
  push([](SDL_Event& e, SDL_JoystickID id) {
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.which = id;
    e.csensor.sensor = SDL_SENSOR_GYRO;
    e.csensor.data[1] = -3.14159265f;  // 180° a second to the right
  });
  EXPECT_TRUE(tells(PadTurnRate, 32768 + 16384, 2));
  EXPECT_EQ(told(PadTiltForward), std::vector<std::uint32_t>{32768}) << "the tilt stays";
}

TEST_F(PadMotionEvents, TheFirstFingerPlaysItsPlaceAndPressureThatRestsAtZero) {
  touch(SDL_CONTROLLERTOUCHPADDOWN, 0, 0.25f, 0.5f, 1.0f);
  EXPECT_TRUE(tells(PadTouchX, 16384));
  EXPECT_TRUE(tells(PadTouchPressure, 65535));
  touch(SDL_CONTROLLERTOUCHPADMOTION, 0, 0.75f, 1.0f, 0.5f);
  EXPECT_TRUE(tells(PadTouchX, 49151));
  EXPECT_TRUE(tells(PadTouchY, 65535));
  EXPECT_TRUE(tells(PadTouchPressure, 32768));
  touch(SDL_CONTROLLERTOUCHPADDOWN, 1, 0.0f, 0.0f, 1.0f);  // a second finger is passed over
  touch(SDL_CONTROLLERTOUCHPADUP, 0, 0.75f, 1.0f, 0.0f);
  EXPECT_TRUE(tells(PadTouchPressure, 0));
  EXPECT_EQ(told(PadTouchX).back(), 49151u) << "the place stays where the finger left it";
  EXPECT_EQ(told(PadTouchY).back(), 65535u);
}

// The listing, through a file as standard output would be.
std::string Listing(const std::string& mappings = {}) {
  std::FILE* out = std::tmpfile();
  // EXPECT, since GoogleTest's ASSERT macros work only in functions returning void.
  EXPECT_EQ(joystick::ListPads(out, mappings), 0);
  // Back to the start before reading; C also requires a repositioning or flush between writing and
  // reading the same stream.
  std::rewind(out);
  std::string text;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  // Closing also deletes the temporary file.
  std::fclose(out);
  return text;
}

TEST(ListPads, NamesEveryDeviceAsItOpens) {
  test::SdlJoysticks sdl;
  ASSERT_TRUE(sdl.ok());
  test::VirtualStick xbox(test::kXbox360Pad), ds4(test::kDualShock4Pad), numbered(test::kGamepad),
      nintendo(test::kSwitchProPad);
  // && attaches from left to right, and the listing's numbers 1 to 4 below follow that order.
  ASSERT_TRUE(xbox.attach() && ds4.attach() && numbered.attach() && nintendo.attach());
  const std::string text = Listing();
  const auto at = [&](const char* line) { return text.find(line); };
  EXPECT_NE(at("1. Xbox 360 Controller\n   GUID: "), std::string::npos) << text;
  // Starts after the GUID line, whose value is not checked.
  EXPECT_NE(at("   make: Xbox 360\n   opens as: pad (controls by name)\n"
               "   controls: Left stick X, Left stick Y, Right stick X, Right stick Y, "
               "Left trigger, Right trigger, A, B, X, Y, Back, Guide, Start, Left stick, "
               "Right stick, LB, RB, D-pad up, D-pad down, D-pad left, D-pad right\n"
               "   sensors: none\n   touchpads: 0\n   rumble: no (triggers: no)\n   LED: no\n"),
            std::string::npos)
      << text;
  EXPECT_NE(at("2. Wireless Controller\n"), std::string::npos) << text;
  EXPECT_NE(at("   make: PlayStation 4\n   opens as: pad (controls by name)\n"
               "   controls: Left stick X, Left stick Y, Right stick X, Right stick Y, L2, R2, "
               "Cross, Circle, Square, Triangle, Share, PS, Options, L3, R3, L1, R1, D-pad up"),
            std::string::npos)
      << text;
  EXPECT_NE(at("3. Korvane test gamepad\n"), std::string::npos) << text;
  // This shape has no mapping, so its controls are counted, not named, and its hat shows as a hat.
  EXPECT_NE(at("   make: Numbered joystick\n   opens as: numbered joystick\n"
               "   controls: 6 axes, 15 buttons, 1 hats\n"),
            std::string::npos)
      << text;
  // By places: the south button is the one labelled B.
  EXPECT_NE(at("4. Pro Controller\n"), std::string::npos) << text;
  EXPECT_NE(at("   make: Nintendo Switch Pro\n   opens as: pad (controls by name)\n"
               "   controls: Left stick X, Left stick Y, Right stick X, Right stick Y, ZL, ZR, "
               "B, A, Y, X, Minus, Home, Plus, Left stick, Right stick, L, R, D-pad up"),
            std::string::npos)
      << text;
}

TEST(ListPads, TheUsersMappingFileMakesAJoystickAPad) {
  test::SdlJoysticks sdl;
  ASSERT_TRUE(sdl.ok());
  test::VirtualStick stick(test::kGamepad);
  ASSERT_TRUE(stick.attach());
  // 32 hex digits and the final NUL.
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(0), guid, sizeof guid);
  test::TempDir dir;
  const auto file = dir / "gamecontrollerdb.txt";
  // One line in SDL's mapping format: GUID, name, then control:source pairs, where b0 is raw
  // button 0 and a2 raw axis 2. The GUID ties it to this stick.
  test::WriteFile(file, std::string(guid) +
                            ",Korvane test gamepad,a:b0,b:b1,leftx:a0,lefty:a1,"
                            "lefttrigger:a2,platform:Linux,\n");
  // First without the file, to show that the mapping alone makes the difference.
  EXPECT_NE(Listing().find("opens as: numbered joystick"), std::string::npos);
  const std::string text = Listing(file.string());
  // Only the five mapped controls are named, out of 6 axes and 15 buttons, and axes come before
  // buttons although the file starts with a and b.
  EXPECT_NE(text.find("opens as: pad (controls by name)\n"
                      "   controls: Left stick X, Left stick Y, Left trigger, A, B\n"),
            std::string::npos)
      << text;
}

// Having no device is no failure: Listing() still expects ListPads to return 0.
TEST(ListPads, WithNothingConnectedSaysSo) {
  EXPECT_EQ(Listing(), "No joystick or pad is connected.\n");
}

// ---- The user's mapping file ----------------------------------------------------------

namespace fs = std::filesystem;

// A mapping line for SDL's joystick GUID `guid` on `platform`.
std::string MappingLine(const std::string& guid, const char* platform = "Linux") {
  return guid +
         ",Korvane test gamepad,a:b0,b:b1,leftx:a0,lefty:a1,lefttrigger:a2,platform:" + platform +
         ",\n";
}

// `count` short mappings for this system, each for a pad of its own.
std::string DistinctMappings(int count) {
  std::string text;
  char line[80];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "03000000%08x0000beef00000000,Pad,a:b0,platform:Linux,\n",
                  static_cast<unsigned>(i));
    text += line;
  }
  return text;
}

std::string GuidOfFirstStick() {
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(0), guid, sizeof guid);
  return guid;
}

// Runs `work` on this thread, which owns the services, while a watchdog waits: work that
// hangs ends the test run with a message after a generous bound rather than at the test's
// time limit.
template <class Work>
auto Bounded(const char* what, Work work) {
  std::promise<void> ended;
  std::thread watchdog([what, done = ended.get_future()] {
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
    std::fprintf(stderr, "%s did not end within 10 s\n", what);
    std::abort();
  });
  struct End {
    std::promise<void>& ended;
    std::thread& watchdog;
    ~End() {
      ended.set_value();
      watchdog.join();
    }
  } end{ended, watchdog};
  return work();
}

TEST(PadMappingsFile, CountsTheLinesSdlTakesForThisSystem) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},
      {"x,Pad,a:b0,platform:Linux,\n", 1},
      {"x,Pad,a:b0,platform:linux,\r\ny,Pad,platform:LINUX,", 2},
      {"x,Pad,platform:Windows,\nx,Pad,platform:Linux\nx,Pad,a:b0,\n", 0},
      {"# a comment, platform:Linux,\n\n\nx,platform:Linux,,\n", 2},
      {"x,platform:Linuxes,\nx,platform:,\n", 0},
  };
  for (const auto& [text, count] : cases)
    EXPECT_EQ(joystick::CountPadMappings(text, "Linux"), count) << text;
}

TEST(PadMappingsFile, IsReadWholeUpToItsBound) {
  test::TempDir dir;
  const fs::path file = dir / "gamecontrollerdb.txt";
  EXPECT_EQ(joystick::ReadPadMappingsFile(file.string()).status,
            joystick::PadMappingsFile::Status::Missing);
  EXPECT_EQ(joystick::ReadPadMappingsFile((dir / "none" / "x").string()).status,
            joystick::PadMappingsFile::Status::Missing);
  const std::string text = DistinctMappings(300);
  test::WriteFile(file, text);
  joystick::PadMappingsFile read = joystick::ReadPadMappingsFile(file.string(), text.size());
  EXPECT_EQ(read.status, joystick::PadMappingsFile::Status::Read);
  EXPECT_EQ(read.text, text);
  read = joystick::ReadPadMappingsFile(file.string(), text.size() - 1);
  EXPECT_EQ(read.status, joystick::PadMappingsFile::Status::Refused);
  EXPECT_EQ(read.reason.rfind(file.string() + " is larger than", 0), 0u) << read.reason;
}

// What may stand beside the settings in the mapping file's place.
struct Hostile {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* says;  // the reason, after the file's path
};

const Hostile kHostile[] = {
    {"ManyPads", [](const fs::path& file) { test::WriteFile(file, DistinctMappings(40000)); },
     " holds 40000 mappings for Linux, more than the 2000 that are read."},
    {"HundredMegabytes",
     [](const fs::path& file) {
       test::WriteFile(file, MappingLine("030000005e0400008e02000010010000"));
       fs::resize_file(file, std::uintmax_t{100} << 20);
     },
     " is larger than the 4 MB a mapping file may have (104857600 bytes)."},
    {"Fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
     " is a FIFO, not a regular file."},
    {"Folder", [](const fs::path& file) { fs::create_directory(file); },
     " is a folder, not a regular file."},
    {"LinkToADevice", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
     " is a device, not a regular file."},
};

class HostileMappings : public ::testing::TestWithParam<Hostile> {
 protected:
  void SetUp() override { ASSERT_TRUE(sdl.ok()); }
  test::SdlJoysticks sdl;
  test::TempDir dir;
};

// The joystick list answers at once, the refusal says why, the pad plays and the services
// close: nothing waits on the file.
TEST_P(HostileMappings, AreRefusedAtOnceAndThePadPlays) {
  const fs::path file = dir / "gamecontrollerdb.txt";
  GetParam().make(file);
  test::VirtualStick pad(test::kXbox360Pad);
  ASSERT_TRUE(pad.attach());
  auto services = CreateSystemServices(dir / "korvane.ini");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(Bounded("the joystick list", [&] { return services->joyGetNumDevs(); }), 1u);
  std::printf(
      "the first look at the joysticks took %.1f ms\n",
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
  EXPECT_EQ(services->joyGetPadMappingsRefused(),
            "Pad mappings not read: " + file.string() + GetParam().says);

  JoyCaps caps;
  ASSERT_EQ(services->joyGetDevCaps(0, caps), JOYERR_NOERROR);
  EXPECT_EQ(caps.padMake, PadMake::Xbox360) << "SDL's own mappings still count";
  test::RecordingWindow window;
  ASSERT_EQ(services->joySetCapture(window, JOYSTICKID1, 10, true), JOYERR_NOERROR);
  pad.setButton(0, true);
  EXPECT_TRUE(RunUntil([&] { return window.count(MM_JOY1BUTTONDOWN) == 1; }));
  services->joyReleaseCapture(JOYSTICKID1);
  Bounded("the services' close", [&] { services.reset(); });
}

INSTANTIATE_TEST_SUITE_P(InPlace, HostileMappings, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// As many mappings as are read make the user's stick a pad; one more, and none is read.
TEST(PadMappings, AsManyAsAreReadMakeAStickAPadAndOneMoreNone) {
  test::SdlJoysticks sdl;
  ASSERT_TRUE(sdl.ok());
  test::VirtualStick stick(test::kGamepad);
  ASSERT_TRUE(stick.attach());
  const std::string own = MappingLine(GuidOfFirstStick());
  const std::string others = DistinctMappings(static_cast<int>(joystick::kMaxPadMappings) - 1) +
                             MappingLine("03000000aaaaaaaa0000beef00000000", "Windows");
  for (const bool oneMore : {true, false}) {
    SCOPED_TRACE(oneMore ? "one more" : "as many as are read");
    test::TempDir dir;
    test::WriteFile(
        dir / "gamecontrollerdb.txt",
        others + (oneMore ? MappingLine("03000000bbbbbbbb0000beef00000000") : "") + own);
    const auto services = CreateSystemServices(dir / "korvane.ini");
    JoyCaps caps;
    ASSERT_EQ(services->joyGetDevCaps(0, caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.padMake == PadMake::None, oneMore) << static_cast<int>(caps.padMake);
    EXPECT_EQ(services->joyGetPadMappingsRefused().empty(), !oneMore)
        << services->joyGetPadMappingsRefused();
  }
}

}  // namespace
}  // namespace korvane
