// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepad's own keys: read into the records, and written back only where changed.
#include <gtest/gtest.h>

#include "settings/GamepadSettings.h"
#include "settings/Settings.h"
#include "support/OpenAndClose.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::k18Keys;
using test::kDefinitions;
using test::OpenAndClose;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(GamepadSettings, AFileWithoutTheNewKeysPlaysAsBeforeAndGetsNone) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", k18Keys);
  PrivateProfile file(dir / "korvane.ini");
  const GamepadSettings read = ReadGamepadSettings(ProfileSnapshot(file.path()), kDefinitions);
  EXPECT_EQ(read, GamepadSettings{});
  Records records;
  ApplyGamepadSettings(read, records);
  const Records fresh;
  EXPECT_FALSE(records.xSlot.FineSteps || records.ySlot.FineSteps);
  EXPECT_EQ(records.xSlot.DeadZone + records.ySlot.DeadZone, 0);
  for (unsigned a = 2; a < kAxisCount; ++a) {
    const FurtherInput& input = *records.further(InputKind::Axis, a);
    EXPECT_EQ(input.Definition, -1);
    EXPECT_EQ(input.Slot.Center, 5);
    EXPECT_EQ(input.Slot.Sensitivity, 10);
  }
  EXPECT_EQ(CurrentGamepadSettings(records, {}), CurrentGamepadSettings(fresh, {}));
  EXPECT_EQ(OpenAndClose(dir / "korvane.ini"), k18Keys);
}

// Every new key, written by hand: odd spacing, leading zeros, comments, values out of
// bounds, keys in another case.
const std::string kAllKeys =
    "; my gamepad\r\n[Joystick]\r\nGUID = 030000005e0400008e02000014010000\r\n"
    "Name=Xbox 360 Controller  \r\n" +
    k18Keys.substr(0, k18Keys.find("[VerticalAxis]")) + "FineSteps=01\r\nDeadZone= 900\r\n" +
    k18Keys.substr(k18Keys.find("[VerticalAxis]")) +
    "[Axis3]\r\nControllerID=3\r\nChannel=99\r\nReverse=1\r\nStop=1\r\nCenterPosition=12\r\n"
    "SensitivityPosition=4\r\nFineSteps=1\r\nDeadZone=-5\r\n"
    "[axis8]\r\ncontrollerid=7\r\nchannel=0\r\nfinesteps=2\r\ndeadzone=70000\r\n"
    "[Button3]\r\nControllerID=2\r\nChannel=10\r\n"
    "[Button32]\r\nControllerID=0\r\nChannel=16\r\n"
    "[Hat1]\r\nUpControllerID=1\r\nUpChannel=3\r\nLeftControllerID=-1\r\nLeftChannel=4\r\n"
    "[Hat4]\r\nDownControllerID=2\r\n";

TEST(GamepadSettings, EveryNewKeyIsReadWithinItsControlsBounds) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kAllKeys);
  const GamepadSettings s = ReadGamepadSettings(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(s.joystick,
            (JoystickChoice{"030000005e0400008e02000014010000", "Xbox 360 Controller"}));
  EXPECT_EQ(s.x.fineSteps, 1);
  EXPECT_EQ(s.x.deadZone, 900);
  EXPECT_EQ(s.y, MainAxisSettings{});
  const FurtherAxisSettings axis3{3, 16, 1, 1, 10, 4, 1, 0};
  EXPECT_EQ(s.axes[0], axis3);
  const FurtherAxisSettings axis8{-1, 1, 0, 0, 5, 10, 1, kMaxDeadZone};  // 7: past the list
  EXPECT_EQ(s.axes[5], axis8);
  EXPECT_EQ(s.buttons[0], (FurtherButtonSettings{2, 10}));
  EXPECT_EQ(s.buttons[29], (FurtherButtonSettings{0, 16}));
  EXPECT_EQ(s.hatDirections[0], (FurtherButtonSettings{1, 3}));
  EXPECT_EQ(s.hatDirections[3], (FurtherButtonSettings{-1, 4}));
  EXPECT_EQ(s.hatDirections[14], (FurtherButtonSettings{2, 1}));

  Records records;
  ApplyGamepadSettings(s, records);
  const FurtherInput& a3 = records.furtherAxes[0];
  EXPECT_EQ(a3.Definition, 3);
  EXPECT_EQ(a3.Slot.Channel, 15);
  EXPECT_TRUE(a3.Slot.Reverse && a3.PauseDown && a3.Slot.FineSteps);
  EXPECT_EQ(a3.Slot.Center, 10);
  EXPECT_EQ(records.xSlot.DeadZone, 900);
  EXPECT_EQ(records.hatDirections[14].Definition, 2);
}

TEST(GamepadSettings, AHandWrittenFileWithEveryKeyClosesByteForByte) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kAllKeys);
  EXPECT_EQ(OpenAndClose(dir / "korvane.ini"), kAllKeys);
}

TEST(GamepadSettings, AChangeWritesItsKeyAndNothingElse) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", k18Keys);
  const std::string closed =
      OpenAndClose(dir / "korvane.ini", false, [](Records& records, JoystickChoice& joystick) {
        records.ySlot.FineSteps = true;
        records.further(InputKind::Button, 6)->Definition = 1;
        records.further(InputKind::HatDirection, 1)->Slot.Channel = 8;
        joystick = {"03000000b2", "Pad B"};
      });
  EXPECT_EQ(closed, k18Keys.substr(0, k18Keys.find("[Button1]")) + "FineSteps=1\r\n" +
                        k18Keys.substr(k18Keys.find("[Button1]")) +
                        "\r\n[Joystick]\r\nGUID=03000000b2\r\nName=Pad B\r\n"
                        "\r\n[Button7]\r\nControllerID=1\r\n"
                        "\r\n[Hat1]\r\nRightChannel=9\r\n");
  // Read again, it gives what was set.
  const GamepadSettings again =
      ReadGamepadSettings(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(again.y.fineSteps, 1);
  EXPECT_EQ(again.buttons[4].definition, 1);
  EXPECT_EQ(again.hatDirections[1].channel, 9);
  EXPECT_EQ(again.joystick.name, "Pad B");
}

}  // namespace
}  // namespace korvane
