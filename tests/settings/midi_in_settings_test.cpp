// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input's and the pad's feedback keys: read with their limits, and written only
// where they changed, so that a file opened and closed unchanged keeps every byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "settings/MidiInSettings.h"
#include "settings/PrivateProfile.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

MidiInSettings ReadText(const std::string& text) {
  test::TempDir dir;
  test::WriteFile(dir / "korvane.ini", text);
  return ReadMidiInSettings(ProfileSnapshot(dir / "korvane.ini"));
}

TEST(MidiInSettings, AFileWithoutTheSectionsListensToNothingAndGivesNoFeedback) {
  EXPECT_EQ(ReadText("[Settings]\nResolution=100\n"), MidiInSettings{});
  EXPECT_EQ(ReadText(""), MidiInSettings{});
}

TEST(MidiInSettings, ReadsEveryKeyAndLimitsWhatLiesOutsideItsRange) {
  const MidiInSettings s = ReadText(
      "[MidiIn]\nKind=jack\nName=a2j:Keys [20] (capture): MIDI 1\nClock=1\n"
      "[PadFeedback]\nRumble=notes\nRumbleChannel=99\nLight=Controller\n"
      "LightController=300\nLightChannel=-4\n");
  ASSERT_TRUE(s.input.kind);
  EXPECT_EQ(*s.input.kind, MidiInKind::Jack);
  EXPECT_EQ(s.input.name, "a2j:Keys [20] (capture): MIDI 1");
  EXPECT_TRUE(s.followClock);
  EXPECT_EQ(s.feedback.rumble, RumbleFrom::Notes);
  EXPECT_EQ(s.feedback.rumbleChannel, 16);
  EXPECT_EQ(s.feedback.light, LightFrom::Controller);
  EXPECT_EQ(s.feedback.lightController, 127);
  EXPECT_EQ(s.feedback.lightChannel, 0);
}

TEST(MidiInSettings, WordsItDoesNotKnowAndAKindWithoutANameReadAsNone) {
  const MidiInSettings s =
      ReadText("[MidiIn]\nKind=USB\nName=Keys\n[PadFeedback]\nRumble=Always\nLight=Disco\n");
  EXPECT_FALSE(s.input.kind);
  EXPECT_EQ(s.feedback.rumble, RumbleFrom::None);
  EXPECT_EQ(s.feedback.light, LightFrom::None);
  EXPECT_FALSE(ReadText("[MidiIn]\nKind=ALSA\nName=\n").input.kind);
}

TEST(MidiInSettings, EachLightReadsBackAsWritten) {
  for (const LightFrom light : {LightFrom::Controller, LightFrom::Notes, LightFrom::Set,
                                LightFrom::Octave, LightFrom::Shift}) {
    const std::string text = "[PadFeedback]\nLight=" + std::string(LightFromText(light)) + "\n";
    EXPECT_EQ(ReadText(text).feedback.light, light) << text;
  }
}

TEST(MidiInSettings, TheCloseWritesOnlyWhatChangedAndItReadsBack) {
  test::TempDir dir;
  const std::string original = "; mine\n[MidiIn]\nClock=1\n[PadFeedback]\nLight=Set\n";
  test::WriteFile(dir / "korvane.ini", original);
  const MidiInSettings read = ReadMidiInSettings(ProfileSnapshot(dir / "korvane.ini"));
  EXPECT_TRUE(MidiInWrites(read, read).empty());

  MidiInSettings now = read;
  now.input = {MidiInKind::Virtual, "Korvane:midi_in"};
  now.feedback.rumble = RumbleFrom::Notes;
  now.feedback.rumbleChannel = 10;
  const auto writes = MidiInWrites(read, now);
  ASSERT_EQ(writes.size(), 4u);  // Kind and Name, Rumble, RumbleChannel
  PrivateProfile profile(dir / "korvane.ini");
  ASSERT_TRUE(profile.writeStrings(writes));
  EXPECT_EQ(ReadMidiInSettings(ProfileSnapshot(dir / "korvane.ini")), now);

  // No input chosen again: both keys say none.
  MidiInSettings none = now;
  none.input = {};
  ASSERT_TRUE(profile.writeStrings(MidiInWrites(now, none)));
  EXPECT_EQ(ReadMidiInSettings(ProfileSnapshot(dir / "korvane.ini")), none);
}

}  // namespace
}  // namespace korvane
