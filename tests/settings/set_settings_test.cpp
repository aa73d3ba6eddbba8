// SPDX-License-Identifier: GPL-3.0-or-later
// Sets in the settings file: the INI service's sections, which keys a set keeps, the set
// read back through the start's own readers, the edits that keep every other byte, and
// the switch that holds them by name and by button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/SetSwitch.h"
#include "settings/GamepadSettings.h"
#include "settings/PlayingOptionsSettings.h"
#include "settings/SetSettings.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(IniSections, AreListedInFileOrderEachOnceByItsFirstPlace) {
  const IniDocument document("; head\n[B]\nx=1\n[a]\n[b]\ny=2\n[ C ]\n");
  EXPECT_EQ(document.sections(), (std::vector<std::string_view>{"B", "a", "C"}));
  EXPECT_TRUE(IniDocument("").sections().empty());
}

// A section's keys come from the index the lookups use, which every change renews.
TEST(IniSections, KeysAreThoseOfTheFirstSectionAfterEveryChange) {
  using Keys = std::vector<std::pair<std::string_view, std::string_view>>;
  IniDocument document("[A]\nx=1\n; note\n[b]\ny=2\n\n[a]\nz=3\n[Empty]\n[B]\nw=4");
  EXPECT_EQ(document.keys("a"), (Keys{{"x", "1"}}));
  EXPECT_EQ(document.keys("B"), (Keys{{"y", "2"}}));
  EXPECT_EQ(document.keys("Empty"), Keys{});
  EXPECT_EQ(document.keys("None"), Keys{});
  ASSERT_TRUE(document.set("b", "v", "5"));
  EXPECT_EQ(document.keys("b"), (Keys{{"y", "2"}, {"v", "5"}}));
  ASSERT_TRUE(document.removeSection("A"));  // both of them: [b] is the first section now
  EXPECT_EQ(document.keys("a"), Keys{});
  EXPECT_EQ(document.sections(), (std::vector<std::string_view>{"b", "Empty"}));
  ASSERT_TRUE(document.remove("B", "y"));
  EXPECT_EQ(document.keys("b"), (Keys{{"v", "5"}}));
  ASSERT_TRUE(document.set("Empty", "u", "6"));
  EXPECT_EQ(document.keys("empty"), (Keys{{"u", "6"}}));
}

TEST(IniSections, RemovingOneKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    std::string text, section, after;
  };
  const Case cases[] = {
      {"middle, comments with it", "[A]\r\nx=1\r\n[S]\r\n; note\r\ny=2\r\n\r\n[B]\r\nz=3\r\n", "s",
       "[A]\r\nx=1\r\n[B]\r\nz=3\r\n"},
      {"last, with the blank line an added section brings", "[A]\nx=1\n\n[S]\ny=2\n", "S",
       "[A]\nx=1\n"},
      {"last without an ending", "[A]\nx=1\n[S]\ny=2", "S", "[A]\nx=1\n"},
      {"given twice: both go", "[S]\na=1\n[A]\nx=1\n[S]\nb=2\n[B]\n", "S", "[A]\nx=1\n[B]\n"},
      {"first", "[S]\ny=2\n[A]\nx=1\n", "S", "[A]\nx=1\n"},
  };
  for (const Case& c : cases) {
    IniDocument document(c.text);
    EXPECT_TRUE(document.removeSection(c.section)) << c.name;
    EXPECT_EQ(document.text(), c.after) << c.name;
  }
  IniDocument untouched("[A]\nx=1\n");
  EXPECT_FALSE(untouched.removeSection("S"));
  EXPECT_EQ(untouched.text(), "[A]\nx=1\n");
}

TEST(IniSections, AnAddedSectionRemovedLeavesTheTextAsItWas) {
  for (const std::string text : {"[A]\r\nx=1\r\n", "[A]\nx=1", "", "; only a comment\n"}) {
    IniDocument document(text);
    ASSERT_TRUE(document.set("Set.Live", "Button1/b1Channel", "3"));
    ASSERT_TRUE(document.removeSection("Set.Live"));
    // A text without a last line ending keeps the one the addition gave it.
    EXPECT_EQ(document.text(), text.empty() || text.back() == '\n' ? text : text + "\n");
  }
}

// Every kind of set-up section, with keys this program does not read (a later layer's),
// beside sections that are not the set-up's.
constexpr const char* kWholeFile =
    "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n2=SLIDER Vol 176 7 L B 0 T 127\n"
    "3=BUTTON Note 144 60 L B 0 T 127\n"
    "[Settings]\nResolution=40\nPeriod=20\nSoundFont=/x.sf2\n"
    "[Joystick]\nGUID=0300\nName=Pad\n"
    "[HorisontalAxis]\nxChannel=4\nxReverse=1\nxControllerID=1\nFineSteps=1\nDeadZone=900\n"
    "Curve=Exponential\nCurveAmount=70\n"
    "[VerticalAxis]\nyStop=1\nyCenterPosition=3\nRate=1\nRateTime=700\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=9\nToggle=1\n"
    "[Button2]\nb2Channel=16\n"
    "[Axis3]\nControllerID=1\nChannel=5\nSplitControllerID=0\n"
    "[Button5]\nControllerID=0\nChannel=6\nShiftControllerID=2\n"
    "[Hat1]\nUpControllerID=0\nUpToggle=1\n"
    "[Pad.West]\nControllerID=0\nRumble=1\nShift=1\n"
    "[Pad.RightTrigger]\nControllerID=1\nFineSteps=0\n"
    "[Output]\nKind=JACK\nName=x:y\n"
    "[Sets]\nActive=Old\n"
    "[Set.Old]\nButton1/b1Channel=2\n";

constexpr DefinitionCounts kCounts{2, 1};

TEST(SetKeys, AreEveryKeyOfTheSetUpsSectionsAndNoOther) {
  const SetKeys keys = SetupKeys(IniDocument(kWholeFile));
  std::vector<std::string> names;
  for (const auto& [name, value] : keys) names.push_back(name);
  const std::vector<std::string> expected = {"Settings/Resolution",
                                             "Settings/Period",
                                             "HorisontalAxis/xChannel",
                                             "HorisontalAxis/xReverse",
                                             "HorisontalAxis/xControllerID",
                                             "HorisontalAxis/FineSteps",
                                             "HorisontalAxis/DeadZone",
                                             "HorisontalAxis/Curve",
                                             "HorisontalAxis/CurveAmount",
                                             "VerticalAxis/yStop",
                                             "VerticalAxis/yCenterPosition",
                                             "VerticalAxis/Rate",
                                             "VerticalAxis/RateTime",
                                             "Button1/b1ControllerID",
                                             "Button1/b1Channel",
                                             "Button1/Toggle",
                                             "Button2/b2Channel",
                                             "Axis3/ControllerID",
                                             "Axis3/Channel",
                                             "Axis3/SplitControllerID",
                                             "Button5/ControllerID",
                                             "Button5/Channel",
                                             "Button5/ShiftControllerID",
                                             "Hat1/UpControllerID",
                                             "Hat1/UpToggle",
                                             "Pad.West/ControllerID",
                                             "Pad.West/Rumble",
                                             "Pad.West/Shift",
                                             "Pad.RightTrigger/ControllerID",
                                             "Pad.RightTrigger/FineSteps"};
  EXPECT_EQ(names, expected);
}

// A set read back through the start's readers plays what the file's sections play, and
// carries the keys it does not know to whoever reads them.
TEST(SetKeys, ReadBackAsTheFileItWasTakenFrom) {
  const ProfileSnapshot file(TextFileRead{TextFileRead::Status::Read, kWholeFile, {}});
  const ProfileSnapshot set = SetupSnapshot(SetupKeys(IniDocument(kWholeFile)));

  Records fromFile, fromSet;
  const LoadedSettings shownFile = LoadSettings(file, kCounts, fromFile);
  const LoadedSettings shownSet = LoadSettings(set, kCounts, fromSet);
  EXPECT_EQ(shownSet.resolution, shownFile.resolution);
  EXPECT_EQ(shownSet.period, shownFile.period);
  EXPECT_EQ(shownSet.x.channel, 4);
  EXPECT_EQ(shownSet.x.definition, shownFile.x.definition);
  EXPECT_EQ(shownSet.y.pauseDown, true);
  EXPECT_EQ(shownSet.y.centerPosition, 3);
  EXPECT_EQ(shownSet.b1.channel, 9);
  EXPECT_EQ(shownSet.b2.channel, 16);

  GamepadSettings gamepadFile = ReadGamepadSettings(file, kCounts);
  const GamepadSettings gamepadSet = ReadGamepadSettings(set, kCounts);
  gamepadFile.joystick = {};  // the chosen pad is no part of a set
  EXPECT_EQ(gamepadSet, gamepadFile);
  EXPECT_EQ(ReadPlayingOptions(set, kCounts), ReadPlayingOptions(file, kCounts));
  EXPECT_EQ(set.getString("Button5", "ShiftControllerID", "", 16), "2");
  EXPECT_EQ(set.getString("Pad.West", "Shift", "", 16), "1");
  EXPECT_EQ(set.getString("Settings", "SoundFont", "none", 16), "none");
}

// A set that names only some keys is read over what plays: a key it does not name reads
// as the base has it, in every group.
TEST(SetKeys, ASetOfSomeKeysReadsTheRestAsTheBaseHasThem) {
  const ProfileSnapshot set = SetupSnapshot(
      {{"Settings/Resolution", "50"}, {"Button1/b1ControllerID", "0"}, {"Axis3/Channel", "5"}});
  Records records;
  LoadedSettings base;
  base.period = 200;
  base.x = {false, 7, true, 3, 8, 1};
  base.b1.channel = 4;
  const LoadedSettings shown = LoadSettings(set, kCounts, records, &base);
  LoadedSettings expected = base;
  expected.resolution = 50;
  expected.b1.definition = 0;
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(records.PeriodValue, 200);
  EXPECT_EQ(records.xSlot.Channel, 6);

  GamepadSettings gamepadBase;
  gamepadBase.axes[1].channel = 9;  // [Axis4]
  gamepadBase.options.axes[2].curve = 2;
  gamepadBase.layer.buttons[0].shift = 1;
  GamepadSettings gamepadExpected = gamepadBase;
  gamepadExpected.axes[0].channel = 5;
  EXPECT_EQ(ReadGamepadSettings(set, kCounts, gamepadBase), gamepadExpected);
  // Without a base, the defaults.
  EXPECT_EQ(ReadGamepadSettings(set, kCounts).axes[1].channel, 1);
}

// The window saves a set whole (Whole=1); a set without it names only what it changes.
TEST(Sets, AWholeSetSaysSo) {
  TempDir dir;
  PrivateProfile file(dir / "k.ini");
  std::string error;
  ASSERT_TRUE(WriteSet(file, {"Lead", {{"Button1/b1Channel", "3"}}, "", true}, "", "Lead", &error));
  WriteFile(dir / "k.ini", ReadFile(dir / "k.ini") + "[Set.Hand]\nButton1/b1Channel=4\n");
  const SetsRead read = ReadSets(ProfileSnapshot(dir / "k.ini"));
  ASSERT_EQ(read.sets.size(), 2u);
  EXPECT_TRUE(read.sets[0].whole);
  EXPECT_EQ(read.sets[0].keys, (SetKeys{{"Button1/b1Channel", "3"}}));
  EXPECT_FALSE(read.sets[1].whole);

  // A set of all the 18 keys is whole, as every set the window saved before Whole= is.
  std::string eighteen = "[Set.Old]\n";
  for (const auto& [section, key] : kEighteenKeys)
    eighteen += std::string(section) + "/" + std::string(key) + "=1\n";
  const SetsRead old = ReadSets(ProfileSnapshot(TextFileRead{
      TextFileRead::Status::Read, eighteen + "[Set.Said]\nWhole=0\n" + eighteen.substr(10), {}}));
  ASSERT_EQ(old.sets.size(), 2u);
  EXPECT_TRUE(old.sets[0].whole);
  EXPECT_FALSE(old.sets[1].whole) << "Whole=0 says otherwise";
}

TEST(Sets, AreReadInFileOrderWithTheSwitchButtons) {
  const ProfileSnapshot file(TextFileRead{
      TextFileRead::Status::Read,
      "[Set.Lead]\nButton1/b1Channel=2\nButton=Pad.DpadUp\nOutput/Kind=JACK\nbutton1/B1CHANNEL=5\n"
      "[Sets]\nActive=Pad\nNext=Pad.Start\nPrevious=Button7\n"
      "[Set.Pad]\nSettings/Period=30\n"
      "[set.lead]\nButton1/b1Channel=9\n"
      "[Set. Spaced]\n[Set.]\n",
      {}});
  const SetsRead read = ReadSets(file);
  ASSERT_EQ(read.sets.size(), 2u);
  EXPECT_EQ(read.sets[0].name, "Lead");
  // Only the set-up's keys, each once with its first value.
  EXPECT_EQ(read.sets[0].keys, (SetKeys{{"Button1/b1Channel", "2"}}));
  EXPECT_EQ(read.sets[0].button, "Pad.DpadUp");
  EXPECT_EQ(read.sets[1].button, "");
  EXPECT_EQ(read.sets[1].name, "Pad");
  EXPECT_EQ(read.active, "Pad");
  EXPECT_EQ(read.buttons, (SetSwitchButtons{"Pad.Start", "Button7"}));
  EXPECT_EQ(FindSet(read.sets, "LEAD"), 0);
  EXPECT_EQ(FindSet(read.sets, "Solo"), -1);
  EXPECT_EQ(NoSuchSetText("Solo", read.sets), "no such set: Solo (the sets are: Lead, Pad)");
  EXPECT_EQ(NoSuchSetText("Solo", {}), "no such set: Solo (the settings file has no sets)");
}

// Thousands of sets, each given again later in another letter case: all of them, in
// order, each with the keys and the button of its first section.
TEST(Sets, ManySetsAreEachReadOnceFromTheirFirstSection) {
  constexpr int kSets = 20000;
  std::string text = "[Sets]\nActive=Set 9999\n";
  for (int i = 0; i < kSets; ++i)
    text += "[Set.Set " + std::to_string(i) + "]\nButton=Button" + std::to_string(i % 32 + 1) +
            "\nButton1/b1Channel=" + std::to_string(i % 16 + 1) + "\nbutton=Button1\n";
  for (int i = 0; i < kSets; i += 7) text += "[SET.SET " + std::to_string(i) + "]\nButton=x\n";
  const SetsRead read =
      ReadSets(ProfileSnapshot(TextFileRead{TextFileRead::Status::Read, text, {}}));
  ASSERT_EQ(read.sets.size(), static_cast<std::size_t>(kSets));
  for (int i = 0; i < kSets; ++i) {
    const SetupSet& set = read.sets[static_cast<std::size_t>(i)];
    ASSERT_EQ(set.name, "Set " + std::to_string(i));
    ASSERT_EQ(set.button, "Button" + std::to_string(i % 32 + 1));
    ASSERT_EQ(set.keys, (SetKeys{{"Button1/b1Channel", std::to_string(i % 16 + 1)}}));
  }
  EXPECT_EQ(read.active, "Set 9999");
}

TEST(Sets, NamesThatCannotBeASectionsAreRefused) {
  EXPECT_EQ(SetNameProblem("Lead 2"), "");
  EXPECT_EQ(SetNameProblem("Bass; low"), "");
  for (const char* bad : {"", " Lead", "Lead\t", "a]b", "a=b", "a\nb"})
    EXPECT_NE(SetNameProblem(bad), "") << bad;
  EXPECT_NE(SetNameProblem(std::string(300, 'x')), "");
}

TEST(Sets, SwitchButtonsNameButtonsAsTheSectionsDo) {
  const std::pair<const char*, int> cases[] = {
      {"Button1", 0},   {"button7", 6},   {"Button32", 31}, {"Button33", -1}, {"Button0", -1},
      {"Button", -1},   {"Button7x", -1}, {"Pad.South", 0}, {"pad.start", 6}, {"Pad.Touchpad", 20},
      {"Pad.Nope", -1}, {"", -1},         {"Axis1", -1}};
  for (const auto& [name, index] : cases) EXPECT_EQ(SwitchButtonIndex(name), index) << name;
}

class SetEdits : public ::testing::Test {
 protected:
  void SetUp() { WriteFile(path, kBefore); }
  static constexpr const char* kBefore =
      "; my file\r\n[Controllers]\r\n1=BUTTON Note 144 60 L B 0 T 127\r\n"
      "[Button1]\r\nb1Channel=3\r\n";
  TempDir dir;
  std::filesystem::path path = dir / "korvane.ini";
  PrivateProfile file{path};
  std::string error;
};

TEST_F(SetEdits, ASavedSetIsAddedAtTheEndAndSavedAgainWhereItStands) {
  ASSERT_TRUE(WriteSet(file, {"Lead", {{"Button1/b1Channel", "3"}, {"Button1/Toggle", "1"}}}, "",
                       "Lead", &error))
      << error;
  const std::string saved = ReadFile(path);
  EXPECT_EQ(saved, std::string(kBefore) +
                       "\r\n[Set.Lead]\r\nButton1/b1Channel=3\r\nButton1/Toggle=1\r\n"
                       "\r\n[Sets]\r\nActive=Lead\r\n");
  ASSERT_TRUE(WriteSet(file, {"Bass", {{"Button1/b1Channel", "9"}}}, "", "Bass", &error));
  // Lead again, without its toggle and with a button of its own: the key goes, the rest
  // stays in place.
  ASSERT_TRUE(
      WriteSet(file, {"Lead", {{"Button1/b1Channel", "4"}}, "Pad.North"}, "Lead", "Lead", &error));
  EXPECT_EQ(ReadFile(path), std::string(kBefore) +
                                "\r\n[Set.Lead]\r\nButton1/b1Channel=4\r\nButton=Pad.North\r\n"
                                "\r\n[Sets]\r\nActive=Lead\r\n"
                                "\r\n[Set.Bass]\r\nButton1/b1Channel=9\r\n");
}

TEST_F(SetEdits, RenameAndRemoveTouchOnlyTheirSets) {
  ASSERT_TRUE(WriteSet(file, {"Lead", {{"Button1/b1Channel", "3"}}}, "", "Lead", &error));
  ASSERT_TRUE(WriteSet(file, {"Bass", {{"Button1/b1Channel", "9"}}}, "", "Lead", &error));
  ASSERT_TRUE(WriteSet(file, {"Solo", {{"Button1/b1Channel", "3"}}}, "Lead", "Solo", &error));
  SetsRead read = ReadSets(ProfileSnapshot(path));
  ASSERT_EQ(read.sets.size(), 2u);
  EXPECT_EQ(read.sets[0].name, "Bass");
  EXPECT_EQ(read.sets[1].name, "Solo");
  EXPECT_EQ(read.active, "Solo");

  // Another letter case is another name to show: the section is written anew.
  ASSERT_TRUE(WriteSet(file, {"SOLO", {{"Button1/b1Channel", "3"}}}, "Solo", "SOLO", &error));
  read = ReadSets(ProfileSnapshot(path));
  ASSERT_EQ(read.sets.size(), 2u);
  EXPECT_EQ(read.sets[1].name, "SOLO");
  ASSERT_TRUE(RemoveSet(file, "Bass", "SOLO", &error));
  ASSERT_TRUE(RemoveSet(file, "SOLO", "", &error));
  EXPECT_EQ(ReadFile(path), std::string(kBefore) + "\r\n[Sets]\r\nActive=\r\n");
  read = ReadSets(ProfileSnapshot(path));
  EXPECT_TRUE(read.sets.empty());
  EXPECT_EQ(read.active, "");
}

TEST_F(SetEdits, ABadNameOrAnUnreadableFileChangesNothing) {
  EXPECT_FALSE(WriteSet(file, {"a]b", {}}, "", "a]b", &error));
  EXPECT_NE(error, "");
  EXPECT_EQ(ReadFile(path), kBefore);
  const std::filesystem::path folder = dir / "folder.ini";
  std::filesystem::create_directory(folder);
  PrivateProfile unreadable(folder);
  error.clear();
  EXPECT_FALSE(WriteSet(unreadable, {"Lead", {}}, "", "Lead", &error));
  EXPECT_NE(error, "");
}

// The switch finds sets by name and by their own buttons through indexes that each edit
// renews: after every edit, each name and button leads where a search through the list
// would.
TEST_F(SetEdits, TheSwitchFindsSetsByNameAndButtonAfterEveryEdit) {
  SetSwitch sets;
  sets.read({{{"Lead", {}, "Button3"}, {"Bass", {}, "Pad.North"}, {"Pads", {}, "Button3"}},
             "bass",
             {"Button1", ""}});
  auto expectFound = [&](const char* step) {
    SCOPED_TRACE(step);
    const std::vector<SetupSet>& list = sets.sets();
    for (const SetupSet& set : list) {
      EXPECT_EQ(sets.find(set.name), FindSet(list, set.name)) << set.name;
      EXPECT_EQ(sets.find(Lowered(set.name)), FindSet(list, set.name)) << set.name;
    }
    EXPECT_EQ(sets.active(), FindSet(list, sets.activeName()));
    for (unsigned button = 0; button < kJoyInputButtons; ++button) {
      int first = -1;  // the first set whose own button it is
      for (std::size_t i = 0; i < list.size() && first < 0; ++i)
        if (SwitchButtonIndex(list[i].button) == static_cast<int>(button))
          first = static_cast<int>(i);
      const bool steps = button == 0;  // Next
      EXPECT_EQ(sets.switches(button), steps || first >= 0) << button;
      if (!steps) {
        EXPECT_EQ(sets.target(button), first) << button;
      }
    }
  };
  expectFound("read");
  EXPECT_EQ(sets.active(), 1);
  EXPECT_EQ(sets.target(2), 0);  // two sets on one button: the first one
  EXPECT_EQ(sets.target(0), 2);  // Next, from Bass
  EXPECT_EQ(sets.find("Nothing"), -1);

  ASSERT_TRUE(sets.rename(file, 0, "Solo", &error)) << error;
  expectFound("renamed");
  EXPECT_EQ(sets.find("Lead"), -1);
  ASSERT_TRUE(sets.remove(file, 0, &error)) << error;
  expectFound("removed");
  EXPECT_EQ(sets.target(2), 1) << "the other set on that button, now at place 1";
  ASSERT_TRUE(sets.save(file, {"LEAD", {}, "Button9"}, &error)) << error;
  expectFound("saved");
  EXPECT_EQ(sets.activeName(), "LEAD");
  ASSERT_TRUE(sets.save(file, {"bass", {}}, &error)) << error;  // again, other letter case
  expectFound("saved again");
  EXPECT_EQ(sets.sets().size(), 3u);
  EXPECT_EQ(sets.sets()[0].button, "Pad.North") << "kept: saved again without one";
  ASSERT_TRUE(sets.setButton(file, 2, "Button5", &error)) << error;
  expectFound("button changed");
  EXPECT_EQ(sets.target(8), -1);
  EXPECT_EQ(sets.target(4), 2);
}

TEST(SetSwitchWrites, AreTheButtonsThatChanged) {
  EXPECT_TRUE(SetSwitchWrites({"Pad.Start", ""}, {"Pad.Start", ""}).empty());
  const std::vector<IniDocument::Write> writes =
      SetSwitchWrites({"Pad.Start", ""}, {"", "Button2"});
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].key, "Next");
  EXPECT_EQ(writes[0].value, "");
  EXPECT_EQ(writes[1].key, "Previous");
  EXPECT_EQ(writes[1].value, "Button2");
}

}  // namespace
}  // namespace korvane
