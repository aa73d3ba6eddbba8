// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "settings/GamepadSettings.h"
#include "settings/PlayingOptionsSettings.h"
#include "settings/Settings.h"
#include "settings/ShiftLayerSettings.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

TEST(SettingsFilePath, IsBesideTheExecutable) {
  EXPECT_EQ(SettingsFileFor("/opt/korvane/bin/korvane"), "/opt/korvane/bin/korvane.ini");
  EXPECT_EQ(SettingsFileFor("korvane"), "korvane.ini");
  // No cut at 255 characters: a cut path would name a file somewhere else.
  const fs::path deep = fs::path("/") / std::string(200, 'd') / std::string(200, 'e');
  EXPECT_EQ(SettingsFileFor(deep / "korvane"), deep / "korvane.ini");
}

TEST(SettingsFilePath, IsTheRunningProgramsWhateverTheCurrentDirectory) {
  const fs::path before = SettingsFile();
  const fs::path cwd = fs::current_path();
  fs::current_path("/");
  const fs::path elsewhere = SettingsFile();
  fs::current_path(cwd);
  EXPECT_EQ(elsewhere, before);
  EXPECT_TRUE(before.is_absolute());
  EXPECT_EQ(before.filename(), "korvane.ini");
  EXPECT_TRUE(fs::exists(before.parent_path() / "settings_tests"));
}

// The defaults are given once: every group of settings before a load is what a file
// without its keys reads as.
TEST(SettingsLoad, EveryGroupBeforeALoadIsWhatAFileWithoutItsKeysReads) {
  TempDir dir;
  const ProfileSnapshot none(dir / "korvane.ini");
  Records records;
  EXPECT_EQ(LoadSettings(none, {}, records), LoadedSettings{});
  EXPECT_EQ(ReadGamepadSettings(none, {4, 3}), GamepadSettings{});
  EXPECT_EQ(ReadPlayingOptions(none, {4, 3}), PlayingOptions{});
  EXPECT_EQ(ReadShiftLayer(none, {4, 3}), ShiftLayerSettings{});
}

TEST(SettingsLoad, NoFileGivesTheDefaults) {
  TempDir dir;
  Records records;
  records.xSlot.Template.Bytes[0] = 0xB0;  // the load copies no template
  const LoadedSettings shown = LoadSettings(ProfileSnapshot(dir / "korvane.ini"), {}, records);

  EXPECT_EQ(shown.resolution, 10);
  EXPECT_EQ(records.ResolutionValue, 10);  // the default 0 raised to the spin edit's bound
  EXPECT_EQ(shown.period, 50);
  EXPECT_EQ(records.PeriodValue, 50);
  for (const auto* axis : {&shown.x, &shown.y}) {
    EXPECT_EQ(axis->channel, 1);
    EXPECT_FALSE(axis->pauseDown);
    EXPECT_EQ(axis->centerPosition, 5);
    EXPECT_EQ(axis->sensPosition, 10);
    EXPECT_EQ(axis->definition, -1);
  }
  EXPECT_FALSE(shown.x.revChecked);
  EXPECT_TRUE(shown.y.revChecked);
  EXPECT_FALSE(records.xSlot.Reverse);
  EXPECT_TRUE(records.ySlot.Reverse);
  for (const ControlSlot* slot : {&records.xSlot, &records.ySlot}) {
    EXPECT_EQ(slot->Channel, 0);
    EXPECT_FALSE(slot->Stop);
    EXPECT_EQ(slot->Center, 5);
    EXPECT_EQ(slot->Sensitivity, 10);
    EXPECT_EQ(slot->ControllerID, 0);
  }
  for (const auto& [button, slot] :
       {std::pair{&shown.b1, &records.b1Slot}, {&shown.b2, &records.b2Slot}}) {
    EXPECT_EQ(button->channel, 1);
    EXPECT_EQ(button->definition, -1);
    EXPECT_EQ(slot->Channel, 0);
    EXPECT_EQ(slot->ControllerID, 0);
  }
  EXPECT_EQ(records.xSlot.Template.Bytes[0], 0xB0);
}

// One setting after the load: what its control shows and what its slot field or value
// holds.
struct LoadCase {
  const char* file;
  DefinitionCounts definitions;
  const char* setting;
  int shown;
  int held;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.setting << " from " << ::testing::PrintToString(std::string(c.file));
}

// Each setting's control and its slot field or value, read back after the load.
using Probe = std::pair<int, int> (*)(const LoadedSettings&, const Records&);
const struct {
  std::string_view setting;
  Probe probe;
} kProbes[] = {
    {"Resolution",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.resolution, int{r.ResolutionValue}};
     }},
    {"Period",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.period, int{r.PeriodValue}};
     }},
    {"xChannel",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.x.channel - 1, int{r.xSlot.Channel}};
     }},
    {"b2Channel",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.b2.channel - 1, int{r.b2Slot.Channel}};
     }},
    {"xReverse",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{int{s.x.revChecked}, int{r.xSlot.Reverse}};
     }},
    {"yReverse",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{int{s.y.revChecked}, int{r.ySlot.Reverse}};
     }},
    {"yStop",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{int{s.y.pauseDown}, int{r.ySlot.Stop}};
     }},
    {"xCenterPosition",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.x.centerPosition, int{r.xSlot.Center}};
     }},
    {"yCenterPosition",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.y.centerPosition, int{r.ySlot.Center}};
     }},
    {"ySensitivityPosition",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.y.sensPosition, int{r.ySlot.Sensitivity}};
     }},
    {"yControllerID",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.y.definition, int{r.ySlot.ControllerID}};
     }},
    {"b1ControllerID",
     [](const LoadedSettings& s, const Records& r) {
       return std::pair{s.b1.definition, int{r.b1Slot.ControllerID}};
     }},
};

Probe ProbeFor(std::string_view setting) {
  for (const auto& p : kProbes)
    if (p.setting == setting) return p.probe;
  return nullptr;
}

class SettingsLoadValue : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoadValue, EndsAsTheControlsLeaveIt) {
  const LoadCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "korvane.ini", c.file);
  Records records;
  const LoadedSettings shown =
      LoadSettings(ProfileSnapshot(dir / "korvane.ini"), c.definitions, records);
  const Probe probe = ProbeFor(c.setting);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe(shown, records), std::pair(c.shown, c.held));
}

constexpr DefinitionCounts kNone{};
constexpr DefinitionCounts kThreeEach{3, 3};

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLoadValue,
    ::testing::Values(
        // Spin edits: read as 16 bits and limited to 10..1000, in the control and in the
        // value used.
        LoadCase{"[Settings]\nResolution=4\n", kNone, "Resolution", 10, 10},
        LoadCase{"[Settings]\nResolution=5000\n", kNone, "Resolution", 1000, 1000},
        LoadCase{"[Settings]\nResolution=600\n", kNone, "Resolution", 600, 600},
        LoadCase{"[Settings]\nResolution=605\n", kNone, "Resolution", 605, 605},
        LoadCase{"[Settings]\nResolution=66136\n", kNone, "Resolution", 600, 600},
        LoadCase{"[Settings]\nResolution=-1\n", kNone, "Resolution", 1000, 1000},
        LoadCase{"[Settings]\nPeriod=5\n", kNone, "Period", 10, 10},
        LoadCase{"[Settings]\nPeriod=0\n", kNone, "Period", 10, 10},
        LoadCase{"[Settings]\nPeriod=65541\n", kNone, "Period", 10, 10},
        LoadCase{"[Settings]\nPeriod=20\n", kNone, "Period", 20, 20},
        LoadCase{"[Settings]\nPeriod=5000\n", kNone, "Period", 1000, 1000},
        LoadCase{"[Settings]\nPeriod=abc\n", kNone, "Period", 10, 10},
        // Channels: the value less one, modulo 256, limited to the 16 entries.
        LoadCase{"[HorisontalAxis]\nxChannel=16\n", kNone, "xChannel", 15, 15},
        LoadCase{"[HorisontalAxis]\nxChannel=0\n", kNone, "xChannel", 15, 15},
        LoadCase{"[HorisontalAxis]\nxChannel=17\n", kNone, "xChannel", 15, 15},
        LoadCase{"[HorisontalAxis]\nxChannel=256\n", kNone, "xChannel", 15, 15},
        LoadCase{"[HorisontalAxis]\nxChannel=257\n", kNone, "xChannel", 0, 0},
        LoadCase{"[HorisontalAxis]\nxChannel=3\n", kNone, "xChannel", 2, 2},
        LoadCase{"[Button2]\nb2Channel=17\n", kNone, "b2Channel", 15, 15},
        // Reversal and pause count only when exactly 1.
        LoadCase{"[HorisontalAxis]\nxReverse=1\n", kNone, "xReverse", 1, 1},
        LoadCase{"[HorisontalAxis]\nxReverse=2\n", kNone, "xReverse", 0, 0},
        LoadCase{"[VerticalAxis]\nyReverse=0\n", kNone, "yReverse", 0, 0},
        LoadCase{"[VerticalAxis]\nyReverse=yes\n", kNone, "yReverse", 0, 0},
        LoadCase{"[VerticalAxis]\nyStop=1\n", kNone, "yStop", 1, 1},
        LoadCase{"[VerticalAxis]\nyStop=-1\n", kNone, "yStop", 0, 0},
        // Scroll bars: read as 8 bits and limited to 0..10, in the bar and in the slot.
        LoadCase{"[HorisontalAxis]\nxCenterPosition=20\n", kNone, "xCenterPosition", 10, 10},
        LoadCase{"[HorisontalAxis]\nxCenterPosition=7\n", kNone, "xCenterPosition", 7, 7},
        LoadCase{"[HorisontalAxis]\nxCenterPosition=256\n", kNone, "xCenterPosition", 0, 0},
        LoadCase{"[HorisontalAxis]\nxCenterPosition=-1\n", kNone, "xCenterPosition", 10, 10},
        LoadCase{"[VerticalAxis]\nyCenterPosition=-3\n", kNone, "yCenterPosition", 10, 10},
        LoadCase{"[VerticalAxis]\nySensitivityPosition=3\n", kNone, "ySensitivityPosition", 3, 3},
        // Lists select the entry, or none beyond the list; the slot keeps the index.
        LoadCase{"", kThreeEach, "yControllerID", 0, 0},
        LoadCase{"[VerticalAxis]\nyControllerID=2\n", kThreeEach, "yControllerID", 2, 2},
        LoadCase{"[VerticalAxis]\nyControllerID=3\n", kThreeEach, "yControllerID", -1, 3},
        LoadCase{"[VerticalAxis]\nyControllerID=9\n", kThreeEach, "yControllerID", -1, 9},
        LoadCase{"[VerticalAxis]\nyControllerID=258\n", kThreeEach, "yControllerID", 2, 2},
        LoadCase{"[VerticalAxis]\nyControllerID=-1\n", kThreeEach, "yControllerID", -1, 255},
        LoadCase{"[VerticalAxis]\nyControllerID=1\n", DefinitionCounts{1, 5}, "yControllerID", -1,
                 1},
        LoadCase{"[Button1]\nb1ControllerID=1\n", DefinitionCounts{5, 1}, "b1ControllerID", -1, 1},
        LoadCase{"[Button1]\nb1ControllerID=1\n", DefinitionCounts{1, 5}, "b1ControllerID", 1, 1}));

}  // namespace
}  // namespace korvane
