// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::Unprivileged;
using test::WriteFile;
namespace fs = std::filesystem;

// A program directory that only root may write, and a user's home that the user may.
class SettingsLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    fs::create_directories(program);
    fs::create_directories(home);
    fs::permissions(home, fs::perms::all);
  }
  void makeProgramReadOnly() {
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }

  TempDir dir;
  const fs::path program = dir / "opt-korvane";
  const fs::path home = dir / "home";
  const fs::path config = home / ".config" / "korvane";
  const std::string definitions = "[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n";
};

TEST_F(SettingsLocation, AWritableProgramDirectoryKeepsTheFileThere) {
  WriteFile(program / "korvane.ini", definitions);
  fs::permissions(program, fs::perms::all);
  fs::permissions(program / "korvane.ini", fs::perms::all);
  Unprivileged user;
  EXPECT_EQ(ChooseSettingsFile(program / "korvane.ini", config), program / "korvane.ini");
  EXPECT_FALSE(fs::exists(config));
}

TEST_F(SettingsLocation, AWritableProgramDirectoryWithoutAFileCanHoldOne) {
  fs::permissions(program, fs::perms::all);
  Unprivileged user;
  EXPECT_EQ(ChooseSettingsFile(program / "korvane.ini", config), program / "korvane.ini");
}

TEST_F(SettingsLocation, AReadOnlyInstallationCopiesItsSettingsToTheUser) {
  WriteFile(program / "korvane.ini", definitions);
  makeProgramReadOnly();
  Unprivileged user;
  const fs::path chosen = ChooseSettingsFile(program / "korvane.ini", config);
  EXPECT_EQ(chosen, config / "korvane.ini");
  EXPECT_EQ(ReadFile(chosen), definitions);  // the definitions came along
}

TEST_F(SettingsLocation, AReadOnlyFileInAWritableDirectoryIsNotReplaced) {
  WriteFile(program / "korvane.ini", definitions);
  fs::permissions(program, fs::perms::all);
  fs::permissions(program / "korvane.ini",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Unprivileged user;
  EXPECT_EQ(ChooseSettingsFile(program / "korvane.ini", config), config / "korvane.ini");
}

TEST_F(SettingsLocation, TheUsersCopyIsNeverOverwritten) {
  WriteFile(program / "korvane.ini", definitions);
  makeProgramReadOnly();
  fs::create_directories(config);
  fs::permissions(config, fs::perms::all);
  WriteFile(config / "korvane.ini", "[Settings]\nPeriod=20\n");
  fs::permissions(config / "korvane.ini", fs::perms::all);
  Unprivileged user;
  EXPECT_EQ(ChooseSettingsFile(program / "korvane.ini", config), config / "korvane.ini");
  EXPECT_EQ(ReadFile(config / "korvane.ini"), "[Settings]\nPeriod=20\n");
}

TEST_F(SettingsLocation, NothingToCopyLeavesTheFirstSaveToCreateIt) {
  makeProgramReadOnly();
  Unprivileged user;
  EXPECT_EQ(ChooseSettingsFile(program / "korvane.ini", config), config / "korvane.ini");
  EXPECT_FALSE(fs::exists(config / "korvane.ini"));
  EXPECT_TRUE(fs::is_directory(config));
}

TEST_F(SettingsLocation, AUserDirectoryThatCannotBeMadeFallsBackBesideTheProgram) {
  WriteFile(program / "korvane.ini", definitions);
  makeProgramReadOnly();
  WriteFile(dir / "not-a-directory", "");
  Unprivileged user;
  EXPECT_EQ(ChooseSettingsFile(program / "korvane.ini", dir / "not-a-directory" / "korvane"),
            program / "korvane.ini");
}

TEST(UserConfigDirectory, FollowsTheBaseDirectorySpecification) {
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string keepConfig = savedConfig ? savedConfig : "",
                    keepHome = savedHome ? savedHome : "";
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_CONFIG_HOME", "/home/player/cfg", 1);
  EXPECT_EQ(UserConfigDirectory(), fs::path("/home/player/cfg/korvane"));
  ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(UserConfigDirectory(), fs::path("/home/player/.config/korvane"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(UserConfigDirectory(), fs::path("/home/player/.config/korvane"));
  ::unsetenv("HOME");
  EXPECT_EQ(UserConfigDirectory(), fs::path());
  savedConfig ? ::setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  savedHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace korvane
