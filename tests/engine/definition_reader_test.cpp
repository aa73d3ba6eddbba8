// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/DefinitionReader.h"

namespace korvane {
namespace {

// Tests the reading of definitions from the bottom up: splitting a value into tokens, turning a
// token into a number, reading one definition into a template, and reading a whole section into
// tables and lists. This helper collects tokens until an empty one comes, which stands for the end
// of the text as well as for a character that ends the definition. The section tests replace the
// settings file with a map and the window's lists with a recorder, so they can also check which
// keys were asked for and in what order names arrived.
std::vector<std::string> Tokens(std::string_view value) {
  std::vector<std::string> tokens;
  std::size_t cursor = 0;
  for (auto t = NextToken(value, cursor); !t.empty(); t = NextToken(value, cursor))
    tokens.emplace_back(t);
  return tokens;
}

// Blanks and equals signs separate tokens, and runs of them count as one. Other delimiters, such
// as the comma, semicolon, dollar sign, bracket or slash, end the definition, so nothing after
// them is returned. A tab is neither: it stays inside the token. Bytes above 127 are ordinary
// characters, and an embedded zero byte ends the text.
TEST(NextToken, SplitsOnBlanksAndEqualsAndStopsAtOtherDelimiters) {
  struct Case {
    std::string value;
    std::vector<std::string> tokens;
  } cases[] = {
      {"SLIDER Mod 176 1 L", {"SLIDER", "Mod", "176", "1", "L"}},
      {"B 0 T=127", {"B", "0", "T", "127"}},
      {"  B = 0  ==T==1  ", {"B", "0", "T", "1"}},
      {"176;comment 7", {"176"}},
      {"176 ; comment", {"176"}},
      {"176,7 L", {"176"}},
      {"176 $7F 1", {"176"}},
      {"a(b) c", {"a"}},
      {"x/y", {"x"}},
      {"a\tb c", {"a\tb", "c"}},
      {"-1 +5 12.5 @[\\]^_`{|}~", {"-1", "+5", "12.5", "@[\\]^_`{|}~"}},
      {"\x80\xff x", {"\x80\xff", "x"}},
      {"", {}},
      {"   ", {}},
      {std::string("ab\0cd", 5), {"ab"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.value), c.tokens) << c.value;
}

// The cursor must not step over the comma, because otherwise a further call would return "Name" as
// if the definition went on.
TEST(NextToken, CursorStaysOnTheDelimiterThatEndsTheDefinition) {
  const std::string_view value = "SLIDER,Name";
  std::size_t cursor = 0;
  EXPECT_EQ(NextToken(value, cursor), "SLIDER");
  EXPECT_EQ(cursor, 6u);
  EXPECT_EQ(NextToken(value, cursor), "");
  // Asked again, it gives the same empty answer and stays at position 6, so callers may keep
  // calling after the end.
  EXPECT_EQ(NextToken(value, cursor), "");
  EXPECT_EQ(cursor, 6u);
}

// The conversion does not reject anything. Digits are taken up to the first other character, and
// text without leading digits gives 0. A sign takes effect only if the number is read to its end:
// "-1" is -1, but "-12x" is 12. "9999999999" stops after nine digits, since the tenth would pass
// 32 bits, while "2147483648" still fits in 32 bits and turns negative.
TEST(TokenNumber, ConvertsLikeTheDefinitionsExpect) {
  struct Case {
    const char* token;
    std::int32_t number;
  } cases[] = {
      {"127", 127},
      {"200", 200},
      {"300", 300},
      {"-1", -1},
      {"+5", 5},
      {"12x", 12},
      {"-12x", 12},
      {"abc", 0},
      {"b", 0},
      {"0x7F", 0},
      {"-", 0},
      {"+", 0},
      {"", 0},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MAX},  // 2147483649 wraps, then the sign wraps back
      {"9999999999", 999999999},
      {"-9999999999", 999999999},
      {"00000000000000000000042", 42},
  };
  for (const auto& c : cases) EXPECT_EQ(TokenNumber(c.token), c.number) << c.token;
}

// What one value must turn into, with the number of bytes given by the length of the byte list.
struct Expected {
  DefinitionKind kind;
  std::string name;
  std::vector<std::uint8_t> bytes;  // the first ByteCount bytes
  // Positions in the byte list, counted from 0, of the last L and the last H. A 0 also stands for
  // no such place.
  int lowSlot, highSlot;
  // Half of top minus bottom, rounded toward zero: 127 gives 63 and 0 - 5 gives -2. The difference
  // wraps at 32 bits, so the widest bounds give -1 and a half span of 0.
  std::int32_t bottom, top, halfSpan;
};

// A failed ASSERT leaves only this helper, so the caller's loop goes on with the next value.
void ExpectDefinition(const std::string& value, const Expected& e) {
  ControllerTemplate t;
  t.Bytes.fill(0xAA);  // must be cleared by the reader
  std::string_view name;
  ASSERT_EQ(ReadDefinition(value, t, name), e.kind) << value;
  EXPECT_EQ(name, e.name) << value;
  // The length is asserted first because the comparison below runs over the expected bytes and
  // relies on the template holding as many.
  ASSERT_EQ(t.ByteCount, e.bytes.size()) << value;
  EXPECT_TRUE(std::equal(e.bytes.begin(), e.bytes.end(), t.Bytes.begin())) << value;
  // The rest of the array must be zero, which shows that the filling from above was cleared and
  // not just overwritten at the front.
  for (std::size_t i = e.bytes.size(); i < t.Bytes.size(); ++i) EXPECT_EQ(t.Bytes[i], 0) << value;
  EXPECT_EQ(t.LowSlot, e.lowSlot) << value;
  EXPECT_EQ(t.HighSlot, e.highSlot) << value;
  EXPECT_EQ(t.Bottom, e.bottom) << value;
  EXPECT_EQ(t.Top, e.top) << value;
  EXPECT_EQ(t.HalfSpan, e.halfSpan) << value;
}

TEST(ReadDefinition, ReadsTheDocumentedExamples) {
  using K = DefinitionKind;
  // B and T go by their first letter and take the following token as their number, whatever it is.
  // In "SLIDER N T127 B0 5" the T item swallows "B0", which reads as 0, and 5 is left as a byte.
  // In "SLIDER N B L 9" the L is swallowed in the same way and marks no place. Bytes keep their
  // low eight bits, so 300 becomes 44. With ten numbers before "L H", L takes the eleventh
  // position and H is dropped.
  const std::pair<std::string, Expected> cases[] = {
      {"SLIDER Modulation 176 1 L B 0 T 127",
       {K::Slider, "Modulation", {176, 1, 0}, 2, 0, 0, 127, 63}},
      {"SLIDER PitchBend 224 L H B=0 T=16383",
       {K::Slider, "PitchBend", {224, 0, 0}, 1, 2, 0, 16383, 8191}},
      {"BUTTON Sustain 176 64 L B 0 T 127 ; pedal",
       {K::Button, "Sustain", {176, 64, 0}, 2, 0, 0, 127, 63}},
      {"BUTTON XGate 255", {K::Button, "XGate", {255}, 0, 0, 0, 0, 0}},
      {"SLIDER Volume 176,7 L", {K::Slider, "Volume", {176}, 0, 0, 0, 0, 0}},
      {"SLIDER BankVolume 176 0 0 176 7 L B 0 T 127",
       {K::Slider, "BankVolume", {176, 0, 0, 176, 7, 0}, 5, 0, 0, 127, 63}},
      // Edge cases of the item rules.
      {"SLIDER,Name 176", {K::Slider, "", {}, 0, 0, 0, 0, 0}},
      {"SLIDER", {K::Slider, "", {}, 0, 0, 0, 0, 0}},
      {"SLIDER N Bottom 5", {K::Slider, "N", {}, 0, 0, 5, 0, -2}},
      {"SLIDER N b 5", {K::Slider, "N", {0, 5}, 0, 0, 0, 0, 0}},
      {"SLIDER N T127 B0 5", {K::Slider, "N", {5}, 0, 0, 0, 0, 0}},
      {"SLIDER N 1 B", {K::Slider, "N", {1}, 0, 0, 0, 0, 0}},
      {"SLIDER N 1 T", {K::Slider, "N", {1}, 0, 0, 0, 0, 0}},
      {"SLIDER N B L 9", {K::Slider, "N", {9}, 0, 0, 0, 0, 0}},
      {"SLIDER N 176 L 7 L", {K::Slider, "N", {176, 0, 7, 0}, 3, 0, 0, 0, 0}},
      {"SLIDER N 176;comment", {K::Slider, "N", {176}, 0, 0, 0, 0, 0}},
      {"SLIDER N B 0 T -1", {K::Slider, "N", {}, 0, 0, 0, -1, 0}},
      {"SLIDER N B 5 T 0", {K::Slider, "N", {}, 0, 0, 5, 0, -2}},
      {"SLIDER N B 10 T 20", {K::Slider, "N", {}, 0, 0, 10, 20, 5}},
      {"SLIDER N 300 -1 9999999999", {K::Slider, "N", {44, 255, 255}, 0, 0, 0, 0, 0}},
      {"SLIDER N B -2147483648 T 2147483647", {K::Slider, "N", {}, 0, 0, INT32_MIN, INT32_MAX, 0}},
      {"SLIDER 176 177", {K::Slider, "176", {177}, 0, 0, 0, 0, 0}},
      {"BUTTON Note 144 60 L T 127", {K::Button, "Note", {144, 60, 0}, 2, 0, 0, 127, 63}},
      {"SLIDER=Eq 1", {K::Slider, "Eq", {1}, 0, 0, 0, 0, 0}},
      // Eleven positions fit; the twelfth and later are dropped, bounds still read.
      {"SLIDER N 1 2 3 4 5 6 7 8 9 10 11 12 13 L B 1 T 9",
       {K::Slider, "N", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 0, 1, 9, 4}},
      {"SLIDER N 1 2 3 4 5 6 7 8 9 10 L H",
       {K::Slider, "N", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}, 10, 0, 0, 0, 0}},
  };
  for (const auto& [value, expected] : cases) ExpectDefinition(value, expected);
}

TEST(ReadDefinition, PassesOverAnythingButTheTwoKeywords) {
  // The first token must equal the keyword exactly. "SLIDER\tFoo" is one token because a tab does
  // not separate, and "1=SLIDER x" begins with the token "1".
  for (const char* value : {"slider Foo 176 7 L", "Slider Foo", "SLIDERS Foo", "SLIDER\tFoo 1", "",
                            "  ", "; SLIDER Foo", "BUTTONS x", "button x", "1=SLIDER x"}) {
    ControllerTemplate t;
    // A mark that a reader clearing the template too early would wipe out.
    t.Top = 42;
    std::string_view name;
    EXPECT_EQ(ReadDefinition(value, t, name), DefinitionKind::None) << value;
    EXPECT_EQ(t.Top, 42) << "a passed-over key must not touch the template";
  }
}

// The limit applies to the raw text before it is split, so it can fall in the middle of a number.
TEST(ReadDefinition, SeesOnlyTheFirst79Characters) {
  std::string_view name;
  ControllerTemplate cut;
  // 76 characters, then "12345": the cut after the 79th splits the last token to "123".
  ASSERT_EQ(ReadDefinition("SLIDER N" + std::string(68, ' ') + "12345", cut, name),
            DefinitionKind::Slider);
  // One byte with the value 123 shows that the token was shortened, neither dropped nor read
  // whole.
  EXPECT_EQ(cut.ByteCount, 1);
  EXPECT_EQ(cut.Bytes[0], 123);

  // A value packed with items: eleven positions kept, nothing written past them.
  std::string packed = "SLIDER N";
  while (packed.size() < 200) packed += " 7";
  // The 79 characters that are read still hold 35 items, far more than the eleven positions, so
  // the limit on positions is tested apart from the one on length.
  ControllerTemplate full;
  ASSERT_EQ(ReadDefinition(packed, full, name), DefinitionKind::Slider);
  EXPECT_EQ(full.ByteCount, 11);
  // Index 10 is the eleventh and last position to be filled.
  EXPECT_EQ(full.Bytes[10], 7);
}

// A settings file's [Controllers] section held in memory.
class Section {
 public:
  // Keys are kept as text, so "09" and "9" are different entries, as the tests need.
  std::map<std::string, std::string> keys;
  // Each key the reader requests, in order, including those that are not in the section.
  std::vector<std::string> asked;

  ProfileReader reader() {
    // The function refers to this object and does not copy it, so the Section must outlive the
    // reader it hands out.
    return [this](std::string_view section, std::string_view key, std::size_t size) {
      EXPECT_EQ(section, "Controllers");
      // Room for 79 characters and a closing zero, the same limit that the reading of a single
      // value keeps to.
      EXPECT_EQ(size, 80u);
      asked.emplace_back(key);
      const auto it = keys.find(std::string(key));
      // A missing key gives an empty text, which reads as no definition and is passed over.
      return it == keys.end() ? std::string() : it->second;
    };
  }
};

class ListRecorder : public ControllerListSink {
 public:
  // Indexed by the number of the list: 0 and 1 receive the sliders, 2 and 3 the buttons.
  std::vector<std::string> lists[4];
  // Entries of the form "list:name" across the four lists, since the separate lists cannot show
  // which of them was filled first.
  std::vector<std::string> order;
  void appendController(ControllerList list, std::string_view name) override {
    lists[static_cast<int>(list)].emplace_back(name);
    order.push_back(std::to_string(static_cast<int>(list)) + ":" + std::string(name));
  }
};

TEST(ReadControllerDefinitions, FillsTablesAndListsInKeyOrder) {
  Section section;
  // Key 6 fails on its lower-case keyword and key 3 is a gap; neither may leave an empty entry.
  // The keys 0, 128 and 09 hold sound definitions that must stay unread, because they are not
  // among the texts "1" to "127".
  section.keys = {
      {"1", "SLIDER Modulation 176 1 L B 0 T 127"},
      {"2", "SLIDER PitchBend 224 L H B=0 T=16383"},
      {"4", "BUTTON Sustain 176 64 L B 0 T 127 ; pedal"},
      {"5", "BUTTON XGate 255"},
      {"6", "slider Foo 176 7 L"},
      {"7", "SLIDER Volume 176,7 L"},
      {"8", "SLIDER BankVolume 176 0 0 176 7 L B 0 T 127"},
      {"0", "SLIDER Zero 1"},
      {"128", "SLIDER TooFar 1"},
      {"09", "SLIDER Leading 1"},
  };
  // The braces zero both tables, which the later checks on untouched entries depend on.
  TemplateTable sliders{}, buttons{};
  ListRecorder lists;
  const auto counts = ReadControllerDefinitions(section.reader(), sliders, buttons, lists);

  // Keys 1, 2, 7 and 8 are the sliders, and keys 4 and 5 the buttons.
  EXPECT_EQ(counts.sliders, 4);
  EXPECT_EQ(counts.buttons, 2);
  const std::vector<std::string> axisNames = {"Modulation", "PitchBend", "Volume", "BankVolume"};
  const std::vector<std::string> buttonNames = {"Sustain", "XGate"};
  EXPECT_EQ(lists.lists[0], axisNames);
  EXPECT_EQ(lists.lists[1], axisNames);
  EXPECT_EQ(lists.lists[2], buttonNames);
  EXPECT_EQ(lists.lists[3], buttonNames);
  EXPECT_EQ(lists.order.front(), "0:Modulation");
  EXPECT_EQ(lists.order[1], "1:Modulation");  // first list first
  // BankVolume has key 8 but is the fourth slider, so it lands in entry 3; its six bytes end with
  // the L place at position 5.
  EXPECT_EQ(sliders[3].ByteCount, 6);
  EXPECT_EQ(sliders[3].LowSlot, 5);
  EXPECT_EQ(buttons[1].Bytes[0], 255);
  EXPECT_EQ(sliders[4].ByteCount, 0);  // entries after the last definition stay zero

  ASSERT_EQ(section.asked.size(), 127u);  // keys 1 to 127, each once, in order
  EXPECT_EQ(section.asked.front(), "1");
  EXPECT_EQ(section.asked.back(), "127");
}

// The entry number comes from a count kept for each kind, not from the key: the slider at key 127
// takes entry 1, right after the one at key 5.
TEST(ReadControllerDefinitions, InterleavedKindsTakeConsecutiveEntries) {
  Section section;
  section.keys = {
      {"1", "BUTTON A 1"}, {"5", "SLIDER B 2"}, {"9", "BUTTON C 3"}, {"127", "SLIDER Last 4"}};
  TemplateTable sliders{}, buttons{};
  ListRecorder lists;
  const auto counts = ReadControllerDefinitions(section.reader(), sliders, buttons, lists);
  EXPECT_EQ(counts.sliders, 2);
  EXPECT_EQ(counts.buttons, 2);
  EXPECT_EQ(buttons[0].Bytes[0], 1);
  EXPECT_EQ(buttons[1].Bytes[0], 3);
  EXPECT_EQ(sliders[0].Bytes[0], 2);
  EXPECT_EQ(sliders[1].Bytes[0], 4);
}

// With 127 keys of one kind the entries 0 to 126 are filled, so the table has one entry more than
// a section can use.
TEST(ReadControllerDefinitions, FullSectionNeverWritesEntry127) {
  Section section;
  for (int k = 1; k <= 127; ++k)
    section.keys[std::to_string(k)] = "SLIDER S" + std::to_string(k) + " 1 2 3 L";
  TemplateTable sliders{}, buttons{};
  ListRecorder lists;
  EXPECT_EQ(ReadControllerDefinitions(section.reader(), sliders, buttons, lists).sliders, 127);
  // Three numbers and the L place make four bytes.
  EXPECT_EQ(sliders[126].ByteCount, 4);
  EXPECT_EQ(sliders[127].ByteCount, 0);
  EXPECT_EQ(lists.lists[0].size(), 127u);
}

// Missing keys must add neither a count nor a list entry.
TEST(ReadControllerDefinitions, EmptySectionLeavesEverythingEmpty) {
  Section section;
  TemplateTable sliders{}, buttons{};
  ListRecorder lists;
  const auto counts = ReadControllerDefinitions(section.reader(), sliders, buttons, lists);
  EXPECT_EQ(counts.sliders + counts.buttons, 0);
  EXPECT_TRUE(lists.order.empty());
}

}  // namespace
}  // namespace korvane
