// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "settings/PrivateProfile.h"
#include "settings/Settings.h"
#include "settings/TextFile.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::TempDir;
using test::WriteFile;

// Checks how values are looked up in an ini file: the number rules, the limits on strings, the
// listing of keys, and what comes back when the file or a part of it is missing. The number rules
// are a table of IntCase rows, each written to a fresh file and read by the one parameterized
// test. Its default, 77, is no row's number in the file, so a fallback can be told from a value
// that parsed as 0. The later tests write their own files and also cover ReadTextFile,
// ProfileSnapshot and the reader made from it.
struct IntCase {
  const char* file;
  const char* section;
  const char* key;
  std::int32_t expected;  // read with the default 77
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of IntCase.
// PrintToString escapes the line breaks, which keeps a failing case on one line.
void PrintTo(const IntCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.file)) << " [" << c.section << "] " << c.key;
}

// Adds nothing of its own; it ties the row type to the tests and to the table below.
class ProfileInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileInt, ReadsAsDecimalWithDefault) {
  const IntCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "korvane.ini", c.file);
  EXPECT_EQ(PrivateProfile(dir / "korvane.ini").getInt(c.section, c.key, 77), c.expected)
      << "file: " << c.file;
}

// An empty or blank value, or a pair of quotes around nothing, counts as missing and gives 77,
// while text without leading digits gives 0. Reading stops at the first character that is no
// digit, so 0x10 is 0. Large numbers wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1, and
// 2147483648 becomes INT32_MIN. A section line without its "]" still opens the section, but a
// second section of the same name is not searched.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileInt,
    ::testing::Values(
        IntCase{"[Settings]\nPeriod=20\n", "Settings", "Period", 20},
        IntCase{"[Settings]\nPeriod=-1\n", "Settings", "Period", -1},
        IntCase{"[Settings]\nPeriod=+5\n", "Settings", "Period", 5},
        IntCase{"[Settings]\nPeriod=007\n", "Settings", "Period", 7},
        IntCase{"[Settings]\nPeriod=12x\n", "Settings", "Period", 12},
        IntCase{"[Settings]\nPeriod=-12x\n", "Settings", "Period", -12},
        IntCase{"[Settings]\nPeriod=12 34\n", "Settings", "Period", 12},
        IntCase{"[Settings]\nPeriod=abc\n", "Settings", "Period", 0},
        IntCase{"[Settings]\nPeriod=-\n", "Settings", "Period", 0},
        IntCase{"[Settings]\nPeriod=- 5\n", "Settings", "Period", 0},
        IntCase{"[Settings]\nPeriod=0x10\n", "Settings", "Period", 0},
        IntCase{"[Settings]\nPeriod=\n", "Settings", "Period", 77},
        IntCase{"[Settings]\nPeriod=   \n", "Settings", "Period", 77},
        IntCase{"[Settings]\nPeriod=\"\"\n", "Settings", "Period", 77},
        IntCase{"[Settings]\nPeriod=\"42\"\n", "Settings", "Period", 42},
        IntCase{"[Settings]\nPeriod='42'\n", "Settings", "Period", 42},
        IntCase{"[Settings]\nPeriod=2147483647\n", "Settings", "Period", 2147483647},
        IntCase{"[Settings]\nPeriod=2147483648\n", "Settings", "Period", INT32_MIN},
        IntCase{"[Settings]\nPeriod=-2147483648\n", "Settings", "Period", INT32_MIN},
        IntCase{"[Settings]\nPeriod=4294967297\n", "Settings", "Period", 1},
        IntCase{"[Settings]\nPeriod=99999999999999999999\n", "Settings", "Period", 1661992959},
        // Names: letter case, white space, CR LF.
        IntCase{"[settings]\nPERIOD=20\n", "Settings", "Period", 20},
        IntCase{"  [ Settings ]  \n\t Period \t=\t 20 \t\n", "Settings", "Period", 20},
        IntCase{"[Settings]\r\nPeriod=20\r\n", "Settings", "Period", 20},
        IntCase{"[Settings]\r\nPeriod=20", "Settings", "Period", 20},
        IntCase{"\xEF\xBB\xBF[Settings]\r\nPeriod=20\r\n", "Settings", "Period", 20},
        // Missing pieces give the default.
        IntCase{"", "Settings", "Period", 77},
        IntCase{"[Settings]\nResolution=20\n", "Settings", "Period", 77},
        IntCase{"[Other]\nPeriod=20\n", "Settings", "Period", 77},
        IntCase{"Period=20\n[Settings]\n", "Settings", "Period", 77},
        IntCase{"[Settings\nPeriod=20\n", "Settings", "Period", 20},
        IntCase{"[Settings]\n;Period=20\n#Period=21\nPeriod 22\n", "Settings", "Period", 77},
        IntCase{"[Settings]\n=5\nPeriodX=6\n", "Settings", "Period", 77},
        // The first of two counts.
        IntCase{"[Settings]\nPeriod=20\nPeriod=30\n", "Settings", "Period", 20},
        IntCase{"[Settings]\nX=1\n[Other]\n[SETTINGS]\nPeriod=30\n", "Settings", "Period", 77},
        IntCase{"[A]\nk=1\n[B]\nk=2\n[A]\nk=3\n", "B", "k", 2}));

TEST(ProfileRead, MissingFileGivesDefaults) {
  TempDir dir;
  const PrivateProfile profile(dir / "korvane.ini");
  // Making the profile succeeded without a file; the default comes in at the lookup.
  EXPECT_EQ(profile.getInt("Settings", "Period", 50), 50);
  EXPECT_EQ(profile.getString("Controllers", "1", "dflt", 80), "dflt");
}

TEST(ProfileRead, UnreadableFileCountsAsMissing) {
  TempDir dir;
  std::filesystem::create_directory(dir / "korvane.ini");  // a directory in the file's place
  // This file does hold Period=20, so the 50 expected for the path through it shows that its text
  // was not used.
  WriteFile(dir / "plain", "[Settings]\nPeriod=20\n");
  EXPECT_EQ(PrivateProfile(dir / "korvane.ini").getInt("Settings", "Period", 50), 50);
  // A path through a regular file, as if the program's directory were a file.
  EXPECT_EQ(PrivateProfile(dir / "plain" / "korvane.ini").getInt("Settings", "Period", 50), 50);
  EXPECT_EQ(PrivateProfile("/dev/null").getInt("Settings", "Period", 50), 50);
}

// The read is sized by the file: every byte comes back whatever the size, around the
// smallest buffer included, and a file that gives no size (those of /proc) is read whole.
TEST(ProfileRead, EveryByteOfTheFileIsReadWhateverItsSize) {
  TempDir dir;
  // The sizes cover an empty file, one byte, both sides of 4096, and a file much larger than that.
  for (const std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 300001u}) {
    std::string text(size, '\0');
    // The pattern repeats after 251 bytes, which does not divide 4096, so a block read twice or
    // left out shifts it and shows. It has zero bytes too, where a C string would end.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 % 251);
    WriteFile(dir / "korvane.ini", text);
    const TextFileRead read = ReadTextFile(dir / "korvane.ini");
    EXPECT_EQ(read.status, TextFileRead::Status::Read) << size;
    // Comparing inside EXPECT_TRUE keeps up to 300001 bytes out of the failure message; the two
    // sizes are printed instead.
    EXPECT_TRUE(read.text == text) << size << " bytes written, " << read.text.size() << " read";
  }
  // Several pages of text behind a size of 0: the buffer grows until the end.
  const TextFileRead maps = ReadTextFile("/proc/self/smaps");
  ASSERT_EQ(maps.status, TextFileRead::Status::Read);
  EXPECT_GT(maps.text.size(), 4096u);
  // A line break at the very end shows that the last line was not cut off.
  EXPECT_EQ(maps.text.back(), '\n');
}

TEST(ProfileRead, StringKeepsInnerSpaceAndIsCutLikeAFixedBuffer) {
  TempDir dir;
  // Longer than the size of 80 asked for below, so it has to be cut.
  const std::string long_value(100, 'v');
  WriteFile(dir / "korvane.ini",
            "[Controllers]\r\n"
            "1 =  SLIDER Modulation 176 1 L ; comment stays  \r\n"
            "2=" +
                long_value +
                "\r\n"
                "3=\"quoted \"\r\n"
                "4=\"unmatched'\r\n"
                "5=\"\r\n"
                "6=\r\n");
  const PrivateProfile profile(dir / "korvane.ini");
  // The spaces around the value go, but a ";" inside it starts no comment.
  EXPECT_EQ(profile.getString("controllers", "1", "", 80),
            "SLIDER Modulation 176 1 L ; comment stays");
  // The size counts a terminating null as in a C buffer, so 80 leaves room for 79 characters and 1
  // for none.
  EXPECT_EQ(profile.getString("Controllers", "2", "", 80), long_value.substr(0, 79));
  EXPECT_EQ(profile.getString("Controllers", "2", "", 1), "");
  // Size 0 must be handled by itself, since there is no "one less" to cut to.
  EXPECT_EQ(profile.getString("Controllers", "2", "", 0), "");
  // A matching pair of quotes is removed, and the space it protects stays. Quotes of different
  // kinds, or a single one, are part of the value.
  EXPECT_EQ(profile.getString("Controllers", "3", "", 80), "quoted ");
  EXPECT_EQ(profile.getString("Controllers", "4", "", 80), "\"unmatched'");
  EXPECT_EQ(profile.getString("Controllers", "5", "", 80), "\"");
  // Here getString differs from getInt, which gives the default for an empty value.
  EXPECT_EQ(profile.getString("Controllers", "6", "dflt", 80), "");  // present, though empty
  // The default is cut by the same rule: size 4 leaves three characters.
  EXPECT_EQ(profile.getString("Controllers", "7", "default", 4), "def");
}

TEST(ProfileRead, ServesTheDefinitionReader) {
  TempDir dir;
  WriteFile(dir / "korvane.ini",
            "[Controllers]\r\n1=SLIDER Modulation 176 1 L B 0 T 127\r\n"
            "4=BUTTON Sustain 176 64 L B 0 T 127 ; pedal\r\n");
  const ProfileSnapshot profile(dir / "korvane.ini");
  const ProfileReader read = MakeProfileReader(profile);
  EXPECT_EQ(read("Controllers", "1", 80), "SLIDER Modulation 176 1 L B 0 T 127");
  // The reader takes no default, so a missing definition comes back empty.
  EXPECT_EQ(read("Controllers", "2", 80), "");
  // Size 10 leaves nine characters, the space among them.
  EXPECT_EQ(read("Controllers", "4", 10), "BUTTON Su");
}

TEST(ProfileRead, KeysListsEveryKeyLineOfTheFirstSection) {
  TempDir dir;
  WriteFile(dir / "korvane.ini",
            "[Controllers]\r\n 1 = SLIDER A 1 \r\n; 2=comment\r\nfoot=\"BUTTON F\"\r\n"
            "=no name\r\nplain line\r\n1=BUTTON Again\r\n[Other]\r\n5=x\r\n"
            "[controllers]\r\n9=lost section\r\n");
  const PrivateProfile profile(dir / "korvane.ini");
  using Keys = std::vector<std::pair<std::string, std::string>>;
  // The pairs come in file order, trimmed and unquoted, and the repeated "1" is listed twice
  // although a lookup finds just the first. The comment, the line without a name and the line
  // without "=" are left out, and so is the second section of that name.
  EXPECT_EQ(profile.keys("CONTROLLERS"),
            (Keys{{"1", "SLIDER A 1"}, {"foot", "BUTTON F"}, {"1", "BUTTON Again"}}));
  EXPECT_EQ(profile.keys("Missing"), Keys{});
  EXPECT_EQ(PrivateProfile(dir / "none.ini").keys("Controllers"), Keys{});
}

TEST(ProfileRead, SeesAnEditMadeMeanwhile) {
  TempDir dir;
  // The same object answers both lookups and is made before the file exists, so it must go to the
  // disk for each one and keep no copy.
  const PrivateProfile profile(dir / "korvane.ini");
  EXPECT_EQ(profile.getInt("Settings", "Period", 50), 50);
  WriteFile(dir / "korvane.ini", "[Settings]\nPeriod=20\n");
  EXPECT_EQ(profile.getInt("Settings", "Period", 50), 20);
}

}  // namespace
}  // namespace korvane
