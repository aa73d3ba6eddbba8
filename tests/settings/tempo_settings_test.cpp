// SPDX-License-Identifier: GPL-3.0-or-later
// The tempo's key: read within the clock's range, written back as it reads, and written
// only when it changed.
#include <gtest/gtest.h>

#include <string>

#include "services/TempoClock.h"
#include "settings/TempoSettings.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

TEST(TempoSettings, ValuesReadWithinTheClocksRange) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> tempo;
  } cases[] = {
      {"120", 12000},     {" 93.75 ", 9375},      {"90.5", 9050},         {"90,5", 9050},
      {"140.125", 14012}, {"5", kMinTempo},       {"999999", kMaxTempo},  {"300.01", kMaxTempo},
      {"", std::nullopt}, {"fast", std::nullopt}, {"-120", std::nullopt}, {"12 0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTempo(c.text), c.tempo) << '"' << c.text << '"';
}

TEST(TempoSettings, TheTextReadsBack) {
  for (const std::uint32_t tempo : {kMinTempo, 9050u, 9375u, 12000u, 12001u, kMaxTempo}) {
    EXPECT_EQ(ParseTempo(TempoText(tempo)), tempo) << TempoText(tempo);
  }
  EXPECT_EQ(TempoText(12000), "120");
  EXPECT_EQ(TempoText(9050), "90.5");
}

TEST(TempoSettings, TheFilesTempoOrTheDefaultAndAWriteOnlyForAChange) {
  test::TempDir dir;
  test::WriteFile(dir / "korvane.ini", "[Tempo]\nBPM=96\n");
  EXPECT_EQ(ReadTempo(ProfileSnapshot(dir / "korvane.ini")), 9600u);
  test::WriteFile(dir / "korvane.ini", "[Tempo]\nBPM=quick\n");
  EXPECT_EQ(ReadTempo(ProfileSnapshot(dir / "korvane.ini")), kDefaultTempo);
  EXPECT_EQ(ReadTempo(ProfileSnapshot(dir / "none.ini")), kDefaultTempo);
  EXPECT_TRUE(TempoWrites(9600, 9600).empty());
  const auto writes = TempoWrites(kDefaultTempo, 9375);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].section, "Tempo");
  EXPECT_EQ(writes[0].key, "BPM");
  EXPECT_EQ(writes[0].value, "93.75");
}

}  // namespace
}  // namespace korvane
