// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/TemplateOutput.h"

namespace korvane {
namespace {

using test::Slot;

using TemplateOutputTest = test::OpenOutputTest;

TEST_F(TemplateOutputTest, BuildsShortMessagesFromTheBytes) {
  struct Case {
    const char* line;
    std::uint8_t channel;
    std::vector<std::uint32_t> words;
  } cases[] = {
      {"BUTTON Empty", 5, {}},
      {"BUTTON Volume 176 7 100", 2, {0x006407B2}},
      {"BUTTON Program 192 5", 15, {0x000005CF}},
      {"BUTTON Both 192 5 176 7 64", 0, {0x000005C0, 0x004007B0}},
      {"BUTTON Pressure 208 48", 1, {0x000030D1}},
      // Only exactly C0 and D0 take one data byte.
      {"BUTTON Odd 195 5 176 7 64", 0, {0x00B005C3, 0x00004007}},
      // A short template borrows the unfilled positions after it, which hold 0.
      {"BUTTON Short 176 7", 0, {0x000007B0}},
      // OR, not a replacement of the low nibble; data bytes go out unmasked.
      {"BUTTON Wide 145 255 128", 2, {0x0080FF93}},
      {"BUTTON Clock 248 1 2", 7, {0x000201FF}},
  };
  for (const auto& c : cases) {
    services.sent.clear();
    EXPECT_TRUE(SendTemplate(services, out, Slot(c.line, c.channel)));
    EXPECT_EQ(services.sent, c.words) << c.line;
  }
}

TEST_F(TemplateOutputTest, NeverReadsPastTheElevenBytes) {
  // Messages starting at positions 9 and 10 have data places past the template: 0.
  ControlSlot slot = Slot("BUTTON Eleven 176 1 2 176 3 4 176 5 6 192 34");
  EXPECT_TRUE(SendTemplate(services, out, slot));
  EXPECT_EQ(services.sent.back(), 0x000022C0u);
  slot = Slot("BUTTON Eleven 176 1 2 176 3 4 176 5 6 193 34");
  services.sent.clear();
  EXPECT_TRUE(SendTemplate(services, out, slot));
  EXPECT_EQ(services.sent.back(), 0x000022C1u);
  // Six messages, the last starting at position 10 with both data places outside.
  slot = Slot("BUTTON Six 192 1 192 2 192 3 192 4 192 5 144");
  services.sent.clear();
  EXPECT_TRUE(SendTemplate(services, out, slot));
  ASSERT_EQ(services.sent.size(), 6u);
  EXPECT_EQ(services.sent.back(), 0x00000090u);
}

TEST_F(TemplateOutputTest, OffersARefusedMessageAgainUntilTaken) {
  services.refuseMessages = 2;
  EXPECT_TRUE(SendTemplate(services, out, Slot("BUTTON Both 192 5 176 7 64")));
  EXPECT_EQ(services.offers, 4);  // the first message three times, then the second once
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x05C0, 0x4007B0}));
}

TEST_F(TemplateOutputTest, GivesUpOnAnOutputThatNeverTakesAMessage) {
  services.refuseAllMessages = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendTemplate(services, out, Slot("BUTTON Two 176 1 2 176 3 4")));
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GT(services.offers, 1);
  EXPECT_TRUE(services.sent.empty());
  // The walk ends at the first message given up; the second is never offered.
  EXPECT_EQ(services.lastOffered, 0x0201B0u);
  EXPECT_GE(spent, kRefusalBound);
}

TEST_F(TemplateOutputTest, AMessageRefusedForGoodIsPassedOverAtOnce) {
  services.rejected = {0x00FF01B0};  // a data byte the output cannot carry
  EXPECT_FALSE(SendTemplate(services, out, Slot("BUTTON Two 176 1 255 176 7 100")));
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
