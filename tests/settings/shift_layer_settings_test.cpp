// SPDX-License-Identifier: GPL-3.0-or-later
// The shift layer's keys in the inputs' sections: read within bounds, into the set-up that
// plays, and written back only where they changed.
#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "settings/ShiftLayerSettings.h"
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

// Written by hand among the 18 keys: another case, spaces, values out of bounds, a
// definition past the list's end, both set-ups.
const std::string kHandWritten =
    "[Settings]\r\nResolution=600\r\nPeriod=10\r\n"
    "[HorisontalAxis]\r\nxChannel=1\r\nxReverse=0\r\nxStop=0\r\nShiftControllerID = 2\r\n"
    "xCenterPosition=5\r\nxSensitivityPosition=10\r\nxControllerID=0\r\nShiftChannel=20\r\n"
    "[VerticalAxis]\r\nyChannel=2\r\nyReverse=1\r\nyStop=0\r\nyCenterPosition=5\r\n"
    "ySensitivityPosition=10\r\nyControllerID=1\r\nshiftchannel=-3\r\n"
    "[Button1]\r\nb1ControllerID=1\r\nShift=1\r\nb1Channel=1\r\n"
    "[Button2]\r\nb2ControllerID=1\r\nb2Channel=1\r\nShiftControllerID=2\r\nShift=5\r\n"
    "[Axis4]\r\nShiftControllerID=4\r\nShiftChannel=7\r\nShift=1\r\n"
    "[Button12]\r\nShiftChannel=3\r\n"
    "[Hat2]\r\nLeftShiftControllerID=1\r\nLeftShift=1\r\nUpShiftChannel=16\r\n"
    "[Pad.RightY]\r\nShiftControllerID=5\r\n"
    "[Pad.West]\r\nShift=1\r\nShiftChannel=9\r\n";

TEST(ShiftLayerSettings, AFileWithoutThemPlaysAsBeforeAndClosesUnchanged) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", k18Keys);
  const ShiftLayerSettings read =
      ReadShiftLayer(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(read, ShiftLayerSettings{});
  Records records;
  ApplyShiftLayer(read, records);
  EXPECT_EQ(CurrentShiftLayer(records, {}), CurrentShiftLayer(Records{}, {}));
  EXPECT_EQ(records.xSlot.ShiftDefinition, -1);
  EXPECT_EQ(records.b1Slot.ShiftChannel, 0);
  EXPECT_FALSE(records.b1Slot.ShiftButton);
  EXPECT_EQ(OpenAndClose(dir / "korvane.ini"), k18Keys);
  EXPECT_EQ(OpenAndClose(dir / "korvane.ini", true), k18Keys);
}

TEST(ShiftLayerSettings, EveryKeyIsReadWithinItsBoundsIntoTheSetUpThatPlays) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kHandWritten);
  const ShiftLayerSettings s = ReadShiftLayer(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(s.axes[0], (LayerKeys{2, 16, 0}));
  EXPECT_EQ(s.axes[1], (LayerKeys{-1, 0, 0}));
  EXPECT_EQ(s.axes[3], (LayerKeys{-1, 7, 0})) << "4 is past the axis list; an axis is no shift";
  EXPECT_EQ(s.buttons[0], (LayerKeys{-1, 0, 1}));
  EXPECT_EQ(s.buttons[1], (LayerKeys{2, 0, 1}));
  EXPECT_EQ(s.buttons[11], (LayerKeys{-1, 3, 0}));
  EXPECT_EQ(s.hatDirections[7], (LayerKeys{1, 0, 1}));  // hat 2, left
  EXPECT_EQ(s.hatDirections[4], (LayerKeys{-1, 16, 0}));
  EXPECT_EQ(s.padAxes[PadRightY - kMainInputs], (LayerKeys{-1, 0, 0})) << "5 is past the list";
  EXPECT_EQ(s.padButtons[PadWest - kMainInputs], (LayerKeys{-1, 9, 1}));

  Records records;
  ApplyShiftLayer(s, records);
  EXPECT_EQ(records.xSlot.ShiftDefinition, 2);
  EXPECT_EQ(records.xSlot.ShiftChannel, 16);
  EXPECT_TRUE(records.b1Slot.ShiftButton && records.b2Slot.ShiftButton);
  EXPECT_EQ(records.further(InputKind::Axis, 3)->Slot.ShiftChannel, 7);
  EXPECT_EQ(records.further(InputKind::Button, 11)->Slot.ShiftChannel, 3);
  EXPECT_TRUE(records.further(InputKind::HatDirection, 7)->Slot.ShiftButton);
  EXPECT_FALSE(records.further(InputKind::Button, PadWest)->Slot.ShiftButton)
      << "the numbered set-up plays";

  // A pad plays: its named controls take their keys, the main window's four keep theirs,
  // the hats have none; back on a numbered joystick, the numbered keys play again.
  GamepadSettings kept;
  kept.layer = s;
  UseGamepadLayout(kept, records, true);
  EXPECT_TRUE(records.further(InputKind::Button, PadWest)->Slot.ShiftButton);
  EXPECT_EQ(records.further(InputKind::Button, PadWest)->Slot.ShiftChannel, 9);
  EXPECT_EQ(records.further(InputKind::Button, 11)->Slot.ShiftChannel, 0);
  EXPECT_FALSE(records.further(InputKind::HatDirection, 7)->Slot.ShiftButton);
  EXPECT_EQ(records.xSlot.ShiftDefinition, 2);
  UseGamepadLayout(kept, records, false);
  EXPECT_EQ(records.further(InputKind::Button, 11)->Slot.ShiftChannel, 3);
  EXPECT_FALSE(records.further(InputKind::Button, PadWest)->Slot.ShiftButton);
  EXPECT_EQ(CurrentGamepadSettings(records, {}, kept).layer, s);
}

TEST(ShiftLayerSettings, AHandWrittenFileClosesByteForByteInEitherSetUp) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kHandWritten);
  EXPECT_EQ(OpenAndClose(dir / "korvane.ini"), kHandWritten);
  EXPECT_EQ(OpenAndClose(dir / "korvane.ini", true), kHandWritten);
}

TEST(ShiftLayerSettings, AChangeWritesItsKeyInItsSectionAndNothingElse) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", k18Keys);
  const std::string closed =
      OpenAndClose(dir / "korvane.ini", false, [](Records& records, JoystickChoice&) {
        records.ySlot.ShiftDefinition = 3;
        records.b2Slot.ShiftButton = true;
        records.further(InputKind::Axis, 2)->Slot.ShiftChannel = 12;
        records.further(InputKind::HatDirection, 1)->Slot.ShiftDefinition = 0;
      });
  const auto at = [&](const char* section) { return k18Keys.find(section); };
  EXPECT_EQ(closed, k18Keys.substr(0, at("[Button1]")) + "ShiftControllerID=3\r\n" +
                        k18Keys.substr(at("[Button1]")) +
                        "Shift=1\r\n"
                        "\r\n[Axis3]\r\nShiftChannel=12\r\n"
                        "\r\n[Hat1]\r\nRightShiftControllerID=0\r\n");
  const ShiftLayerSettings again =
      ReadShiftLayer(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(again.axes[1].definition, 3);
  EXPECT_EQ(again.buttons[1].shift, 1);
  EXPECT_EQ(again.axes[2].channel, 12);
  EXPECT_EQ(again.hatDirections[1].definition, 0);

  // A pad's named control writes into its own section; set back, a key stays and says so.
  const std::string padClosed =
      OpenAndClose(dir / "korvane.ini", true, [](Records& records, JoystickChoice&) {
        records.further(InputKind::Button, PadLeftShoulder)->Slot.ShiftButton = true;
        records.b2Slot.ShiftButton = false;
      });
  EXPECT_EQ(padClosed, closed.substr(0, closed.find("Shift=1\r\n")) + "Shift=0\r\n" +
                           closed.substr(closed.find("Shift=1\r\n") + 9) +
                           "\r\n[Pad.LeftShoulder]\r\nShift=1\r\n");
}

// The starter file plays without a layer; its switched-off example, switched on, does what
// its comment says.
TEST(ShiftLayerSettings, TheStarterFilesExampleDoesWhatItSays) {
  const std::string starter = ReadFile(KORVANE_STARTER_SETTINGS);
  TempDir dir;
  auto read = [&](const std::string& text) {
    WriteFile(dir / "korvane.ini", text);
    Records records;
    struct NoLists : ControllerListSink {
      void appendController(ControllerList, std::string_view) override {}
    } lists;
    const ProfileSnapshot file(dir / "korvane.ini");
    const DefinitionCounts counts = ReadControllerDefinitions(
        MakeProfileReader(file), records.SliderTemplates, records.ButtonTemplates, lists);
    return ReadShiftLayer(file, counts);
  };
  EXPECT_EQ(read(starter), ShiftLayerSettings{});

  // The example's lines without their ";".
  const std::string from = ";[Button8]\n";
  const std::size_t begin = starter.find(from);
  ASSERT_NE(begin, std::string::npos);
  std::string example = starter.substr(begin, starter.find("\n\n", begin) - begin);
  for (std::size_t at = 0; at != std::string::npos; at = example.find("\n;", at))
    example.erase(at == 0 ? 0 : ++at, 1);
  const ShiftLayerSettings layer = read(starter + "\n" + example + "\n");
  EXPECT_EQ(layer.buttons[7].shift, 1);
  EXPECT_EQ(layer.axes[4], (LayerKeys{3, 0, 0}));     // Expression
  EXPECT_EQ(layer.buttons[6], (LayerKeys{0, 2, 0}));  // Sustain, channel 2
}

}  // namespace
}  // namespace korvane
