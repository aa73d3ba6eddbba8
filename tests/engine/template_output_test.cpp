// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "OpenOutput.h"
#include "engine/TemplateOutput.h"

namespace korvane {
namespace {

ControlSlot Slot(std::vector<std::uint8_t> bytes, std::uint8_t byteCount, std::uint8_t channel) {
  ControlSlot slot;
  std::copy(bytes.begin(), bytes.end(), slot.Template.Bytes.begin());
  slot.Template.ByteCount = byteCount;
  slot.Channel = channel;
  return slot;
}

using TemplateOutputTest = test::OpenOutputTest;

TEST_F(TemplateOutputTest, BuildsShortMessagesFromTheBytes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint8_t byteCount, channel;
    std::vector<std::uint32_t> words;
  } cases[] = {
      {{}, 0, 5, {}},
      {{0xB0, 0x07, 0x64}, 3, 2, {0x006407B2}},
      {{0xC0, 0x05}, 2, 15, {0x000005CF}},
      {{0xC0, 0x05, 0xB0, 0x07, 0x40}, 5, 0, {0x000005C0, 0x004007B0}},
      {{0xD0, 0x30}, 2, 1, {0x000030D1}},
      // Only exactly C0 and D0 take one data byte.
      {{0xC3, 0x05, 0xB0, 0x07, 0x40}, 5, 0, {0x00B005C3, 0x00004007}},
      // A short template borrows the unfilled positions after it, which hold 0.
      {{0xB0, 0x07}, 2, 0, {0x000007B0}},
      // OR, not a replacement of the low nibble; data bytes go out unmasked.
      {{0x91, 0xFF, 0x80}, 3, 2, {0x0080FF93}},
      {{0xF8, 0x01, 0x02}, 3, 7, {0x000201FF}},
  };
  for (const auto& c : cases) {
    services.sent.clear();
    EXPECT_TRUE(SendTemplate(Slot(c.bytes, c.byteCount, c.channel), services, out));
    EXPECT_EQ(services.sent, c.words);
  }
}

TEST_F(TemplateOutputTest, NeverReadsPastTheElevenBytes) {
  // Messages starting at positions 9 and 10 have data places past the template: 0.
  ControlSlot slot = Slot({0xB0, 1, 2, 0xB0, 3, 4, 0xB0, 5, 6, 0xC0, 0x22}, 11, 0);
  EXPECT_TRUE(SendTemplate(slot, services, out));
  EXPECT_EQ(services.sent.back(), 0x000022C0u);
  slot = Slot({0xB0, 1, 2, 0xB0, 3, 4, 0xB0, 5, 6, 0xC1, 0x22}, 11, 0);
  services.sent.clear();
  EXPECT_TRUE(SendTemplate(slot, services, out));
  EXPECT_EQ(services.sent.back(), 0x000022C1u);
  // Six messages, the last starting at position 10 with both data places outside.
  slot = Slot({0xC0, 1, 0xC0, 2, 0xC0, 3, 0xC0, 4, 0xC0, 5, 0x90}, 11, 0);
  services.sent.clear();
  EXPECT_TRUE(SendTemplate(slot, services, out));
  ASSERT_EQ(services.sent.size(), 6u);
  EXPECT_EQ(services.sent.back(), 0x00000090u);
}

TEST_F(TemplateOutputTest, OffersARefusedMessageAgainUntilTaken) {
  services.refuseMessages = 2;
  EXPECT_TRUE(SendTemplate(Slot({0xC0, 0x05, 0xB0, 0x07, 0x40}, 5, 0), services, out));
  EXPECT_EQ(services.offers, 4);  // the first message three times, then the second once
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x05C0, 0x4007B0}));
}

TEST_F(TemplateOutputTest, GivesUpOnAnOutputThatNeverTakesAMessage) {
  services.refuseAllMessages = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendTemplate(Slot({0xB0, 1, 2, 0xB0, 3, 4}, 6, 0), services, out));
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GT(services.offers, 1);
  EXPECT_TRUE(services.sent.empty());
  // The walk ends at the first message given up; the second is never offered.
  EXPECT_EQ(services.lastOffered, 0x0201B0u);
  EXPECT_GE(spent, kRefusalBound);
}

TEST_F(TemplateOutputTest, AMessageRefusedForGoodIsPassedOverAtOnce) {
  services.rejected = {0x00FF01B0};  // a data byte the output cannot carry
  EXPECT_FALSE(SendTemplate(Slot({0xB0, 1, 0xFF, 0xB0, 7, 100}, 6, 0), services, out));
  EXPECT_EQ(services.offers, 2);  // not asked again
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{0x6407B0});
}

TEST_F(TemplateOutputTest, OfferShortMsgAsksAgainOnlyWhileTheOutputIsBusy) {
  EXPECT_EQ(OfferShortMsg(services, 0, 0x79B0), MMSYSERR_INVALHANDLE);  // no output open
  EXPECT_EQ(services.offers, 1);
  services.refuseMessages = 5;
  EXPECT_EQ(OfferShortMsg(services, out, 0x79B0), MMSYSERR_NOERROR);
  EXPECT_EQ(services.offers, 7);
}

TEST_F(TemplateOutputTest, AStalledCallerStillOffersAFewTimesBeforeGivingUp) {
  // Each refusal stalls the caller past the whole bound, as a preempted thread would be: the
  // message still gets its few offers and goes out once the output takes it.
  services.refuseMessages = kMinRefusedOffers - 1;
  services.refusalStall = kRefusalBound;
  EXPECT_EQ(OfferShortMsg(services, out, 0x79B0), MMSYSERR_NOERROR);
  EXPECT_EQ(services.offers, kMinRefusedOffers);
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{0x79B0});
}

}  // namespace
}  // namespace korvane
