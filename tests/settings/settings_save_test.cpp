// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::Unprivileged;
using test::WriteFile;

// The controls as the load leaves them.
SavedControls ControlsAfter(const LoadedSettings& shown) {
  return {shown.x.pauseDown,  shown.y.pauseDown,   shown.x.definition,
          shown.y.definition, shown.b1.definition, shown.b2.definition};
}

TEST(SettingsSave, NoFileCreatesItWithTheDefaults) {
  TempDir dir;
  PrivateProfile file(dir / "korvane.ini");
  Records records;
  const LoadedSettings shown = LoadSettings(ProfileSnapshot(file.path()), {}, records);
  const SaveResult result = SaveSettings(file, records, ControlsAfter(shown));
  ASSERT_TRUE(result.saved) << result.message;
  EXPECT_EQ(ReadFile(dir / "korvane.ini"),
            "[Settings]\nResolution=10\nPeriod=50\n"
            "\n[HorisontalAxis]\nxChannel=1\nxReverse=0\nxStop=0\nxCenterPosition=5\n"
            "xSensitivityPosition=10\nxControllerID=-1\n"
            "\n[VerticalAxis]\nyChannel=1\nyReverse=1\nyStop=0\nyCenterPosition=5\n"
            "ySensitivityPosition=10\nyControllerID=-1\n"
            "\n[Button1]\nb1ControllerID=-1\nb1Channel=1\n"
            "\n[Button2]\nb2ControllerID=-1\nb2Channel=1\n");
}

// A file edited by hand on Windows: comments, CR LF, odd spacing and letter case,
// unknown sections and keys, and the definitions. The save changes the values alone.
TEST(SettingsSave, KeepsAHandWrittenFileByteForByteButTheValues) {
  const std::string before =
      "; Korvane settings, edited by hand\r\n"
      "[Controllers]\r\n"
      "1=SLIDER Modulation 176 1 L B 0 T 127\r\n"
      "2 = SLIDER PitchBend 224 L H B=0 T=16383 ; wheel\r\n"
      "4=BUTTON Sustain 176 64 L B 0 T 127\r\n"
      "\r\n"
      "[settings]\r\n"
      "  resolution = 600\r\n"
      "Period=5\r\n"
      "Theme=dark\r\n"
      "\r\n"
      "[HorisontalAxis]\r\n"
      "xChannel=3\r\n"
      "xReverse=2\r\n"
      "; xStop=1\r\n"
      "xStop=0\r\n"
      "xCenterPosition=20\r\n"
      "xSensitivityPosition=\t7\t\r\n"
      "xControllerID=1\r\n"
      "\r\n"
      "[Unknown]\r\n"
      "yChannel=9\r\n"
      "\r\n"
      "[VERTICALAXIS]\r\n"
      "yChannel=257\r\n"
      "yControllerID=9\r\n"
      "[Button1]\r\n"
      "b1ControllerID=0\r\n"
      "b1Channel=16\r\n"
      "[Button2]\r\n"
      "b2ControllerID=0\r\n"
      "b2Channel=2\r\n";
  const std::string after =
      "; Korvane settings, edited by hand\r\n"
      "[Controllers]\r\n"
      "1=SLIDER Modulation 176 1 L B 0 T 127\r\n"
      "2 = SLIDER PitchBend 224 L H B=0 T=16383 ; wheel\r\n"
      "4=BUTTON Sustain 176 64 L B 0 T 127\r\n"
      "\r\n"
      "[settings]\r\n"
      "  resolution = 600\r\n"
      "Period=10\r\n"
      "Theme=dark\r\n"
      "\r\n"
      "[HorisontalAxis]\r\n"
      "xChannel=3\r\n"
      "xReverse=0\r\n"
      "; xStop=1\r\n"
      "xStop=1\r\n"
      "xCenterPosition=10\r\n"
      "xSensitivityPosition=\t7\t\r\n"
      "xControllerID=1\r\n"
      "\r\n"
      "[Unknown]\r\n"
      "yChannel=9\r\n"
      "\r\n"
      "[VERTICALAXIS]\r\n"
      "yChannel=1\r\n"
      "yControllerID=-1\r\n"
      "yReverse=1\r\n"
      "yStop=0\r\n"
      "yCenterPosition=5\r\n"
      "ySensitivityPosition=10\r\n"
      "[Button1]\r\n"
      "b1ControllerID=0\r\n"
      "b1Channel=16\r\n"
      "[Button2]\r\n"
      "b2ControllerID=0\r\n"
      "b2Channel=2\r\n";
  TempDir dir;
  WriteFile(dir / "korvane.ini", before);
  PrivateProfile file(dir / "korvane.ini");
  Records records;
  const LoadedSettings shown =
      LoadSettings(ProfileSnapshot(file.path()), DefinitionCounts{2, 1}, records);
  SavedControls controls = ControlsAfter(shown);
  controls.xPauseDown = true;  // the user paused the horizontal axis

  const SaveResult result = SaveSettings(file, records, controls);
  ASSERT_TRUE(result.saved) << result.message;
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), after);
}

// The pause keys come from the pause buttons, not from the slots' Stop, which a stopped
// capture holds true; the controller keys from the lists, not from the slots.
TEST(SettingsSave, TakesPausesAndControllersFromTheControls) {
  TempDir dir;
  PrivateProfile file(dir / "korvane.ini");
  Records records;
  records.xSlot.Stop = records.ySlot.Stop = true;
  records.xSlot.ControllerID = records.ySlot.ControllerID = 7;
  records.b1Slot.ControllerID = records.b2Slot.ControllerID = 7;
  const SavedControls controls{false, true, 2, -1, 0, 1};
  ASSERT_TRUE(SaveSettings(file, records, controls).saved);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "HorisontalAxis", "xStop", 9), 0);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "VerticalAxis", "yStop", 9), 1);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "HorisontalAxis", "xControllerID", 9), 2);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "VerticalAxis", "yControllerID", 9), -1);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "Button1", "b1ControllerID", 9), 0);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "Button2", "b2ControllerID", 9), 1);
}

// What the load limited to the controls' bounds goes back into the file limited.
TEST(SettingsSave, WritesBackWhatTheControlsShow) {
  TempDir dir;
  WriteFile(dir / "korvane.ini",
            "[Settings]\nResolution=5000\nPeriod=5\n"
            "[HorisontalAxis]\nxChannel=257\nxCenterPosition=20\nxSensitivityPosition=-1\n"
            "[VerticalAxis]\nyChannel=0\nyStop=1\n[Button1]\nb1Channel=17\n");
  PrivateProfile file(dir / "korvane.ini");
  Records records;
  const LoadedSettings shown = LoadSettings(ProfileSnapshot(file.path()), {}, records);
  ASSERT_TRUE(SaveSettings(file, records, ControlsAfter(shown)).saved);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "Settings", "Resolution", 0), 1000);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "Settings", "Period", 0), 10);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "HorisontalAxis", "xChannel", 0), 1);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "HorisontalAxis", "xCenterPosition", 0), 10);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "HorisontalAxis", "xSensitivityPosition", 0),
            10);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "VerticalAxis", "yChannel", 0), 16);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "VerticalAxis", "yStop", 0), 1);
  EXPECT_EQ(ReadSetting(ProfileSnapshot(file.path()), "Button1", "b1Channel", 0), 16);
}

// The table of the 18 keys is the save's own order.
TEST(SettingsSave, TheEighteenKeysAreWhatTheSaveWrites) {
  const std::vector<IniDocument::Write> writes = SettingsWrites(Records{}, SavedControls{});
  ASSERT_EQ(writes.size(), kEighteenKeys.size());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].section, kEighteenKeys[i].first);
    EXPECT_EQ(writes[i].key, kEighteenKeys[i].second);
  }
}

// The failure that the window shows in its error box: the file and the reason.
TEST(SettingsSaveFailure, NamesTheFileAndTheReason) {
  TempDir dir;
  WriteFile(dir / "program", "a regular file");
  PrivateProfile file(dir / "program" / "korvane.ini");
  const SaveResult result = SaveSettings(file, Records{}, SavedControls{});
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.message,
            "The settings could not be saved to " + file.path().string() + ": Not a directory");
}

TEST(SettingsSaveFailure, ReadOnlyDirectoryKeepsTheFile) {
  TempDir dir;
  const std::string before = "[Controllers]\n1=SLIDER Modulation 176 1 L\n[Settings]\nPeriod=20\n";
  WriteFile(dir / "korvane.ini", before);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  PrivateProfile file(dir / "korvane.ini");
  SaveResult result;
  {
    Unprivileged nobody;
    result = SaveSettings(file, Records{}, SavedControls{});
  }
  EXPECT_FALSE(result.saved);
  EXPECT_NE(result.message.find(file.path().string()), std::string::npos);
  EXPECT_NE(result.message.find("Permission denied"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), before);
}

}  // namespace
}  // namespace korvane
