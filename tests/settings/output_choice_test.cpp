// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered output: its [Output] section read and written by kind and full name,
// every other line of a hand-written file kept.
#include <gtest/gtest.h>

#include <string>

#include "settings/Settings.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr std::string_view kHandWritten =
    "; my studio\r\n"
    "[Controllers]\r\n"
    "SLIDER=Volume,B0 07 00,0,127\r\n"
    "[Output]\r\n"
    "; comments stay\r\n"
    "  Kind = JACK  \r\n"
    "Name=a2j:USB Keystation 61 [20] (capture): USB Keystation 61 MIDI 1\r\n"
    "Extra=kept\r\n"
    "[Settings]\r\n"
    "Resolution=600\r\n";

TEST(OutputChoice, AFileWithoutTheSectionRemembersNothing) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", "[Settings]\nResolution=600\n");
  EXPECT_FALSE(LoadOutputChoice(ProfileSnapshot(dir / "korvane.ini")).has_value());
  EXPECT_FALSE(LoadOutputChoice(ProfileSnapshot(dir / "missing.ini")).has_value());
}

TEST(OutputChoice, ReadsKindAndFullName) {
  const struct {
    std::string_view section;
    std::optional<MidiOutKind> kind;
    std::string name;
  } cases[] = {
      {"[Output]\nKind=JACK\nName=TestSynth:midi_in\n", MidiOutKind::Jack, "TestSynth:midi_in"},
      {"[output]\nkind=ALSA\nname=Midi Through:Midi Through Port-0\n", MidiOutKind::Alsa,
       "Midi Through:Midi Through Port-0"},
      {"[Output]\nKind=Virtual\nName=Korvane:midi_out\n", MidiOutKind::Virtual, "Korvane:midi_out"},
      {"[Output]\nKind=Synth\nName=FluidSynth\n", MidiOutKind::Synth, "FluidSynth"},
      {"[Output]\nKind=\nName=\n", std::nullopt, ""},               // the user chose None
      {"[Output]\nKind=MIDI\nName=Somewhere\n", std::nullopt, ""},  // a kind we do not know
      {"[Output]\nKind=JACK\n", std::nullopt, ""},                  // no name: nothing to find
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "korvane.ini", c.section);
    const auto choice = LoadOutputChoice(ProfileSnapshot(dir / "korvane.ini"));
    ASSERT_TRUE(choice.has_value()) << c.section;
    EXPECT_EQ(choice->kind, c.kind) << c.section;
    EXPECT_EQ(choice->name, c.name) << c.section;
  }
}

bool Save(PrivateProfile& file, const OutputChoice& choice) {
  return file.writeStrings(OutputChoiceWrites(choice));
}

TEST(OutputChoice, SavingWhatWasReadKeepsTheFileByteForByte) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kHandWritten);
  PrivateProfile file(dir / "korvane.ini");
  const auto choice = LoadOutputChoice(ProfileSnapshot(file.path()));
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->kind, MidiOutKind::Jack);
  ASSERT_TRUE(Save(file, *choice));
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), kHandWritten);
}

TEST(OutputChoice, AnotherChoiceChangesOnlyItsTwoValues) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kHandWritten);
  PrivateProfile file(dir / "korvane.ini");
  ASSERT_TRUE(Save(file, {MidiOutKind::Alsa, "Midi Through:Midi Through Port-0"}));
  std::string expected(kHandWritten);
  expected.replace(expected.find("JACK"), 4, "ALSA");
  const auto name = expected.find("a2j:");
  expected.replace(name, expected.find("\r\n", name) - name, "Midi Through:Midi Through Port-0");
  EXPECT_EQ(ReadFile(dir / "korvane.ini"), expected);

  ASSERT_TRUE(Save(file, {std::nullopt, "ignored"}));  // "None"
  const auto none = LoadOutputChoice(ProfileSnapshot(file.path()));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->kind.has_value());
  EXPECT_NE(ReadFile(dir / "korvane.ini").find("Extra=kept\r\n[Settings]\r\nResolution=600\r\n"),
            std::string::npos);
}

TEST(OutputChoice, AFileWithoutTheSectionGetsItAtTheEnd) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", "[Settings]\nResolution=600\n");
  PrivateProfile file(dir / "korvane.ini");
  ASSERT_TRUE(Save(file, {MidiOutKind::Jack, "TestSynth:midi_in"}));
  EXPECT_EQ(ReadFile(dir / "korvane.ini"),
            "[Settings]\nResolution=600\n\n[Output]\nKind=JACK\nName=TestSynth:midi_in\n");
}

}  // namespace
}  // namespace korvane
