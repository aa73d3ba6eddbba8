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

}  // namespace
}  // namespace korvane
