// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as a file: links, leftovers of killed saves, the user's copy, an
// unreadable file, and the close's save as one replacement.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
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

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// ---- Symbolic links ----

struct LinkCase {
  const char* name;
  const char* link;    // what the link holds
  const char* target;  // the file that must receive the settings, relative to the folder
};

TEST(SettingsLink, TheSaveWritesThroughTheLinkDanglingOrNot) {
  const LinkCase cases[] = {
      {"existing target", "dotfiles/korvane.ini", "dotfiles/korvane.ini"},
      {"dangling, relative", "dotfiles/new.ini", "dotfiles/new.ini"},
      {"dangling, through a second link", "hop", "dotfiles/end.ini"},
  };
  for (const LinkCase& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "dotfiles");
    WriteFile(dir / "dotfiles" / "korvane.ini", "[Controllers]\n1=SLIDER M 176 1 L\n");
    fs::create_symlink("dotfiles/end.ini", dir / "hop");
    fs::create_symlink(c.link, dir / "korvane.ini");
    const bool existed = fs::exists(dir / c.target);

    PrivateProfile file(dir / "korvane.ini");
    const SaveResult result = SaveSettings(file, Records{}, SavedControls{});
    ASSERT_TRUE(result.saved) << c.name << ": " << result.message;
    EXPECT_TRUE(fs::is_symlink(dir / "korvane.ini")) << c.name;
    const std::string saved = ReadFile(dir / c.target);
    EXPECT_NE(saved.find("b2Channel=1"), std::string::npos) << c.name;
    EXPECT_EQ(saved.find("[Controllers]") != std::string::npos, existed) << c.name;
    EXPECT_EQ(ReadSetting(ProfileSnapshot(dir / "korvane.ini"), "Settings", "Period", 0), 50)
        << c.name;
  }
}

TEST(SettingsLink, ATargetWithoutItsFolderFailsNamingTheTarget) {
  TempDir dir;
  fs::create_symlink(dir / "gone" / "korvane.ini", dir / "korvane.ini");
  PrivateProfile file(dir / "korvane.ini");
  const SaveResult result = SaveSettings(file, Records{}, SavedControls{});
  EXPECT_FALSE(result.saved);
  EXPECT_NE(result.message.find((dir / "gone" / "korvane.ini").string()), std::string::npos)
      << result.message;
  EXPECT_TRUE(fs::is_symlink(dir / "korvane.ini"));
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"korvane.ini"});
}

TEST(SettingsLink, ALoopOfLinksFails) {
  TempDir dir;
  fs::create_symlink("korvane.ini", dir / "korvane.ini");
  PrivateProfile file(dir / "korvane.ini");
  EXPECT_FALSE(SaveSettings(file, Records{}, SavedControls{}).saved);
  EXPECT_TRUE(fs::is_symlink(dir / "korvane.ini"));
}

// ---- Leftovers of killed saves ----

// What a save killed before its rename leaves, beside files that are not ours.
class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "korvane.ini", "[Settings]\nPeriod=20\n");
    for (const char* name : {"korvane.ini.0123abcd.tmp", "korvane.ini.ffffffff.tmp"})
      WriteFile(dir / name, "[Settings]\nPer");
    for (const char* name : kNotOurs) WriteFile(dir / name, "keep");
  }
  std::set<std::string> expectedAfter() const {
    std::set<std::string> names{"korvane.ini"};
    names.insert(std::begin(kNotOurs), std::end(kNotOurs));
    return names;
  }

  static constexpr const char* kNotOurs[] = {
      "korvane.ini.0123abc.tmp",  "korvane.ini.0123abcde.tmp",
      "korvane.ini.0123ABCD.tmp", "korvane.ini.0123abcd.tmp~",
      "other.ini.0123abcd.tmp",   "korvane.ini.0123abcd.bak",
      "korvane.ini.tmp"};
  TempDir dir;
};

TEST_F(Leftovers, TheStartRemovesThemAndNothingElse) {
  fs::create_directory(dir / "korvane.ini.89abcdef.tmp");  // not a file: not ours either
  const ProfileSnapshot read = ReadSettingsFile(dir / "korvane.ini");
  EXPECT_EQ(ReadSetting(read, "Settings", "Period", 0), 20);
  std::set<std::string> expected = expectedAfter();
  expected.insert("korvane.ini.89abcdef.tmp");
  EXPECT_EQ(Entries(dir.path()), expected);
}

TEST_F(Leftovers, TheSaveRemovesThem) {
  PrivateProfile file(dir / "korvane.ini");
  ASSERT_TRUE(SaveSettings(file, Records{}, SavedControls{}).saved);
  EXPECT_EQ(Entries(dir.path()), expectedAfter());
}

TEST_F(Leftovers, OneThatARunningSaveHoldsStays) {
  const int held = ::open((dir / "korvane.ini.0123abcd.tmp").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ReadSettingsFile(dir / "korvane.ini");
  ::close(held);
  std::set<std::string> expected = expectedAfter();
  expected.insert("korvane.ini.0123abcd.tmp");
  EXPECT_EQ(Entries(dir.path()), expected);
}

TEST(LeftoversOfALink, AreFoundBesideTheTarget) {
  TempDir dir;
  fs::create_directory(dir / "dotfiles");
  WriteFile(dir / "dotfiles" / "real.ini", "[Settings]\nPeriod=20\n");
  WriteFile(dir / "dotfiles" / "real.ini.0123abcd.tmp", "");
  WriteFile(dir / "dotfiles" / "korvane.ini.0123abcd.tmp", "not of this file");
  fs::create_symlink("dotfiles/real.ini", dir / "korvane.ini");
  ReadSettingsFile(dir / "korvane.ini");
  EXPECT_EQ(Entries(dir / "dotfiles"),
            (std::set<std::string>{"real.ini", "korvane.ini.0123abcd.tmp"}));
}

// ---- The user's copy ----

TEST(SettingsCopy, GetsTheUsersUsualModeNotTheSources) {
  TempDir dir;
  const fs::path program = dir / "program";
  const fs::path config = dir / "home" / ".config" / "korvane";
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(program);
  fs::create_directories(dir / "home");
  fs::permissions(dir / "home", fs::perms::all);
  const std::string definitions = "[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n";
  WriteFile(program / "korvane.ini", definitions);
  fs::permissions(program / "korvane.ini",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  const mode_t oldMask = ::umask(022);
  SaveResult second;
  fs::path chosen;
  {
    Unprivileged user;
    chosen = ChooseSettingsFile(program / "korvane.ini", config);
    PrivateProfile file(chosen);
    ASSERT_TRUE(SaveSettings(file, Records{}, SavedControls{}).saved);
    second = SaveSettings(file, Records{}, SavedControls{});  // and every later close
  }
  ::umask(oldMask);
  EXPECT_EQ(chosen, config / "korvane.ini");
  EXPECT_TRUE(second.saved) << second.message;
  EXPECT_EQ(fs::status(chosen).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(ReadFile(chosen).rfind(definitions, 0), 0u);
}

// ---- A file that cannot be read ----

TEST(SettingsUnreadable, TheStartSaysWhyAndReadsTheDefaults) {
  TempDir dir;
  fs::create_directory(dir / "korvane.ini");
  const ProfileSnapshot read = ReadSettingsFile(dir / "korvane.ini");
  EXPECT_TRUE(read.unreadable());
  EXPECT_EQ(read.reason(), "Is a directory");
  EXPECT_EQ(ReadSetting(read, "Settings", "Period", 50), 50);

  const ProfileSnapshot missing = ReadSettingsFile(dir / "missing.ini");
  EXPECT_FALSE(missing.unreadable());
}

// ---- The close's save ----

// The 18 keys in one replacement give what 18 single writes give.
TEST(SettingsSaveBatch, IsByteForByteTheEighteenSingleWrites) {
  const char* const texts[] = {
      "",
      "[Controllers]\r\n1=SLIDER Modulation 176 1 L\r\n",
      "[VerticalAxis]\nyChannel=3\n[settings]\nperiod=20",
      "; hand-made\n[Button2]\nb2Channel=2\n\n[HorisontalAxis]\nxStop=1\nxOther=4\n",
  };
  Records records;
  records.ResolutionValue = 600;
  records.xSlot.Center = 7;
  records.b1Slot.Channel = 9;
  const SavedControls controls{true, false, 1, -1, 0, 2};
  for (const char* text : texts) {
    TempDir dir;
    WriteFile(dir / "batch.ini", text);
    WriteFile(dir / "single.ini", text);
    PrivateProfile batch(dir / "batch.ini");
    ASSERT_TRUE(SaveSettings(batch, records, controls).saved);

    PrivateProfile single(dir / "single.ini");
    const std::pair<const char*, const char*> keys[] = {{"Settings", "Resolution"},
                                                        {"Settings", "Period"},
                                                        {"HorisontalAxis", "xChannel"},
                                                        {"HorisontalAxis", "xReverse"},
                                                        {"HorisontalAxis", "xStop"},
                                                        {"HorisontalAxis", "xCenterPosition"},
                                                        {"HorisontalAxis", "xSensitivityPosition"},
                                                        {"HorisontalAxis", "xControllerID"},
                                                        {"VerticalAxis", "yChannel"},
                                                        {"VerticalAxis", "yReverse"},
                                                        {"VerticalAxis", "yStop"},
                                                        {"VerticalAxis", "yCenterPosition"},
                                                        {"VerticalAxis", "ySensitivityPosition"},
                                                        {"VerticalAxis", "yControllerID"},
                                                        {"Button1", "b1ControllerID"},
                                                        {"Button1", "b1Channel"},
                                                        {"Button2", "b2ControllerID"},
                                                        {"Button2", "b2Channel"}};
    const ProfileSnapshot saved(dir / "batch.ini");
    for (const auto& [section, key] : keys) {
      ASSERT_TRUE(single.writeString(section, key,
                                     std::to_string(ReadSetting(saved, section, key, 12345))));
    }
    EXPECT_EQ(ReadFile(dir / "batch.ini"), ReadFile(dir / "single.ini"))
        << ::testing::PrintToString(std::string(text));
  }
}

}  // namespace
}  // namespace korvane
