// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file with Windows' own file semantics, on real files under Wine: the
// replacement keeps the file's line ends and attributes, a read-only file or a file that
// another program holds is left as it was and the reason told, the leftovers of a killed
// save are found by names compared as the file system compares them, and the settings
// live beside the program while its folder may be written, else in %APPDATA%\Korvane.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "settings/PrivateProfile.h"
#include "settings/Settings.h"
#include "settings/TextFile.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

DWORD Attributes(const fs::path& file) {
  return GetFileAttributesW(file.c_str());
}

// The folder's entries, by name.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WindowsTextFile, AReplacementKeepsTheLineEndsTheFileHas) {
  TempDir dir;
  const fs::path file = dir / "korvane.ini";
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    WriteFile(file, std::string("; mine") + eol + "[Controllers]" + eol +
                        "1=SLIDER A 176 1 L B 0 T 127" + eol + "[Settings]" + eol + "Period=20" +
                        eol);
    PrivateProfile profile(file);
    ASSERT_TRUE(profile.writeString("Settings", "Period", "30"));
    ASSERT_TRUE(profile.writeString("Button1", "b1Channel", "2"));
    EXPECT_EQ(ReadFile(file), std::string("; mine") + eol + "[Controllers]" + eol +
                                  "1=SLIDER A 176 1 L B 0 T 127" + eol + "[Settings]" + eol +
                                  "Period=30" + eol + eol + "[Button1]" + eol + "b1Channel=2" +
                                  eol);
  }
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"korvane.ini"});  // no new file left
}

TEST(WindowsTextFile, TheOldFilesAttributesCarryOver) {
  TempDir dir;
  const fs::path file = dir / "korvane.ini";
  WriteFile(file, "[Settings]\r\nPeriod=20\r\n");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  std::string error;
  ASSERT_TRUE(ReplaceTextFile(file, "[Settings]\r\nPeriod=30\r\n", error)) << error;
  EXPECT_EQ(ReadFile(file), "[Settings]\r\nPeriod=30\r\n");
  EXPECT_TRUE(Attributes(file) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(WindowsTextFile, AReadOnlyFileIsLeftAsItWasAndTheReasonTold) {
  TempDir dir;
  const fs::path file = dir / "korvane.ini";
  WriteFile(file, "[Settings]\r\nPeriod=20\r\n");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string error;
  EXPECT_FALSE(ReplaceTextFile(file, "new", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(file), "[Settings]\r\nPeriod=20\r\n");
  EXPECT_TRUE(Attributes(file) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"korvane.ini"});
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Windows replaces no file that another program holds open without sharing its removal
// (as most programs open files): the save fails and says why, and both files stay whole.
TEST(WindowsTextFile, AFileAnotherProgramHoldsIsNotReplaced) {
  TempDir dir;
  const fs::path file = dir / "korvane.ini";
  WriteFile(file, "[Settings]\r\nPeriod=20\r\n");
  const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string error;
  EXPECT_FALSE(ReplaceTextFile(file, "new", error));
  EXPECT_FALSE(error.empty());
  CloseHandle(held);
  EXPECT_EQ(ReadFile(file), "[Settings]\r\nPeriod=20\r\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"korvane.ini"});
  // One that shares its removal (as an editor that keeps the file open may) is replaced.
  const HANDLE sharing = CreateFileW(file.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(sharing, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(ReplaceTextFile(file, "new", error)) << error;
  CloseHandle(sharing);
  EXPECT_EQ(ReadFile(file), "new");
}

// A killed save leaves "<file>.XXXXXXXX.tmp" beside the file; the next start removes it,
// whatever the case of its name, and leaves every other name and a save under way alone.
TEST(WindowsTextFile, LeftoversAreFoundByNamesAsTheFileSystemComparesThem) {
  TempDir dir;
  const fs::path file = dir / "korvane.ini";
  WriteFile(file, "[Settings]\r\n");
  for (const char* name :
       {"korvane.ini.0123abcd.tmp", "KORVANE.INI.89ABCDEF.TMP", "korvane.ini.tmp",
        "korvane.ini.0123abcd.tmp.bak", "korvane.ini.0123abcg.tmp", "other.ini.01234567.tmp"})
    WriteFile(dir / name, "cut short");
  WriteFile(dir / "korvane.ini.55555555.tmp", "a save under way");
  const HANDLE underWay = CreateFileW((dir / "korvane.ini.55555555.tmp").c_str(), GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(underWay, INVALID_HANDLE_VALUE);
  RemoveLeftoverFiles(file);
  CloseHandle(underWay);
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<std::string>{"korvane.ini", "korvane.ini.0123abcd.tmp.bak",
                                      "korvane.ini.0123abcg.tmp", "korvane.ini.55555555.tmp",
                                      "korvane.ini.tmp", "other.ini.01234567.tmp"}));
}

TEST(WindowsTextFile, ReadsTellMissingFromUnreadable) {
  TempDir dir;
  EXPECT_EQ(ReadTextFile(dir / "none.ini").status, TextFileRead::Status::Missing);
  EXPECT_EQ(ReadTextFile(dir / "no" / "folder.ini").status, TextFileRead::Status::Missing);
  fs::create_directory(dir / "folder.ini");
  const TextFileRead folder = ReadTextFile(dir / "folder.ini");
  EXPECT_EQ(folder.status, TextFileRead::Status::Unreadable);
  EXPECT_EQ(folder.reason, "Is a directory");
  WriteFile(dir / "big.ini", std::string(5000, 'x'));
  EXPECT_EQ(ReadTextFile(dir / "big.ini", 4999).status, TextFileRead::Status::Unreadable);
  const TextFileRead whole = ReadTextFile(dir / "big.ini", 5000);
  EXPECT_EQ(whole.status, TextFileRead::Status::Read);
  EXPECT_EQ(whole.text.size(), 5000u);
  // A file held without sharing its reading cannot be read: a reason, not a wrong text.
  const HANDLE locked =
      CreateFileW((dir / "big.ini").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  const TextFileRead refused = ReadTextFile(dir / "big.ini");
  CloseHandle(locked);
  EXPECT_EQ(refused.status, TextFileRead::Status::Unreadable);
  EXPECT_FALSE(refused.reason.empty());
}

// The settings' place: beside the program while a save could be made there, else in the
// user's application data, made at the first start as a copy of the file beside it.
TEST(WindowsSettingsPlace, BesideTheProgramWhileWritableElseInAppData) {
  const fs::path appData = UserConfigDirectory();
  ASSERT_FALSE(appData.empty());
  EXPECT_EQ(appData.filename(), "Korvane");
  wchar_t roaming[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", roaming, MAX_PATH), 0u);
  EXPECT_TRUE(fs::equivalent(appData.parent_path(), fs::path(roaming)));

  TempDir program, user;
  const fs::path beside = program / "korvane.ini";
  WriteFile(beside, "[Controllers]\r\n1=SLIDER A 176 1 L B 0 T 127\r\n");
  EXPECT_EQ(ChooseSettingsFile(beside, user / "Korvane"), beside);
  // A starter that may not be changed (a read-only file beside the program): the user's
  // own copy, made once, in the user's folder; the program's is left as it is.
  ASSERT_TRUE(SetFileAttributesW(beside.c_str(), FILE_ATTRIBUTE_READONLY));
  const fs::path chosen = ChooseSettingsFile(beside, user / "Korvane");
  EXPECT_EQ(chosen, user / "Korvane" / "korvane.ini");
  EXPECT_EQ(ReadFile(chosen), ReadFile(beside));
  EXPECT_FALSE(Attributes(chosen) & FILE_ATTRIBUTE_READONLY);
  WriteFile(chosen, "[Settings]\r\nPeriod=30\r\n");
  EXPECT_EQ(ChooseSettingsFile(beside, user / "Korvane"), chosen);
  EXPECT_EQ(ReadFile(chosen), "[Settings]\r\nPeriod=30\r\n");  // never made again
  SetFileAttributesW(beside.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsSettingsPlace, TheProgramsOwnFolderIsWhereTheSystemSaysItIs) {
  wchar_t own[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
  const fs::path file = SettingsFile();
  EXPECT_EQ(file.filename(), "korvane.ini");
  // The test's folder may be written: the file is beside the test program.
  EXPECT_TRUE(fs::equivalent(file.parent_path(), fs::path(own).parent_path()));
}

}  // namespace
}  // namespace korvane
