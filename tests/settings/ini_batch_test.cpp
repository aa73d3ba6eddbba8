// SPDX-License-Identifier: GPL-3.0-or-later
// A batch of writes gives byte for byte what the same writes one after another give.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "settings/IniDocument.h"

namespace korvane {
namespace {

using Writes = std::vector<IniDocument::Write>;

std::string OneByOne(const std::string& text, const Writes& writes) {
  IniDocument document(text);
  for (const auto& w : writes) EXPECT_TRUE(document.set(w.section, w.key, w.value));
  return document.text();
}

std::string Batch(const std::string& text, const Writes& writes) {
  IniDocument document(text);
  EXPECT_TRUE(document.apply(writes));
  return document.text();
}

TEST(IniBatch, MatchesSingleWritesOnTheEdgesOfTheText) {
  const Writes writes = {{"Settings", "Period", "30"}, {"New", "a", "1"},   {"S", "k", "2"},
                         {"settings", "Added", "x"},   {"NEW", "B", "2"},   {"S", "j", ""},
                         {"Other", "q", "-1"},         {"new", "a", "3"},   {"S", "K", "4"},
                         {"Settings", "period", "31"}, {"Empty", "e", "5"}, {"Settings", "Z", "z"}};
  const char* const texts[] = {
      "",
      "\n",
      "   ",
      "[S]",
      "[S]\r\n",
      "[S]\nk=1",
      "[S]\nk=",
      "[S]\nk=1\r",
      "[S]\r\nk=1\r\n\r\n",
      "; comment only",
      "\xEF\xBB\xBF[Settings]\r\nPeriod=20",
      "[Settings]\nResolution=600\n\n[Other]\nk=v\n",
      "[S]\nk=1\n[Settings]\n[S]\nj=9\n",
      "k=outside\n[Empty]\n; nothing\n\n[S]\n  k  =  \"quoted\"  \n",
      "[Settings]\nPeriod=20\n[Empty]",
      "[Empty]\n   \t",
      "[S]\nk=1\n[Empty]\n\n\n",
  };
  for (const char* text : texts) {
    for (std::size_t n = 1; n <= writes.size(); ++n) {
      const Writes some(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(Batch(text, some), OneByOne(text, some))
          << ::testing::PrintToString(std::string(text)) << " with " << n << " writes";
    }
  }
}

TEST(IniBatch, RefusesTheWholeBatchForOneBadWrite) {
  IniDocument document("[S]\nk=1\n");
  EXPECT_FALSE(document.apply(Writes{{"S", "k", "2"}, {"S", "bad=key", "3"}}));
  EXPECT_FALSE(document.apply(Writes{{"S", "k", "2\n[T]"}}));
  EXPECT_EQ(document.text(), "[S]\nk=1\n");
  EXPECT_TRUE(document.apply(Writes{}));
  EXPECT_EQ(document.text(), "[S]\nk=1\n");
}

// Random files built from the pieces that steer the parser, and random writes to a few
// names, so that keys are replaced, added to sections and added in new sections.
TEST(IniBatch, MatchesSingleWritesOnRandomFiles) {
  std::mt19937 random(12);
  const char* const pieces[] = {"[S]", "[s]",   "[T]", "[Settings]", "[ S ]",    "[]",
                                "k=1", "K = 2", "j=",  "x=\"q\"",    "; c",      "# c",
                                "",    "  ",    "=v",  "[U",         "noequals", "\xEF\xBB\xBF"};
  const char* const endings[] = {"\n", "\r\n", "\r", ""};
  const char* const sections[] = {"S", "s", "T", "Settings", "New", "new"};
  const char* const keys[] = {"k", "K", "j", "x", "Period", "n"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 9); i > 0; --i) {
      text += pieces[random() % std::size(pieces)];
      text += endings[random() % std::size(endings)];
    }
    Writes writes;
    for (int i = 1 + static_cast<int>(random() % 8); i > 0; --i) {
      writes.push_back({sections[random() % std::size(sections)], keys[random() % std::size(keys)],
                        std::to_string(random() % 100)});
    }
    ASSERT_EQ(Batch(text, writes), OneByOne(text, writes))
        << ::testing::PrintToString(text) << " round " << round;
    // The document read after its writes answers as one read afresh from its text.
    IniDocument written(text);
    ASSERT_TRUE(written.apply(writes));
    const IniDocument reread(written.text());
    for (const char* section : sections) {
      for (const char* key : keys)
        ASSERT_EQ(written.value(section, key), reread.value(section, key)) << round;
    }
  }
}

}  // namespace
}  // namespace korvane
