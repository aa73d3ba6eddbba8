// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/MessageWords.h"

namespace korvane {
namespace {

TEST(MessageWords, EachKindOfMessageInAMusiciansWords) {
  const struct {
    std::uint32_t word;
    const char* words;
  } cases[] = {
      {0x614AB0, "CC 74 = 97, ch 1"},        {0x7F3C90, "Note C4 (60) on, ch 1"},
      {0x003C9F, "Note C4 (60) off, ch 16"},  // velocity 0 is an off
      {0x403C81, "Note C4 (60) off, ch 2"},  {0x2040A2, "Pressure 32 on note E4 (64), ch 3"},
      {0x05C3, "Program 5, ch 4"},           {0x64D0, "Pressure 100, ch 1"},
      {0xE0, "Pitch bend 0, ch 1"},          {0x4000E0, "Pitch bend 8192, ch 1"},
      {0x7F7FE0, "Pitch bend 16383, ch 1"},  {0xFF, "System message FF"},
      {0xFFFFFFB0, "CC 127 = 127, ch 1"},  // bits above the three bytes are not looked at
  };
  for (const auto& c : cases) EXPECT_EQ(MessageWords(c.word), c.words) << std::hex << c.word;
}

// The monitor's words keep the channel apart, name the controllers that have a name, tell
// a note on of velocity 0 for the off it is, and give the bend from its centre, signed.
TEST(MessageWords, TheMonitorsWordsForEachKind) {
  const struct {
    std::uint32_t word;
    const char* words;
    int channel;
  } cases[] = {
      {0x643C90, "Note on C4 (60), velocity 100", 1},
      {0x003C9F, "Note off C4 (60), velocity 0 (a note on)", 16},
      {0x403D81, "Note off C#4 (61), velocity 64", 2},
      {0x614AB0, "CC 74 Cutoff = 97", 1},
      {0x7F40B3, "CC 64 Sustain = 127", 4},
      {0x0014B0, "CC 20 = 0", 1},  // no name
      {0x00E0, "Pitch bend -8192", 1},
      {0x4000E5, "Pitch bend 0", 6},
      {0x4001E0, "Pitch bend +1", 1},
      {0x7F7FE0, "Pitch bend +8191", 1},
      {0x05C3, "Program 5", 4},
      {0x64D0, "Channel pressure 100", 1},
      {0x2040A2, "Poly pressure E4 (64) = 32", 3},
      {0xF8, "Clock", 0},
      {0xFA, "Start", 0},
      {0xF1, "System message F1", 0},
  };
  for (const auto& c : cases) {
    const MonitorMessage shown = MonitorWords(c.word);
    EXPECT_EQ(shown.words, c.words) << std::hex << c.word;
    EXPECT_EQ(shown.channel, c.channel) << std::hex << c.word;
  }
}

}  // namespace
}  // namespace korvane
