// SPDX-License-Identifier: GPL-3.0-or-later
// Removing a key: only its lines go, every other byte of the file stays.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "settings/PrivateProfile.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct RemoveCase {
  const char* before;
  const char* section;
  const char* key;
  const char* after;
};

void PrintTo(const RemoveCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.before)) << " [" << c.section << "] " << c.key;
}

class ProfileRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(ProfileRemove, TakesOnlyTheKeysLines) {
  const RemoveCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "korvane.ini", c.before);
  PrivateProfile profile(dir / "korvane.ini");
  std::string error;
  ASSERT_TRUE(profile.removeKey(c.section, c.key, &error)) << error;
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), c.after);
  EXPECT_EQ(profile.getString(c.section, c.key, "gone", 100), "gone");

  IniDocument document(c.before);
  EXPECT_EQ(document.remove(c.section, c.key), std::string(c.before) != c.after);
  EXPECT_EQ(document.text(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRemove,
    ::testing::Values(
        // The other keys keep their names and numbers, comments and spacing stay.
        RemoveCase{"[Controllers]\n; mine\n1=SLIDER A 176 1 L\n2=SLIDER B 176 2 L\n"
                   "3=BUTTON C 144 60 L\n",
                   "Controllers", "2",
                   "[Controllers]\n; mine\n1=SLIDER A 176 1 L\n3=BUTTON C 144 60 L\n"},
        // CR LF line endings, names matched without regard to case and spacing.
        RemoveCase{"[controllers]\r\n  1 = x\r\n2=y\r\n", "Controllers", "1",
                   "[controllers]\r\n2=y\r\n"},
        // The last line without a line ending.
        RemoveCase{"[Controllers]\n1=x\n2=y", "Controllers", "2", "[Controllers]\n1=x\n"},
        // A key given twice: both go, or the second would come back.
        RemoveCase{"[Controllers]\n5=a\n6=b\n5=c\n[Settings]\n5=keep\n", "Controllers", "5",
                   "[Controllers]\n6=b\n[Settings]\n5=keep\n"},
        // Only the first section of a name counts, for removing as for reading.
        RemoveCase{"[Controllers]\n1=a\n[Other]\n[Controllers]\n1=b\n", "Controllers", "1",
                   "[Controllers]\n[Other]\n[Controllers]\n1=b\n"},
        // Nothing to remove: the file is not touched.
        RemoveCase{"[Controllers]\n1=a\n", "Controllers", "2", "[Controllers]\n1=a\n"},
        RemoveCase{"[Settings]\nPeriod=20\n", "Controllers", "1", "[Settings]\nPeriod=20\n"},
        RemoveCase{"", "Controllers", "1", ""}));

TEST(ProfileRemoveFile, MissingKeyOrFileWritesNothing) {
  TempDir dir;
  PrivateProfile profile(dir / "korvane.ini");
  EXPECT_TRUE(profile.removeKey("Controllers", "1"));
  EXPECT_FALSE(std::filesystem::exists(dir / "korvane.ini"));
}

TEST(ProfileRemoveFile, ReplacesTheFileAsAWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows replaces no file that a reader holds (tests/windows checks that)";
#endif
  TempDir dir;
  WriteFile(dir / "korvane.ini", "[Controllers]\n1=a\n2=b\n");
  const auto before = std::filesystem::status(dir / "korvane.ini");
  PrivateProfile profile(dir / "korvane.ini");
  // A reader that holds the old file keeps reading it whole: the new one is renamed over it.
  std::ifstream held(dir / "korvane.ini", std::ios::binary);
  ASSERT_TRUE(profile.removeKey("Controllers", "1"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(held), {}), "[Controllers]\n1=a\n2=b\n");
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), "[Controllers]\n2=b\n");
  EXPECT_EQ(std::filesystem::status(dir / "korvane.ini").permissions(), before.permissions());
}

TEST(ProfileRemoveFailure, UnreadableFileIsLeftAlone) {
  TempDir dir;
  std::filesystem::create_directory(dir / "korvane.ini");
  PrivateProfile profile(dir / "korvane.ini");
  std::string error;
  EXPECT_FALSE(profile.removeKey("Controllers", "1", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "korvane.ini"));
}

}  // namespace
}  // namespace korvane
