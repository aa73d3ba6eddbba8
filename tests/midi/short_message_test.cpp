// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting short message words into MIDI messages, for every possible status byte.
#include <gtest/gtest.h>

#include <random>

#include "midi/ShortMessage.h"

namespace korvane::midi {
namespace {

TEST(MessageLength, FollowsMidi10ForEveryStatus) {
  for (int s = 0; s < 0x80; ++s) EXPECT_EQ(MessageLength(static_cast<std::uint8_t>(s)), 0);
  for (int s = 0x80; s < 0xC0; ++s) EXPECT_EQ(MessageLength(static_cast<std::uint8_t>(s)), 3);
  for (int s = 0xC0; s < 0xE0; ++s) EXPECT_EQ(MessageLength(static_cast<std::uint8_t>(s)), 2);
  for (int s = 0xE0; s < 0xF0; ++s) EXPECT_EQ(MessageLength(static_cast<std::uint8_t>(s)), 3);
  const int system[16] = {0, 2, 3, 2, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int s = 0xF0; s <= 0xFF; ++s)
    EXPECT_EQ(MessageLength(static_cast<std::uint8_t>(s)), system[s - 0xF0]) << s;
}

TEST(RunningStatus, ChannelMessagesSetItSystemCommonClearsItRealTimeKeepsIt) {
  RunningStatus running;
  MidiBytes m;
  EXPECT_EQ(running.cut(0x4040, m), MMSYSERR_INVALPARAM);  // none yet
  ASSERT_EQ(running.cut(0x404093, m), MMSYSERR_NOERROR);
  running.sent(m);
  EXPECT_EQ(running.status(), 0x93);
  ASSERT_EQ(running.cut(0x00FEF8, m), MMSYSERR_NOERROR);  // clock: its data bytes are ignored
  EXPECT_EQ(m.size, 1);
  running.sent(m);
  EXPECT_EQ(running.status(), 0x93);
  ASSERT_EQ(running.cut(0xAA7F41, m), MMSYSERR_NOERROR);
  EXPECT_EQ(m.size, 3);
  EXPECT_EQ(m.data[0], 0x93);
  EXPECT_EQ(m.data[1], 0x41);
  EXPECT_EQ(m.data[2], 0x7F);
  ASSERT_EQ(running.cut(0x05F3, m), MMSYSERR_NOERROR);
  running.sent(m);
  EXPECT_EQ(running.status(), 0);
}

TEST(RunningStatus, ARefusedMessageDoesNotMoveIt) {
  RunningStatus running;
  MidiBytes m;
  ASSERT_EQ(running.cut(0x05C2, m), MMSYSERR_NOERROR);
  running.sent(m);
  ASSERT_EQ(running.cut(0x404090, m), MMSYSERR_NOERROR);  // cut but, say, refused by the output
  ASSERT_EQ(running.cut(0x07, m), MMSYSERR_NOERROR);
  EXPECT_EQ(m.data[0], 0xC2);
  EXPECT_EQ(m.size, 2);
}

// Any 32-bit word gives either a well-formed message or INVALPARAM: never more than
// three bytes, a status first, data bytes below 0x80.
TEST(RunningStatus, AnyWordGivesAWellFormedMessageOrARefusal) {
  std::mt19937 random(7);
  RunningStatus running;
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t word =
        i < 0x10000 ? static_cast<std::uint32_t>(i) * 0x0101u ^ (i << 16) : random();
    MidiBytes m;
    const MMResult result = running.cut(word, m);
    if (result != MMSYSERR_NOERROR) {
      ASSERT_EQ(result, MMSYSERR_INVALPARAM);
      continue;
    }
    ASSERT_GE(m.size, 1);
    ASSERT_LE(m.size, 3);
    ASSERT_GE(m.data[0], 0x80);
    ASSERT_EQ(m.size, MessageLength(m.data[0]));
    for (int b = 1; b < m.size; ++b) ASSERT_LT(m.data[b], 0x80);
    running.sent(m);
  }
}

}  // namespace
}  // namespace korvane::midi
