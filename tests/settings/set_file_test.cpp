// SPDX-License-Identifier: GPL-3.0-or-later
// A set in a file of its own: written with the keys its section has in the settings file,
// read back as the settings' sets are, and a file that is no set file refused with why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "settings/SetSettings.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const SetupSet kLive{"Live",
                     {{"Settings/Resolution", "300"},
                      {"HorisontalAxis/xControllerID", "1"},
                      {"HorisontalAxis/xDefinition", "2 Vol 1"},
                      {"Pad.South/Toggle", "1"},
                      {"Pad.RightX/ControllerID", "0"}},
                     "Pad.West",
                     true};

bool Same(const SetupSet& a, const SetupSet& b) {
  return a.name == b.name && a.keys == b.keys && a.button == b.button && a.whole == b.whole;
}

TEST(SetFile, HoldsTheSetsSectionAndReadsBackAsIt) {
  TempDir dir;
  const auto file = dir / "Live.ini";
  std::string error;
  ASSERT_TRUE(ExportSet(file, kLive, &error)) << error;
  const std::string text = ReadFile(file);
  // The same keys as in the settings file, after a comment.
  EXPECT_EQ(text.substr(text.find("[Set.Live]")),
            "[Set.Live]\nButton=Pad.West\nWhole=1\nSettings/Resolution=300\n"
            "HorisontalAxis/xControllerID=1\nHorisontalAxis/xDefinition=2 Vol 1\n"
            "Pad.South/Toggle=1\nPad.RightX/ControllerID=0\n");
  EXPECT_EQ(text.rfind("; ", 0), 0u);
  const std::optional<SetupSet> read = ImportSet(file, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_TRUE(Same(*read, kLive));
  // Written again over the old file; a set written by hand keeps only what it names.
  SetupSet partial{"Quiet", {{"Pad.South/Toggle", "0"}}};
  ASSERT_TRUE(ExportSet(file, partial, &error)) << error;
  EXPECT_EQ(ReadFile(file).find("Live"), std::string::npos);
  ASSERT_TRUE(ImportSet(file, &error));
  EXPECT_TRUE(Same(*ImportSet(file, &error), partial));
  EXPECT_FALSE(ExportSet(file, SetupSet{" Bad", {}}, &error));
  EXPECT_EQ(error, "A set's name cannot begin or end with a space.");
}

TEST(SetFile, ASettingsFileGivesItsFirstSet) {
  TempDir dir;
  const auto file = dir / "korvane.ini";
  WriteFile(file,
            "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n[Sets]\nActive=B\n"
            "[Set. Bad]\nPad.South/Toggle=1\n[Set.A]\nPad.South/Toggle=1\nNoSlash=1\n"
            "[Set.B]\nPad.East/Toggle=1\n");
  std::string error;
  const std::optional<SetupSet> read = ImportSet(file, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->name, "A");  // a section that names no set is passed over
  EXPECT_EQ(read->keys, (SetKeys{{"Pad.South/Toggle", "1"}}));
}

TEST(SetFile, WhatHoldsNoSetIsRefusedWithWhy) {
  TempDir dir;
  WriteFile(dir / "none.ini", "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n");
  WriteFile(dir / "big.ini", "[Set.Big]\n" + std::string(kLargestSetFile, ';'));
  ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"missing.ini", "There is no such file."},
      {"none.ini", "It holds no set: no [Set.<name>] section."},
      {"fifo.ini", "It is not a regular file."},
      {"", "It is not a regular file."},  // the folder
      {"big.ini", "It is larger than a set file can be (16 MB)."},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ImportSet(dir / c.name, &error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
  }
}

}  // namespace
}  // namespace korvane
