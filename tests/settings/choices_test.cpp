// SPDX-License-Identifier: GPL-3.0-or-later
// Every choice kept by what it plays as well as by its list place: the one walk reaches
// every choice the settings keep, the start follows each to its definition by key and name,
// and the close writes a name only where it changed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "settings/Choices.h"
#include "settings/GamepadSettings.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace korvane::test {
namespace {

std::vector<ListedDefinition> Listed(const std::string& controllers) {
  TempDir dir;
  WriteFile(dir / "k.ini", "[Controllers]\n" + controllers);
  const ProfileSnapshot file(dir / "k.ini");
  return ListDefinitions(MakeProfileReader(file));
}

TEST(NamedChoice, IsWrittenAsKeyNameAndPlaceAndReadBack) {
  EXPECT_EQ(NamedChoiceText({21, "Drive", 3}), "21 Drive 3");
  EXPECT_EQ(ParseNamedChoice("21 Drive 3"), (NamedChoice{21, "Drive", 3}));
  for (const char* bad : {"", "21", "21 Drive", "x Drive 3", "21 Drive x", "0 Drive 3",
                          "128 Drive 3", "21 Drive -1", "21 Drive 128", "21  3"}) {
    EXPECT_EQ(ParseNamedChoice(bad), std::nullopt) << bad;
  }
}

// The walk reaches every choice whose place the settings' readers keep, each once: a
// choice made in every one of them is written back at each place key the walk names.
TEST(ForEachChoice, ReachesEveryChoiceTheSettingsKeepOnce) {
  GamepadSettings read;
  GamepadSettings now;
  ListSelection main{};
  std::set<std::pair<std::string, std::string>> walked;
  std::size_t count = 0;
  ForEachChoice(now, main, [&](const ChoiceKey& key, DefinitionChoice& choice) {
    choice = 0;
    ++count;
    walked.insert({key.section, key.placeKey});
    EXPECT_EQ(key.nameKey.substr(key.nameKey.size() - 10), "Definition") << key.nameKey;
  });
  EXPECT_EQ(walked.size(), count) << "a choice walked twice";
  std::set<std::pair<std::string, std::string>> written;
  for (const IniDocument::Write& write : GamepadWrites(read, now)) {
    if (write.key.ends_with("ControllerID")) written.insert({write.section, write.key});
  }
  // The main window's four are written with the 18 keys, always.
  for (const auto& main4 : {std::pair<std::string, std::string>{"HorisontalAxis", "xControllerID"},
                            {"VerticalAxis", "yControllerID"},
                            {"Button1", "b1ControllerID"},
                            {"Button2", "b2ControllerID"}}) {
    EXPECT_EQ(walked.erase(main4), 1u);
  }
  EXPECT_EQ(walked, written);
}

// What the start plays, from a file whose definitions were edited by hand after its close:
// each choice follows its named definition, whatever place the edit moved it to.
struct StartCase {
  const char* what;
  std::string controllers;  // after the edit
  std::string choice;       // the file's keys of [Pad.RightY]
  std::string plays;        // the name of what the right stick's Y plays then; "" for none
};

TEST(FollowNamedChoices, AChoiceFollowsItsDefinitionByKeyAndName) {
  const std::string before = "1=SLIDER Mod 176 1 L B 0 T 127\n30=SCALE Lead Root C4\n";
  const std::string named = "ControllerID=1\nDefinition=30 Lead 1\n";
  const StartCase cases[] = {
      {"unchanged", before, named, "Lead"},
      {"a slider added before the scale", before + "21=SLIDER Drive 176 12 L B 0 T 127\n", named,
       "Lead"},
      {"the scale moved to another key",
       "1=SLIDER Mod 176 1 L B 0 T 127\n31=SLIDER Drive 176 12 "
       "L B 0 T 127\n40=SCALE Lead Root C4\n",
       named, "Lead"},
      {"the scale renamed at its key",
       "1=SLIDER Mod 176 1 L B 0 T 127\n21=SLIDER Drive 176 12 L B 0 T 127\n30=SCALE Solo Root "
       "C4\n",
       named, "Solo"},
      {"an old file: the place alone", before + "21=SLIDER Drive 176 12 L B 0 T 127\n",
       "ControllerID=1\n", "Drive"},
      {"the place changed since by a program that keeps no name",
       before + "21=SLIDER Drive 176 12 L B 0 T 127\n", "ControllerID=0\nDefinition=30 Lead 1\n",
       "Mod"},
      {"the definition gone: the place",
       "1=SLIDER Mod 176 1 L B 0 T 127\n2=SLIDER Drive 176 12 "
       "L B 0 T 127\n",
       named, "Drive"},
      {"a name that reads as none", before, "ControllerID=1\nDefinition=\n", "Lead"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "k.ini", "[Controllers]\n" + c.controllers + "[Pad.RightY]\n" + c.choice);
    const ProfileSnapshot file(dir / "k.ini");
    const std::vector<ListedDefinition> listed = ListDefinitions(MakeProfileReader(file));
    const DefinitionCounts counts{CountOf(listed, DefinitionKind::Slider),
                                  CountOf(listed, DefinitionKind::Button)};
    GamepadSettings settings = ReadGamepadSettings(file, counts);
    ListSelection main{-1, -1, -1, -1};
    FollowNamedChoices(file, listed, settings, main);
    const ListedDefinition* plays = AtListIndex(
        listed, DefinitionKind::Slider, settings.padAxes[PadRightY - kMainInputs].definition);
    EXPECT_EQ(plays ? plays->name : "", c.plays);
  }
}

// The close writes a name only where what a choice plays changed since the start, so that a
// file opened and closed unchanged keeps every byte; a choice that followed its definition
// to a new place is written with it, place and name.
TEST(ChoiceNameWrites, OnlyWhatChangedIsWritten) {
  const std::vector<ListedDefinition> listed = Listed(
      "1=SLIDER Mod 176 1 L B 0 T 127\n2=BUTTON Note 144 60 L B 0 T 127\n"
      "21=SLIDER Drive 176 12 L B 0 T 127\n30=SCALE Lead Root C4\n");
  TempDir dir;
  WriteFile(dir / "k.ini", "[HorisontalAxis]\nxControllerID=0\n[Axis3]\nControllerID=1\n");
  const ProfileSnapshot file(dir / "k.ini");
  GamepadSettings settings = ReadGamepadSettings(file, {3, 1});
  ListSelection main{0, -1, 0, -1};
  const ChoiceNames read = FollowNamedChoices(file, listed, settings, main);

  GamepadSettings unchanged = settings;
  ListSelection same = main;
  EXPECT_TRUE(ChoiceNameWrites(read, SavedChoices(unchanged, same, listed, {}, {})).empty());

  GamepadSettings changed = settings;
  ListSelection chosen = main;
  chosen.x = 2;                             // the scale
  changed.axes[0].definition = -1;          // [Axis3]: none
  changed.layer.buttons[0].definition = 0;  // button 1's shift layer: Note
  const std::vector<IniDocument::Write> writes =
      ChoiceNameWrites(read, SavedChoices(changed, chosen, listed, {}, {}));
  EXPECT_EQ(writes, (std::vector<IniDocument::Write>{{"HorisontalAxis", "xDefinition", "30 Lead 2"},
                                                     {"Axis3", "Definition", ""},
                                                     {"Button1", "ShiftDefinition", "2 Note 0"}}));
  // A set names every choice.
  EXPECT_EQ(ChoiceNameWrites({}, SavedChoices(unchanged, same, listed, {}, {})).size(), 3u);
}

// A choice that waits for its definition is saved at the place it had, by its name.
TEST(SavedChoices, AWaitingChoiceKeepsItsPlaceAndName) {
  const std::vector<ListedDefinition> listed = Listed("1=SLIDER Mod 176 1 L B 0 T 127\n");
  const std::vector<WaitingDefinition> waiting = {
      {{30, DefinitionKind::Slider, "Lead", "SCALE Lead Root C4"}, 3, {}}};
  GamepadSettings settings;
  ListSelection main{1, -1, -1, -1};  // listed + 0: the waiting one
  const ChoiceNames names = SavedChoices(settings, main, listed, waiting, {});
  EXPECT_EQ(main.x, 3);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], (NamedChoice{30, "Lead", 3}));
}

}  // namespace
}  // namespace korvane::test
