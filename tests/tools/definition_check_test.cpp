// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tools/DefinitionCheck.h"

namespace korvane {
namespace {

// Checks the warnings that DefinitionWarnings gives for one definition's text, word for word. The
// first test runs a table of values, where an empty list means the text must pass without remark;
// the second covers a value longer than the reader takes.
TEST(DefinitionWarnings, NamesWhatTheReaderDoesSilently) {
  // Columns count from 1: in "SLIDER Volume 176,7 L" the comma is the 18th character. An
  // out-of-range byte keeps its low eight bits, so 300 becomes 300 - 256 = 44.
  const struct {
    std::string value;
    std::vector<std::string> warnings;
  } cases[] = {
      {"SLIDER Modulation 176 1 L B 0 T 127 ; wheel", {}},
      {"SLIDER Volume 176,7 L",
       {"the character \",\" at column 18 ends the definition: \",7 L\" is ignored"}},
      {"SLIDER Hex 176 $7F",
       {"the character \"$\" at column 16 ends the definition: \"$7F\" is ignored"}},
      {"slider Foo 1", {"keyword \"slider\" must be upper case: the key is passed over"}},
      {"Button Foo 1", {"keyword \"Button\" must be upper case: the key is passed over"}},
      {"SLIDER\tFoo 1", {"a tab joins SLIDER to the next word: the key is passed over"}},
      {"SLIDERS Foo 1", {}},
      {"SLIDER N 1\t2",
       {"a tab joins \"1\t2\" into one item",
        "\"1\t2\" is not a plain decimal number: it reads as 1"}},
      {"SLIDER N 1 2 3 4 5 6 7 8 9 10 11 L",
       {"more than 11 byte positions: \"L\" and everything after it is dropped"}},
      {"SLIDER N 300 -1 +5 -0",
       {"byte \"300\" is outside 0 to 255: it is sent as 44",
        "byte \"-1\" is outside 0 to 255: it is sent as 255"}},
      {"SLIDER N 12x", {"\"12x\" is not a plain decimal number: it reads as 12"}},
      {"SLIDER N B 9999999999 T -2147483648",
       {"\"9999999999\" is out of range: it reads as 999999999"}},
      {"SLIDER N T 2147483648", {"\"2147483648\" is out of range: it reads as -2147483648"}},
      {"SLIDER N 1 T", {"\"T\" has no number after it: the bound is 0"}},
      {"BUTTON N 144 l 60 h",
       {"\"l\" is a message byte 0: the items B, T, L and H are upper case",
        "\"h\" is a message byte 0: the items B, T, L and H are upper case"}},
      {"SLIDER N Low 1 High", {}},
      {"", {}},
      {"; SLIDER commented out", {}},
  };
  // Whole lists are compared, so a missing, extra or reordered warning fails too.
  for (const auto& c : cases) EXPECT_EQ(DefinitionWarnings(c.value), c.warnings) << c.value;
}

TEST(DefinitionWarnings, TellsWhereALongValueIsCut) {
  // 8 + 68 + 5 = 81 characters. The cut after 79 loses "45", and the ten characters quoted from
  // the end are seven spaces and "123".
  const std::string value = "SLIDER N" + std::string(68, ' ') + "12345";
  const auto warnings = DefinitionWarnings(value);
  // An assertion, because the next check reads warnings[0].
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "the value is 81 characters long: only the first 79 are read, up to \"       123\"");
}

}  // namespace
}  // namespace korvane
