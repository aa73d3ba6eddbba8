// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs' playing options in their sections: read within bounds, and written back only
// where they changed.
#include <gtest/gtest.h>

#include <sstream>

#include "settings/GamepadSettings.h"
#include "settings/PlayingOptionsSettings.h"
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

// Written by hand among the 18 keys: another case, spaces, values out of bounds, a curve
// of no known name.
const std::string kHandWritten =
    "[Settings]\r\nResolution=600\r\nPeriod=10\r\n"
    "[HorisontalAxis]\r\nxChannel=1\r\nxReverse=0\r\nxStop=0\r\ncurve = exponential \r\n"
    "xCenterPosition=5\r\nxSensitivityPosition=10\r\nxControllerID=0\r\n"
    "CurveAmount=250\r\nRate=1\r\nRateTime=5\r\n"
    "[VerticalAxis]\r\nyChannel=2\r\nyReverse=1\r\nyStop=0\r\nyCenterPosition=5\r\n"
    "ySensitivityPosition=10\r\nyControllerID=1\r\nCurve=SCurve\r\nCurveAmount=20\r\n"
    "SplitControllerID=3\r\n"
    "[Button1]\r\nb1ControllerID=1\r\nToggle=1\r\nb1Channel=1\r\n"
    "[Button2]\r\nb2ControllerID=1\r\nb2Channel=1\r\nToggle=7\r\n"
    "[Axis4]\r\nCurve=Cubic\r\nSplitControllerID=4\r\nRateTime=99999\r\n"
    "[Button12]\r\ntoggle=1\r\n"
    "[Hat2]\r\nLeftToggle=1\r\n";

TEST(PlayingOptionsSettings, AFileWithoutThemPlaysAsBeforeAndGetsNone) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", k18Keys);
  const PlayingOptions read =
      ReadPlayingOptions(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(read, PlayingOptions{});
  Records records;
  ApplyPlayingOptions(read, records);
  EXPECT_EQ(CurrentPlayingOptions(records), CurrentPlayingOptions(Records{}));
  EXPECT_EQ(records.xSlot.Curve, CurveKind::Linear);
  EXPECT_FALSE(records.xSlot.Rate || records.b1Slot.Toggle);
  EXPECT_EQ(records.ySlot.SplitDefinition, -1);
  EXPECT_EQ(OpenAndClose(dir / "korvane.ini"), k18Keys);
}

TEST(PlayingOptionsSettings, EveryKeyIsReadWithinItsBounds) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kHandWritten);
  const PlayingOptions s = ReadPlayingOptions(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(s.axes[0], (AxisOptions{1, 100, 1, 100, -1}));
  EXPECT_EQ(s.axes[1], (AxisOptions{3, 20, 0, 2000, 3}));
  EXPECT_EQ(s.axes[3], (AxisOptions{0, 50, 0, 60000, -1}));  // 4: past the axis list
  EXPECT_EQ(s.buttons[0].toggle, 1);
  EXPECT_EQ(s.buttons[1].toggle, 1);
  EXPECT_EQ(s.buttons[11].toggle, 1);
  EXPECT_EQ(s.hatDirections[7].toggle, 1);  // hat 2, left

  Records records;
  ApplyPlayingOptions(s, records);
  EXPECT_EQ(records.xSlot.Curve, CurveKind::Exponential);
  EXPECT_EQ(records.xSlot.CurveAmount, 100);
  EXPECT_TRUE(records.xSlot.Rate);
  EXPECT_EQ(records.xSlot.RateTime, 100);
  EXPECT_EQ(records.ySlot.Curve, CurveKind::SCurve);
  EXPECT_EQ(records.ySlot.SplitDefinition, 3);
  EXPECT_TRUE(records.b1Slot.Toggle && records.b2Slot.Toggle);
  EXPECT_TRUE(records.further(InputKind::Button, 11)->Slot.Toggle);
  EXPECT_TRUE(records.further(InputKind::HatDirection, 7)->Slot.Toggle);
  EXPECT_FALSE(records.further(InputKind::HatDirection, 6)->Slot.Toggle);
}

TEST(PlayingOptionsSettings, AHandWrittenFileClosesByteForByte) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kHandWritten);
  EXPECT_EQ(OpenAndClose(dir / "korvane.ini"), kHandWritten);
}

TEST(PlayingOptionsSettings, AChangeWritesItsKeyInItsSectionAndNothingElse) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", k18Keys);
  const std::string closed =
      OpenAndClose(dir / "korvane.ini", false, [](Records& records, JoystickChoice&) {
        records.xSlot.Curve = CurveKind::Logarithmic;
        records.ySlot.SplitDefinition = 2;
        records.b2Slot.Toggle = true;
        records.further(InputKind::Axis, 2)->Slot.Rate = true;
        records.further(InputKind::HatDirection, 0)->Slot.Toggle = true;
      });
  const auto at = [&](const char* section) { return k18Keys.find(section); };
  EXPECT_EQ(closed,
            k18Keys.substr(0, at("[VerticalAxis]")) + "Curve=Logarithmic\r\n" +
                k18Keys.substr(at("[VerticalAxis]"), at("[Button1]") - at("[VerticalAxis]")) +
                "SplitControllerID=2\r\n" + k18Keys.substr(at("[Button1]")) +
                "Toggle=1\r\n"
                "\r\n[Axis3]\r\nRate=1\r\n"
                "\r\n[Hat1]\r\nUpToggle=1\r\n");
  const PlayingOptions again =
      ReadPlayingOptions(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(again.axes[0].curve, static_cast<int>(CurveKind::Logarithmic));
  EXPECT_EQ(again.axes[1].splitDefinition, 2);
  EXPECT_EQ(again.axes[2].rate, 1);
  EXPECT_EQ(again.buttons[1].toggle, 1);
  EXPECT_EQ(again.hatDirections[0].toggle, 1);
  // Set back, the keys stay and say so.
  const std::string back = OpenAndClose(
      dir / "korvane.ini", false,
      [](Records& records, JoystickChoice&) { records.xSlot.Curve = CurveKind::Linear; });
  EXPECT_NE(back.find("Curve=Linear\r\n"), std::string::npos);
}

// The starter file plays without options; its two switched-off examples, switched on, do
// what its comments say.
TEST(PlayingOptionsSettings, TheStarterFilesExamplesDoWhatTheySay) {
  const std::string starter = ReadFile(KORVANE_STARTER_SETTINGS);
  TempDir dir;
  WriteFile(dir / "korvane.ini", starter);
  Records records;
  struct NoLists : ControllerListSink {
    void appendController(ControllerList, std::string_view) override {}
  } lists;
  auto read = [&] {
    const ProfileSnapshot file(dir / "korvane.ini");
    const DefinitionCounts counts = ReadControllerDefinitions(
        MakeProfileReader(file), records.SliderTemplates, records.ButtonTemplates, lists);
    ApplyGamepadSettings(ReadGamepadSettings(file, counts), records);
    return ReadPlayingOptions(file, counts);
  };
  EXPECT_EQ(read(), PlayingOptions{});

  // Each example line without its ";".
  std::istringstream lines(starter);
  std::string switchedOn;
  bool inExample = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(";[", 0) == 0) inExample = true;
    if (inExample && line.rfind(";", 0) == 0 && line.find('=') != std::string::npos)
      line.erase(0, 1);
    if (inExample && line.rfind(";[", 0) == 0) line.erase(0, 1);
    if (line.empty() || line.rfind("; ", 0) == 0) inExample = false;
    switchedOn += line + "\n";
  }
  WriteFile(dir / "korvane.ini", switchedOn);
  const PlayingOptions options = read();
  EXPECT_EQ(options.buttons[3].toggle, 1);
  EXPECT_EQ(records.furtherButtons[1].Definition, 1);
  EXPECT_EQ(records.ButtonTemplates[1].Bytes[1], 60);  // middle C
  EXPECT_EQ(options.axes[2].curve, static_cast<int>(CurveKind::Exponential));
  EXPECT_EQ(records.furtherAxes[0].Definition, 4);
  EXPECT_EQ(records.SliderTemplates[4].Bytes[1], 74);  // the filter's cutoff
  EXPECT_TRUE(records.furtherAxes[0].Slot.FineSteps);
}

}  // namespace
}  // namespace korvane
