// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions behind the lists, with their keys, and a choice following its definition
// when the file is read again.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "Definition.h"
#include "engine/DefinitionList.h"

namespace korvane {
namespace {

using Keys = std::map<int, std::string>;

std::vector<ListedDefinition> Listed(const Keys& keys) {
  return ListDefinitions([&](std::string_view section, std::string_view key, std::size_t size) {
    EXPECT_EQ(section, "Controllers");
    const auto it = keys.find(std::stoi(std::string(key)));
    return it == keys.end() ? std::string() : it->second.substr(0, size - 1);
  });
}

TEST(DefinitionList, KeysInOrderAsTheReaderListsThem) {
  const auto listed = Listed({{9, "BUTTON Sus 176 64 L B 0 T 127"},
                              {2, "SLIDER Mod 176 1 L"},
                              {4, "not a definition"},
                              {127, "SLIDER Last 224 L H"}});
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].key, 2);
  EXPECT_EQ(listed[0].name, "Mod");
  EXPECT_EQ(listed[1].key, 9);
  EXPECT_EQ(listed[1].kind, DefinitionKind::Button);
  EXPECT_EQ(listed[2].key, 127);
  EXPECT_EQ(AtListIndex(listed, DefinitionKind::Slider, 1)->name, "Last");
  EXPECT_EQ(AtListIndex(listed, DefinitionKind::Slider, 2), nullptr);
  EXPECT_EQ(AtListIndex(listed, DefinitionKind::Button, -1), nullptr);
  EXPECT_EQ(ListIndexOfKey(listed, DefinitionKind::Slider, 127), 1);
  EXPECT_EQ(ListIndexOfKey(listed, DefinitionKind::Button, 2), -1);
}

TEST(DefinitionList, NewKeyAfterTheHighest) {
  EXPECT_EQ(NextFreeKey({}), 1);
  EXPECT_EQ(NextFreeKey({"3", "1", "Name", "200", "07"}), 4);
  std::vector<std::string> all;
  for (int key = 1; key <= 127; ++key) all.push_back(std::to_string(key));
  EXPECT_EQ(NextFreeKey(all), 0);
  all.erase(all.begin() + 9);  // "10"
  EXPECT_EQ(NextFreeKey(all), 10);
}

struct FollowCase {
  const char* what;
  Keys before, after;
  DefinitionKind kind;
  int index, expected;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
  *os << c.what;
}

class Follow : public ::testing::TestWithParam<FollowCase> {};

TEST_P(Follow, ChoiceFollowsItsDefinition) {
  const FollowCase& c = GetParam();
  EXPECT_EQ(FollowChoice(Listed(c.before), Listed(c.after), c.kind, c.index), c.expected);
}

const Keys kThree = {{1, "SLIDER A 176 1 L"},
                     {2, "SLIDER B 176 2 L"},
                     {3, "SLIDER C 176 3 L"},
                     {4, "BUTTON P 144 60 L"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Follow,
    ::testing::Values(
        FollowCase{"unchanged", kThree, kThree, DefinitionKind::Slider, 2, 2},
        FollowCase{"a key before it deleted",
                   kThree,
                   {{1, "SLIDER A 176 1 L"}, {3, "SLIDER C 176 3 L"}, {4, "BUTTON P 144 60 L"}},
                   DefinitionKind::Slider,
                   2,
                   1},
        FollowCase{"a definition added at a free key before it",
                   {{2, "SLIDER B 176 2 L"}, {3, "SLIDER C 176 3 L"}},
                   {{1, "SLIDER New 176 9 L"}, {2, "SLIDER B 176 2 L"}, {3, "SLIDER C 176 3 L"}},
                   DefinitionKind::Slider,
                   1,
                   2},
        FollowCase{"moved to another key by hand",
                   kThree,
                   {{1, "SLIDER C 176 3 L"}, {2, "SLIDER A 176 1 L"}, {3, "SLIDER B 176 2 L"}},
                   DefinitionKind::Slider,
                   0,
                   1},
        FollowCase{"renamed in place",
                   kThree,
                   {{1, "SLIDER A 176 1 L"}, {2, "SLIDER Bee 176 2 L"}, {3, "SLIDER C 176 3 L"}},
                   DefinitionKind::Slider,
                   1,
                   1},
        FollowCase{"its message changed",
                   kThree,
                   {{1, "SLIDER A 176 1 L"}, {2, "SLIDER B 224 L H"}, {3, "SLIDER C 176 3 L"}},
                   DefinitionKind::Slider,
                   1,
                   1},
        FollowCase{"deleted", kThree, {{1, "SLIDER A 176 1 L"}}, DefinitionKind::Slider, 1, -1},
        FollowCase{"turned into a button",
                   kThree,
                   {{1, "SLIDER A 176 1 L"}, {2, "BUTTON B 176 2 L"}},
                   DefinitionKind::Slider,
                   1,
                   -1},
        FollowCase{"buttons counted apart from sliders",
                   kThree,
                   {{3, "SLIDER C 176 3 L"}, {4, "BUTTON P 144 60 L"}},
                   DefinitionKind::Button,
                   0,
                   0},
        FollowCase{"no choice", kThree, kThree, DefinitionKind::Slider, -1, -1},
        FollowCase{"a choice past the list", kThree, kThree, DefinitionKind::Button, 5, -1}));

// A file without its definitions for a moment (another editor saving in steps), then with
// them again: the choices wait, their entries after the listed ones, and return.
TEST(FollowChoices, AChoiceWaitsForItsDefinitionAndReturnsWithIt) {
  const auto all = Listed(kThree);
  TemplateTable table{};  // what the three sliders played: A, B and C
  for (int i = 0; i < 3; ++i)
    table[static_cast<std::size_t>(i)] = test::Definition(kThree.at(i + 1));
  // Choices: C, A, C again, none, and B.
  const std::vector<int> choices = {2, 0, 2, -1, 1};
  const auto onlyB = Listed({{2, "SLIDER B 176 2 L"}});
  const FollowedChoices gone =
      FollowChoices(all, {}, table, onlyB, DefinitionKind::Slider, choices);
  // B is listed first now; C and A wait after it, C's two choices sharing one entry.
  EXPECT_EQ(gone.choices, (std::vector<int>{1, 2, 1, -1, 0}));
  ASSERT_EQ(gone.waiting.size(), 2u);
  EXPECT_EQ(gone.waiting[0].definition.name, "C");
  EXPECT_EQ(gone.waiting[0].place, 2);  // what the close saves for it
  EXPECT_EQ(gone.waiting[0].played.Bytes[1], 3);
  EXPECT_EQ(gone.waiting[1].place, 0);
  EXPECT_EQ(SavedPlace(1, gone.waiting, gone.choices[0]), 2);
  EXPECT_EQ(SavedPlace(1, gone.waiting, gone.choices[1]), 0);
  EXPECT_EQ(SavedPlace(1, gone.waiting, gone.choices[4]), 0);
  EXPECT_EQ(SavedPlace(1, gone.waiting, -1), -1);

  // Nothing at all for a moment: still waiting, in the same places.
  TemplateTable waitingTable{};
  waitingTable[1] = gone.waiting[0].played;
  waitingTable[2] = gone.waiting[1].played;
  const FollowedChoices empty =
      FollowChoices(onlyB, gone.waiting, waitingTable, {}, DefinitionKind::Slider, gone.choices);
  EXPECT_EQ(empty.choices, (std::vector<int>{0, 1, 0, -1, 2}));
  ASSERT_EQ(empty.waiting.size(), 3u);
  EXPECT_EQ(empty.waiting[0].place, 2);
  EXPECT_EQ(empty.waiting[2].definition.name, "B");
  EXPECT_EQ(empty.waiting[2].place, 0);

  // Back as they were: every choice where it was.
  const FollowedChoices back =
      FollowChoices({}, empty.waiting, table, all, DefinitionKind::Slider, empty.choices);
  EXPECT_EQ(back.choices, choices);
  EXPECT_TRUE(back.waiting.empty());
}

TEST(FollowChoices, OnlyTheUsersDeletionMakesAChoiceNone) {
  const auto all = Listed(kThree);
  const auto withoutC = Listed({{1, "SLIDER A 176 1 L"}, {2, "SLIDER B 176 2 L"}});
  const std::vector<int> choices = {2, 1};
  const int dropped[] = {3};
  EXPECT_EQ(FollowChoices(all, {}, {}, withoutC, DefinitionKind::Slider, choices, dropped).choices,
            (std::vector<int>{-1, 1}));
  // A button definition of the same key is no reason to let go of a slider choice.
  const int otherKind[] = {4};
  EXPECT_EQ(
      FollowChoices(all, {}, {}, withoutC, DefinitionKind::Slider, choices, otherKind).choices,
      (std::vector<int>{2, 1}));
  // Renamed in place it is followed; turned into a button it waits, after the 126 sliders
  // still listed.
  Keys full;
  for (int key = 1; key <= 127; ++key) full[key] = "SLIDER S" + std::to_string(key) + " 176 1 L";
  Keys changed = full;
  changed[1] = "SLIDER T1 176 1 L";
  changed[2] = "BUTTON S2 176 1 L";
  const FollowedChoices followed = FollowChoices(Listed(full), {}, {}, Listed(changed),
                                                 DefinitionKind::Slider, std::vector<int>{0, 1, 2});
  EXPECT_EQ(followed.choices, (std::vector<int>{0, 126, 1}));
}

}  // namespace
}  // namespace korvane
