// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "settings/PrivateProfile.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::Unprivileged;
using test::WriteFile;

// Checks that writing one key changes that key and leaves the rest of the file byte for byte, and
// that a write that fails leaves the old file as it was. The WriteCase rows give the text before
// and after one writeString call and share a single parameterized test. The tests after them look
// at what the text cannot show: mode, owner, symbolic links and refused names. The failure tests
// provoke system errors and compare the message, the old text and, in most of them, the
// directory's entries, where a half-made file would show.
struct WriteCase {
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

// Escapes the text before the write, so the line breaks that tell two cases apart can be seen in a
// failure.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.before)) << " [" << c.section << "] " << c.key
      << "=" << c.value;
}

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheKey) {
  const WriteCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "korvane.ini", c.before);
  PrivateProfile profile(dir / "korvane.ini");
  std::string error;
  // A failed write ends the test here with its message, before the comparisons that would mean
  // nothing.
  ASSERT_TRUE(profile.writeString(c.section, c.key, c.value, &error)) << error;
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), c.after);
  // The default "?" is no case's value, so a key that was not found cannot pass for one written
  // empty.
  EXPECT_EQ(profile.getString(c.section, c.key, "?", 100), c.value);
}

// A replacement touches the value alone, together with any quotes around it, and of two equal keys
// the first. A new key goes in right after the section's last key, ahead of comments that follow,
// or after the section line if there are no keys. If the last line has no line break it gets one
// first. A new section is set off by a blank line unless one is there already or the file is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        // Replace: the key's spelling, the spacing and the line ending stay.
        WriteCase{"[Settings]\nPeriod=20\n", "Settings", "Period", "30", "[Settings]\nPeriod=30\n"},
        WriteCase{"[settings]\n  PERIOD = 20  \n", "Settings", "Period", "-1",
                  "[settings]\n  PERIOD = -1  \n"},
        WriteCase{"[Settings]\r\nPeriod=20\r\nX=1\r\n", "Settings", "Period", "1000",
                  "[Settings]\r\nPeriod=1000\r\nX=1\r\n"},
        WriteCase{"[Settings]\nPeriod=\n", "Settings", "Period", "5", "[Settings]\nPeriod=5\n"},
        WriteCase{"[Settings]\nPeriod=\"20\"\n", "Settings", "Period", "5",
                  "[Settings]\nPeriod=5\n"},
        WriteCase{"[Settings]\nPeriod=20", "Settings", "Period", "5", "[Settings]\nPeriod=5"},
        WriteCase{"[Settings]\nPeriod=20\n", "Settings", "Period", "", "[Settings]\nPeriod=\n"},
        WriteCase{"[S]\nk=1\nk=2\n", "S", "k", "3", "[S]\nk=3\nk=2\n"},
        // Add a key: after the section's last key, in that line's ending.
        WriteCase{"[Settings]\nResolution=600\n\n[Other]\nk=v\n", "Settings", "Period", "30",
                  "[Settings]\nResolution=600\nPeriod=30\n\n[Other]\nk=v\n"},
        WriteCase{"[Settings]\r\nResolution=600\r\n; end\r\n", "Settings", "Period", "30",
                  "[Settings]\r\nResolution=600\r\nPeriod=30\r\n; end\r\n"},
        WriteCase{"[Settings]\n; no keys yet\n[Other]\n", "Settings", "Period", "30",
                  "[Settings]\nPeriod=30\n; no keys yet\n[Other]\n"},
        WriteCase{"[Settings]\nResolution=600", "Settings", "Period", "30",
                  "[Settings]\nResolution=600\nPeriod=30\n"},
        WriteCase{"[A]\nk=1\n[B]\n[A]\nk=2\n", "A", "j", "3", "[A]\nk=1\nj=3\n[B]\n[A]\nk=2\n"},
        // Add a section: at the end, after a blank line, in the file's line ending.
        WriteCase{"[Controllers]\n1=SLIDER X 176 1 L\n", "Settings", "Period", "30",
                  "[Controllers]\n1=SLIDER X 176 1 L\n\n[Settings]\nPeriod=30\n"},
        WriteCase{"[Controllers]\r\n1=SLIDER X 176 1 L", "Settings", "Period", "30",
                  "[Controllers]\r\n1=SLIDER X 176 1 L\r\n\r\n[Settings]\r\nPeriod=30\r\n"},
        WriteCase{"; just a comment\n\n", "Settings", "Period", "30",
                  "; just a comment\n\n[Settings]\nPeriod=30\n"},
        WriteCase{"", "Settings", "Period", "30", "[Settings]\nPeriod=30\n"},
        WriteCase{"[S]\nk=1\r", "T", "j", "2",
                  "[S]\nk=1\r\n\n[T]\nj=2\n"},  // a lone CR ends no line
        WriteCase{"\xEF\xBB\xBF[Settings]\r\n", "Settings", "Period", "30",
                  "\xEF\xBB\xBF[Settings]\r\nPeriod=30\r\n"}));

TEST(ProfileWriteFile, CreatesTheFileWithTheUsualMode) {
  TempDir dir;
  // The mask belongs to the whole process. The result is kept in a variable so that the old mask
  // is back before the ASSERT, which may leave the test.
  const mode_t oldMask = ::umask(022);
  PrivateProfile profile(dir / "korvane.ini");
  const bool written = profile.writeString("Settings", "Period", "30");
  ::umask(oldMask);
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), "[Settings]\nPeriod=30\n");
  // Mode 0666 less the mask 022 is 0644.
  EXPECT_EQ(fs::status(dir / "korvane.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST(ProfileWriteFile, KeepsPermissionsAndOwner) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", "[Settings]\nPeriod=20\n");
  // 0640 differs from the 0644 a new file would get under the common mask, so a mode that was not
  // carried over shows.
  ASSERT_EQ(::chmod((dir / "korvane.ini").c_str(), 0640), 0);
  // Giving a file to another owner takes root's rights; without them the owner check still runs,
  // with the test's own user.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "korvane.ini").c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat((dir / "korvane.ini").c_str(), &before), 0);

  ASSERT_TRUE(PrivateProfile(dir / "korvane.ini").writeString("Settings", "Period", "30"));
  struct stat after {};
  ASSERT_EQ(::stat((dir / "korvane.ini").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not rewritten in place
  // The new file is another inode, so it has mode and owner of the old one just because the writer
  // copied them.
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST(ProfileWriteFile, WritesThroughASymbolicLink) {
  TempDir dir;
  fs::create_directory(dir / "dotfiles");
  WriteFile(dir / "dotfiles" / "korvane.ini", "[Settings]\nPeriod=20\n");
  fs::create_symlink(dir / "dotfiles" / "korvane.ini", dir / "korvane.ini");

  ASSERT_TRUE(PrivateProfile(dir / "korvane.ini").writeString("Settings", "Period", "30"));
  // Renaming the new file onto the link would leave a plain file here and the old text in
  // dotfiles, so the link has to be followed first.
  EXPECT_TRUE(fs::is_symlink(dir / "korvane.ini"));
  EXPECT_EQ(ReadFile(dir / "dotfiles" / "korvane.ini"), "[Settings]\nPeriod=30\n");
}

TEST(ProfileWriteFile, RefusesWhatWouldNotReadBack) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", "[S]\nk=1\n");
  PrivateProfile profile(dir / "korvane.ini");
  // Each row would be read back as something else: a line break in the value starts a line of its
  // own, "k=j" splits at its "=", "S]" ends the section name early, a leading space is trimmed,
  // and ";" or "[" turns the key into a comment or a section line.
  const char* const bad[][3] = {{"S", "k", "1\n[X]"}, {"S", "k=j", "1"}, {"S]", "k", "1"},
                                {"", "k", "1"},       {"S", " k", "1"},  {"S", ";k", "1"},
                                {"S", "[k", "1"},     {"S\r", "k", "1"}, {"S", "", "1"}};
  for (const auto& [section, key, value] : bad) {
    std::string error;
    EXPECT_FALSE(profile.writeString(section, key, value, &error)) << section << " " << key;
    EXPECT_FALSE(error.empty());
  }
  // Checked once after all the refusals, as none of them may have touched the file.
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), "[S]\nk=1\n");
}

// A set makes the comparison independent of the order in which the directory lists its files.
std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

constexpr const char* kUserFile =
    "[Controllers]\r\n1=SLIDER Modulation 176 1 L B 0 T 127\r\n"
    "\r\n[Settings]\r\nPeriod=20\r\n";

// Each failure leaves the directory as it was: the old file whole, no new file beside it.
TEST(ProfileWriteFailure, ParentIsARegularFile) {
  TempDir dir;
  WriteFile(dir / "program", "not a directory");
  std::string error;
  EXPECT_FALSE(PrivateProfile(dir / "program" / "korvane.ini").writeString("S", "k", "1", &error));
  // The expected messages are the system's own texts, here the one for ENOTDIR.
  EXPECT_EQ(error, "Not a directory");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"program"});
}

TEST(ProfileWriteFailure, DirectoryInTheFilesPlace) {
  TempDir dir;
  fs::create_directory(dir / "korvane.ini");
  std::string error;
  EXPECT_FALSE(PrivateProfile(dir / "korvane.ini").writeString("S", "k", "1", &error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_TRUE(fs::is_directory(dir / "korvane.ini"));
  // The single name also shows that no temporary file was left when the directory could not be
  // replaced.
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"korvane.ini"});
}

TEST(ProfileWriteFailure, ReadOnlyFileInAWritableDirectory) {
  TempDir dir;
  // Everyone may create and rename files here, so the directory is no obstacle. Renaming over a
  // file does not ask for write permission on that file, so the writer has to look at the
  // read-only mode itself.
  fs::permissions(dir.path(), fs::perms::all);
  WriteFile(dir / "korvane.ini", kUserFile);
  fs::permissions(dir / "korvane.ini",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::string error;
  {
    // Permission bits do not hold root back, so the write runs while `nobody` is in scope. The
    // block ends before the file and the directory are checked.
    Unprivileged nobody;
    EXPECT_FALSE(
        PrivateProfile(dir / "korvane.ini").writeString("Settings", "Period", "30", &error));
  }
  EXPECT_EQ(error, "Permission denied");
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), kUserFile);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"korvane.ini"});
}

TEST(ProfileWriteFailure, ReadOnlyDirectory) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kUserFile);
  fs::permissions(dir / "korvane.ini", fs::perms::all);  // the file alone would allow it
  // Without write permission on the directory no new file can be made beside the old one, and the
  // old one must not be rewritten in place instead.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  std::string error;
  {
    Unprivileged nobody;
    EXPECT_FALSE(
        PrivateProfile(dir / "korvane.ini").writeString("Settings", "Period", "30", &error));
  }
  EXPECT_EQ(error, "Permission denied");
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), kUserFile);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"korvane.ini"});
}

TEST(ProfileWriteFailure, FileThatCannotBeReadIsNotOverwritten) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  WriteFile(dir / "korvane.ini", kUserFile);
  // The file can be written but not read, so the writer cannot learn what it has to preserve.
  fs::permissions(dir / "korvane.ini",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  std::string error;
  {
    Unprivileged nobody;
    const PrivateProfile profile(dir / "korvane.ini");
    EXPECT_EQ(profile.getInt("Settings", "Period", 50), 50);  // read as missing
    // Reading takes such a file as missing, but writing must not: starting from an empty text
    // would replace the controllers and all else with a lone Period key.
    EXPECT_FALSE(
        PrivateProfile(dir / "korvane.ini").writeString("Settings", "Period", "30", &error));
  }
  EXPECT_EQ(error, "Permission denied");
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), kUserFile);
}

// The file system runs out of room in the middle of writing the new file.
TEST(ProfileWriteFailure, NoRoomLeavesTheOldFileWhole) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kUserFile);
  // A write past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the write fail with EFBIG.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit goes down, so it can be raised again without special rights. Sixteen bytes
  // are fewer than kUserFile has, so the new file cannot be completed.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // The result is held until the limit and the signal handler are restored, because both apply to
  // the whole test process.
  const bool written =
      PrivateProfile(dir / "korvane.ini").writeString("Settings", "Period", "30", &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), kUserFile);
  // The new file that was begun must be removed again after the failure.
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"korvane.ini"});
}

}  // namespace
}  // namespace korvane
