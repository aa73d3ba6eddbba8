// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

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

// <prefix>/bin/korvane with its starter in <prefix>/share/korvane: an installed program.
TEST_F(SettingsLocation, AnInstalledProgramIsKnownByItsStarterInTheDataFolder) {
  const fs::path prefix = dir / "usr";
  const fs::path program = prefix / "bin" / "korvane";
  fs::create_directories(prefix / "bin");
  WriteFile(prefix / "bin" / "korvane.ini", definitions);
  EXPECT_EQ(InstalledStarterFor(program), fs::path()) << "a build tree or a folder of its own";

  fs::create_directories(prefix / "share" / "korvane");
  WriteFile(prefix / "share" / "korvane" / "korvane.ini", definitions);
  EXPECT_EQ(InstalledStarterFor(program), prefix / "share" / "korvane" / "korvane.ini");
  EXPECT_EQ(InstalledStarterFor(prefix / "games" / "korvane"), fs::path())
      << "only a program in the installation's bin folder";

  fs::remove(prefix / "share" / "korvane" / "korvane.ini");
  fs::create_directories(prefix / "share" / "korvane" / "korvane.ini");
  EXPECT_EQ(InstalledStarterFor(program), fs::path()) << "a directory is no starter";
}

// Whoever runs an installed program, root included, its settings go to the user's folder,
// even where the installation could be written: a package's files are never changed.
TEST_F(SettingsLocation, AnInstalledProgramKeepsItsSettingsInTheUsersFolder) {
  const fs::path starter = program / "korvane.ini";
  WriteFile(starter, definitions);
  fs::permissions(program, fs::perms::all);
  for (const bool asRoot : {true, false}) {
    SCOPED_TRACE(asRoot ? "root" : "a user");
    fs::remove_all(home / ".config");
    std::optional<Unprivileged> user;
    if (!asRoot) user.emplace();
    const fs::path chosen = ChooseInstalledSettingsFile(starter, config);
    EXPECT_EQ(chosen, config / "korvane.ini");
    EXPECT_EQ(ReadFile(chosen), definitions);  // the definitions came along

    // The second start finds the copy and leaves it as the user made it.
    WriteFile(chosen, "[Settings]\nPeriod=20\n");
    EXPECT_EQ(ChooseInstalledSettingsFile(starter, config), chosen);
    EXPECT_EQ(ReadFile(chosen), "[Settings]\nPeriod=20\n");
  }
  EXPECT_EQ(ReadFile(starter), definitions);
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
  ::unsetenv("HOME");  // then the password database's home of the user
  const passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(UserConfigDirectory(), fs::path(entry->pw_dir) / ".config" / "korvane");
  savedConfig ? ::setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  savedHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace korvane
