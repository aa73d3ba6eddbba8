// SPDX-License-Identifier: GPL-3.0-or-later
// The note-playing definitions as the reader and the checker see them, and the lists
// they join without moving any place an old file stores.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/DefinitionCheck.h"
#include "engine/DefinitionList.h"
#include "engine/NoteDefinitions.h"
#include "engine/Scales.h"

namespace korvane {
namespace {

// Checks the note-playing definitions along their whole way: ReadPlayDefinition turns a line into
// a template, PlayDefinitionLine writes it back, DefinitionWarnings and SectionWarnings report
// what cannot be played as written, and ReadControllerDefinitions puts the results into the tables
// and name lists. Read() is the short way in for the parsing tests: it checks the kind and returns
// the template even when that check fails. Note names count from C-1 as 0, so C4 is 60. The last
// test reads a section with and without the new kinds, to show that old list places stay where
// they were.
ControllerTemplate Read(std::string_view line, PlayMode expected) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_EQ(ReadPlayDefinition(line, t, name), expected) << line;
  return t;
}

TEST(ReadPlayDefinition, ReadsEachKindsItems) {
  PlayParams scale;  // the defaults: C major from C4 over two octaves, velocity 100, legato
  EXPECT_EQ(Read("SCALE S", PlayMode::Scale).Play, scale);
  // D3 is 12 * (3 + 1) + 2 = 50.
  scale.Root = 50;
  scale.ScaleMask = ScaleNamed("MinorPentatonic")->mask;
  scale.Octaves = 3;
  scale.Velocity = 90;
  scale.Legato = false;
  scale.Angle = true;
  // The scale name is matched whatever its case, unlike the keyword, which must be upper case.
  // "Play Point" is what clears Legato and "Pick Angle" what sets Angle.
  EXPECT_EQ(Read("SCALE PentaD Root D3 Scale minorpentatonic Octaves 3 Velocity 90 Play "
                 "Point Pick Angle",
                 PlayMode::Scale)
                .Play,
            scale);
  // The mask has one bit per semitone above the root: 2, 5 and 9 give 0x224. Bit 0, the root, is
  // added although the line leaves it out, which makes 0x225.
  EXPECT_EQ(Read("SCALE Own Intervals 2 5 9", PlayMode::Scale).Play.ScaleMask, 0x225);

  const ControllerTemplate note =
      Read("NOTE Kick Note Fs2 Velocity Depth Threshold 25", PlayMode::Note);
  // F sharp 2 is 12 * 3 + 6 = 42.
  EXPECT_EQ(note.Play.Root, 42);
  // Depth stores a marker in place of a number, so code that uses Velocity has to test for it
  // first.
  EXPECT_EQ(note.Play.Velocity, kDepthVelocity);
  EXPECT_EQ(note.Play.Threshold, 25);
  // Flats are read as well: B flat 3 is 48 + 10 = 58.
  EXPECT_EQ(Read("NOTE Flat Note Bb3", PlayMode::Note).Play.Root, 58);
  EXPECT_EQ(Read("NOTE Num Note 61", PlayMode::Note).Play.Root, 61);

  const ControllerTemplate chord =
      Read("CHORD Am Root A3 Chord Minor Velocity 70", PlayMode::Chord);
  EXPECT_EQ(chord.Play.Root, 57);
  EXPECT_EQ(chord.Play.ChordCount, 3);
  // Chord notes are kept as semitones above the root, so the minor third is 3, not note 60.
  EXPECT_EQ(chord.Play.Chord[1], 3);
  EXPECT_EQ(chord.Play.Velocity, 70);
  // A chord named after the scale is marked OnDegree: it is built on the degree pointed at instead
  // of a fixed root.
  EXPECT_TRUE(Read("CHORD T Chord ScaleTriad", PlayMode::Chord).Play.OnDegree);
  EXPECT_EQ(Read("CHORD Mine Intervals 0 7 14", PlayMode::Chord).Play.ChordCount, 3);

  const ControllerTemplate shift = Read("SHIFT Down Octave -1 Transpose 3 Reset", PlayMode::Shift);
  EXPECT_EQ(shift.Play.OctaveShift, -1);
  EXPECT_EQ(shift.Play.Transpose, 3);
  EXPECT_TRUE(shift.Play.Reset);
  EXPECT_EQ(Read("DEGREE D Velocity 127", PlayMode::Degree).Play.Velocity, 127);

  // Not these kinds: nothing is touched.
  for (const char* other : {"SLIDER Mod 176 1 L", "scale S", "SCALES S", "", "; SCALE S"}) {
    ControllerTemplate t;
    // A value other than the default, like the name below: a reader that cleared its outputs
    // before judging the keyword would lose both.
    t.Top = 5;
    std::string_view name = "kept";
    EXPECT_EQ(ReadPlayDefinition(other, t, name), PlayMode::Message) << other;
    EXPECT_EQ(t.Top, 5);
    EXPECT_EQ(name, "kept");
  }
}

// The lines are in the writer's own form, so the text must come back unchanged. Root, Octaves and
// Velocity are written for a SCALE even at their defaults, while Play and Pick appear only when
// they differ. Sharps are written as in Ds3, a set of intervals without a name is listed number by
// number, and a chord on a degree has no Root.
TEST(ReadPlayDefinition, WritesTheLineThatReadsBack) {
  for (const char* line : {
           "SCALE S Root C4 Scale Major Octaves 2 Velocity 100",
           "SCALE P Root Ds3 Scale Blues Octaves 1 Velocity 80 Play Point Pick Angle",
           "SCALE O Root C4 Intervals 0 1 6 Octaves 3 Velocity 100",
           "NOTE K Note C2 Velocity Depth Threshold 30",
           "NOTE N Note A4 Velocity 100",
           "CHORD C Root E3 Chord Sus4 Velocity 100",
           "CHORD M Root C4 Intervals 0 5 10 15 Velocity 100",
           "CHORD T Chord ScaleSeventh Velocity 100",
           "DEGREE D Velocity 64",
           "SHIFT S Reset Octave -2 Transpose 5",
       }) {
    ControllerTemplate t;
    std::string_view name;
    ASSERT_NE(ReadPlayDefinition(line, t, name), PlayMode::Message) << line;
    EXPECT_EQ(PlayDefinitionLine(name, t), line);
  }
}

// Whole lists are compared, so a missing, extra or reordered warning fails. Values are limited
// before the range is worked out: Octaves 12 becomes 8, and 60 + 8 * 12 = 156 is the note
// reported. An unknown item does not swallow its value, so "Threshold 20" in a SCALE gives two
// warnings. The long line has 85 characters up to its blanks, then 80 blanks and 5 more, 170 in
// all.
TEST(ReadPlayDefinition, WarnsAboutWhatItCannotPlay) {
  const struct {
    std::string line;
    std::vector<std::string> warnings;
  } cases[] = {
      {"SCALE S Root C4 Scale Major Octaves 2", {}},
      {"SCALE S Scale Klingon", {"scale \"Klingon\" is unknown: Major is played"}},
      {"SCALE S Root H4",
       {"Root \"H4\" is no note (C-1 to G9, or 0 to 127; Cs4 for C sharp): it plays C4"}},
      {"NOTE N Note 128",
       {"Note \"128\" is no note (C-1 to G9, or 0 to 127; Cs4 for C sharp): it plays C4"}},
      {"SCALE S Root C8 Octaves 2",
       {"the range from C8 over 2 octaves reaches note 132: the degrees above G9 (127) are "
        "silent"}},
      {"SCALE S Octaves 12",
       {"Octaves 12 is outside 1 to 8: it plays as 8",
        "the range from C4 over 8 octaves reaches note 156: the degrees above G9 (127) are "
        "silent"}},
      {"SCALE S Play Staccato",
       {"Play \"Staccato\" is neither Legato nor Point: Legato is played"}},
      {"SCALE S Velocity loud", {"Velocity needs a number, not \"loud\": it stays 100"}},
      {"SCALE S Threshold 20",
       {"\"Threshold\" is no item of SCALE: it is passed over",
        "\"20\" is no item of SCALE: it is passed over"}},
      {"CHORD C Intervals", {"the chord has no notes: the button plays nothing"}},
      {"CHORD C Chord Mystery", {"chord \"Mystery\" is unknown: Major is played"}},
      {"CHORD C Root G9 Chord Minor",
       {"the chord reaches note 134: its notes above G9 (127) are silent"}},
      {"CHORD C Intervals 0 4 60", {"interval 60 is outside 0 to 48: it is passed over"}},
      {"SHIFT S", {"the SHIFT shifts nothing: give Octave, Transpose or Reset"}},
      {"SHIFT S Octave 9", {"Octave 9 is outside -4 to 4: it plays as 4"}},
      {"NOTE N Note C4 Velocity 0", {"Velocity 0 is outside 1 to 127: it plays as 1"}},
      {"DEGREE", {"the name is empty: the lists show an empty entry"}},
      {"DEGREE " + std::string(80, 'N'),
       {"the name is 80 characters long: the lists show its first 72"}},
      {"scale S", {"keyword \"scale\" must be upper case: the key is passed over"}},
      {"SCALE Long Root C3 Scale MinorPentatonic Octaves 3 Velocity 90 Play Point Pick Angle " +
           std::string(80, ' ') + "; cut",
       {"the value is 170 characters long: only the first 159 are read, up to \"          \""}},
  };
  for (const auto& c : cases) EXPECT_EQ(DefinitionWarnings(c.line), c.warnings) << c.line;
}

// This check needs the whole section, as a single line cannot tell whether a SCALE exists
// elsewhere. Key 3 has a root of its own and draws no warning.
TEST(SectionWarnings, PointedDegreesNeedAScale) {
  std::vector<SectionEntry> entries = {
      {"1", "DEGREE D"}, {"2", "CHORD T Chord ScaleTriad"}, {"3", "CHORD C"}};
  const auto warnings = SectionWarnings(entries);
  // Fatal, because the lines below index into the result.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].key, "1");
  EXPECT_EQ(warnings[1].key, "2");
  EXPECT_EQ(warnings[0].message,
            "no SCALE definition points at a degree: the button plays nothing");
  // The SCALE comes last in the section and still settles both warnings, so its place does not
  // matter.
  entries.push_back({"4", "SCALE S"});
  EXPECT_TRUE(SectionWarnings(entries).empty());
}

// Collects the names appended to each of the four lists, indexed by the numeric value of
// ControllerList. Index 0 holds slider names and index 2 button names. Names are copied into
// strings, so they do not depend on the reader's buffers.
class Lists : public ControllerListSink {
 public:
  std::vector<std::string> lists[4];
  void appendController(ControllerList list, std::string_view name) override {
    lists[static_cast<int>(list)].emplace_back(name);
  }
};

// An old-style section with the new kinds written among its keys: every SLIDER and BUTTON
// keeps the list place and template an old reader gives it, the new kinds follow.
TEST(NoteDefinitionLists, FollowEveryOldDefinitionInKeyOrder) {
  // Keys 2, 4, 5, 7 and 8 are left free for the new kinds, which therefore stand between the old
  // definitions and not just after them.
  const std::map<int, std::string> oldKeys = {
      {1, "SLIDER Modulation 176 1 L B 0 T 127"},
      {3, "BUTTON Sustain 176 64 L B 0 T 127"},
      {6, "SLIDER PitchBend 224 L H B 0 T 16383"},
      {9, "BUTTON Note 144 60 L B 0 T 127"},
  };
  std::map<int, std::string> keys = oldKeys;
  keys[2] = "SCALE Penta Root D3 Scale MinorPentatonic";
  keys[4] = "NOTE Kick Note C2 Velocity Depth";
  keys[5] = "CHORD Cmaj";
  keys[7] = "SHIFT Up Octave 1";
  keys[8] = "DEGREE Deg";
  // Longer than the 79 characters of a SLIDER: read whole.
  keys[10] =
      "SCALE LongOne Root D3 Scale MinorPentatonic Octaves 2 Velocity 100 Play Point Pick Angle";
  auto reader = [](const std::map<int, std::string>& k) {
    return [&k](std::string_view, std::string_view key, std::size_t size) {
      const auto it = k.find(std::stoi(std::string(key)));
      return it == k.end() ? std::string() : it->second.substr(0, size - 1);
    };
  };
  TemplateTable oldSliders{}, oldButtons{}, sliders{}, buttons{};
  Lists oldLists, lists;
  const auto oldCounts =
      ReadControllerDefinitions(reader(oldKeys), oldSliders, oldButtons, oldLists);
  const auto counts = ReadControllerDefinitions(reader(keys), sliders, buttons, lists);
  EXPECT_EQ(oldCounts.sliders, 2);
  // Two old sliders, two SCALEs and the NOTE. The NOTE serves both axes and buttons and is counted
  // again among the six buttons.
  EXPECT_EQ(counts.sliders, 5);
  EXPECT_EQ(counts.buttons, 6);
  for (int i = 0; i < 4; ++i) {
    const std::vector<std::string> prefix(lists.lists[i].begin(),
                                          lists.lists[i].begin() + oldLists.lists[i].size());
    // The complete old list must be the beginning of the new one, so a stored list index still
    // finds the same name.
    EXPECT_EQ(prefix, oldLists.lists[i]);
  }
  // PitchBend has key 6 and still stands before Penta with key 2: old kinds come first, and key
  // order holds within each group.
  EXPECT_EQ(lists.lists[0],
            (std::vector<std::string>{"Modulation", "PitchBend", "Penta", "Kick", "LongOne"}));
  EXPECT_EQ(lists.lists[2],
            (std::vector<std::string>{"Sustain", "Note", "Kick", "Cmaj", "Up", "Deg"}));
  for (int i = 0; i < 2; ++i) {
    // Equal names are not enough: the templates at the old places must be the same too.
    EXPECT_EQ(sliders[i], oldSliders[i]);
    EXPECT_EQ(buttons[i], oldButtons[i]);
  }
  EXPECT_EQ(sliders[2].Mode, PlayMode::Scale);
  EXPECT_EQ(sliders[3].Mode, PlayMode::Note);
  EXPECT_EQ(buttons[2].Mode, PlayMode::Note);
  EXPECT_EQ(buttons[5].Mode, PlayMode::Degree);
  // The line has 88 characters and "Pick" starts at the 79th, so a reader stopping after 79 would
  // lose the Angle item. The Legato check would pass even then.
  EXPECT_TRUE(sliders[4].Play.Angle);
  EXPECT_FALSE(sliders[4].Play.Legato);

  // The listed definitions say the same, a NOTE once per kind with its key.
  const auto listed = ListDefinitions(reader(keys));
  // Ten keys give eleven entries, because the NOTE at key 4 is listed once as a slider and once as
  // a button.
  ASSERT_EQ(listed.size(), 11u);
  EXPECT_EQ(listed.back().value, keys[10]);
  EXPECT_EQ(AtListIndex(listed, DefinitionKind::Slider, 1)->name, "PitchBend");
  // The same NOTE has a different index in each list: 3 among the sliders and 2 among the buttons,
  // both leading back to key 4.
  EXPECT_EQ(AtListIndex(listed, DefinitionKind::Slider, 3)->key, 4);
  EXPECT_EQ(AtListIndex(listed, DefinitionKind::Button, 2)->key, 4);
  EXPECT_EQ(AtListIndex(listed, DefinitionKind::Button, 3)->mode, PlayMode::Chord);
  // The opposite direction, from key to list index: key 9 is the second old button, and key 2
  // follows the two old sliders.
  EXPECT_EQ(ListIndexOfKey(listed, DefinitionKind::Button, 9), 1);
  EXPECT_EQ(ListIndexOfKey(listed, DefinitionKind::Slider, 2), 2);
}

}  // namespace
}  // namespace korvane
