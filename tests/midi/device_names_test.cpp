// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the device list.
#include <gtest/gtest.h>

#include <cstring>

#include "midi/DeviceNames.h"

namespace korvane::midi {
namespace {

TEST(DeviceNames, AlsaClientAndPortNumbersAreDropped) {
  EXPECT_EQ(WithoutAlsaNumbers("Midi Through:Midi Through Port-0 14:0"),
            "Midi Through:Midi Through Port-0");
  // Only the final " 128:0" goes; the "(1234:0)" before it belongs to the port's name.
  EXPECT_EQ(WithoutAlsaNumbers("FLUID Synth (1234):Synth input port (1234:0) 128:0"),
            "FLUID Synth (1234):Synth input port (1234:0)");
  EXPECT_EQ(WithoutAlsaNumbers("NoNumbers"), "NoNumbers");
  // A colon alone is not enough: both sides must be numbers.
  EXPECT_EQ(WithoutAlsaNumbers("Ends in text a:b"), "Ends in text a:b");
  EXPECT_EQ(WithoutAlsaNumbers(""), "");
}

TEST(DeviceNames, EntriesFitTheFieldAndKeepTheirSuffix) {
  EXPECT_EQ(EntryName("TestSynth:midi_in", kJackSuffix), "TestSynth:midi_in (JACK)");
  // Whole, this would take 32 + 7 bytes. The port's name repeats the client's, so dropping the
  // client makes it fit uncut.
  EXPECT_EQ(EntryName("Midi Through:Midi Through Port-0", kAlsaSuffix),
            "Midi Through Port-0 (ALSA)");
  // Cut to 23 bytes, then 2 dots and the 7-byte suffix: 32 in all.
  EXPECT_EQ(EntryName("FLUID Synth (1234):Synth input port (1234:0)", kAlsaSuffix),
            "FLUID Synth (1234):Synt.. (ALSA)");
  EXPECT_EQ(EntryName("qsynth:a_port_named_far_too_long_to_fit", kJackSuffix),
            "qsynth:a_port_named_far.. (JACK)");
  EXPECT_EQ(EntryName("", kJackSuffix), "Unnamed port (JACK)");
  // The longest name that stays whole: 25 + 7 = 32.
  const std::string exact(25, 'x');
  EXPECT_EQ(EntryName(exact, kJackSuffix).size(), MAXPNAMELEN);
  EXPECT_EQ(EntryName(exact, kJackSuffix), exact + " (JACK)");
  EXPECT_EQ(kVirtualEntry.size() <= MAXPNAMELEN, true);
}

TEST(DeviceNames, ACutNeverSplitsAUtf8Character) {
  // 22 ASCII bytes, then "é" (2 bytes) across the cut at 23.
  const std::string name = std::string(22, 'a') + "\xC3\xA9" + "tail";
  // The whole character goes, leaving 22 + 2 + 7 = 31 bytes, one under the limit.
  EXPECT_EQ(EntryName(name, kJackSuffix), std::string(22, 'a') + ".. (JACK)");
}

TEST(DeviceNames, CapsHoldThirtyTwoCharactersWithoutNul) {
  MidiOutCaps caps;
  FillCaps(std::string(40, 'y'), caps);
  // A full field has no terminator, so the length is given explicitly.
  EXPECT_EQ(std::string(caps.szPname, MAXPNAMELEN), std::string(32, 'y'));
  // The same caps again: the shorter name must end with a NUL, or the old y's would follow it.
  FillCaps("short", caps);
  EXPECT_STREQ(caps.szPname, "short");
}

}  // namespace
}  // namespace korvane::midi
