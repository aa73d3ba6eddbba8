// SPDX-License-Identifier: GPL-3.0-or-later
// The strum's and the arpeggio's definitions as the reader, the line writer and the checker
// see them, and that an old reader passes their lines over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Arpeggio.h"
#include "engine/DefinitionCheck.h"
#include "engine/DefinitionReader.h"
#include "engine/NoteDefinitions.h"

namespace korvane {
namespace {

ControllerTemplate Read(std::string_view line, PlayMode expected) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_EQ(ReadPlayDefinition(line, t, name), expected) << line;
  return t;
}

TEST(StrumArpeggioDefinitions, ReadEachKindsItems) {
  PlayParams strum;
  strum.Velocity = kDepthVelocity;  // from the sweep's speed unless told
  EXPECT_EQ(Read("STRUM S", PlayMode::Strum).Play, strum);
  strum.Velocity = 90;
  strum.Ring = true;
  strum.Strokes = StrumStrokes::Down;
  EXPECT_EQ(Read("STRUM S Velocity 90 Strokes down Ring", PlayMode::Strum).Play, strum);
  EXPECT_EQ(Read("STRUM S Velocity Speed", PlayMode::Strum).Play.Velocity, kDepthVelocity);

  EXPECT_TRUE(Read("CHORD C Chord Minor Play Strum", PlayMode::Chord).Play.ForStrum);
  EXPECT_FALSE(Read("CHORD C Chord Minor Play Press", PlayMode::Chord).Play.ForStrum);

  PlayParams arp;  // C major from C4, up in sixteenths, half a step sounding, one octave
  EXPECT_EQ(Read("ARPEGGIO A", PlayMode::Arpeggio).Play, arp);
  arp.Root = 57;
  arp.ChordCount = 3;
  arp.Chord = {0, 3, 7};
  arp.Velocity = 80;
  arp.Order = ArpOrder::UpDown;
  arp.Rate = 3;  // 1/8T
  arp.Gate = 90;
  arp.Span = 2;
  arp.Swing = 66;
  EXPECT_EQ(Read("ARPEGGIO Am Root A3 Chord Minor Velocity 80 Order updown Rate 8t Gate 90 "
                 "Octaves 2 Swing 66",
                 PlayMode::Arpeggio)
                .Play,
            arp);
  EXPECT_TRUE(Read("ARPEGGIO D Chord ScaleTriad", PlayMode::Arpeggio).Play.OnDegree);

  const PlayParams rate = Read("ARPRATE R From 8 To 32T", PlayMode::ArpRate).Play;
  EXPECT_EQ(rate.From, 2);
  EXPECT_EQ(rate.To, 7);
  const PlayParams rateDefaults = Read("ARPRATE R", PlayMode::ArpRate).Play;
  EXPECT_EQ(kNoteValues[rateDefaults.From].label, "1/4");
  EXPECT_EQ(kNoteValues[rateDefaults.To].label, "1/32");
  const PlayParams gate = Read("ARPGATE G", PlayMode::ArpGate).Play;
  EXPECT_EQ(gate.From, 10);
  EXPECT_EQ(gate.To, 100);
  EXPECT_EQ(Read("ARPGATE G From 100 To 5", PlayMode::ArpGate).Play.To, 5);
  EXPECT_EQ(Read("TAP T", PlayMode::Tap).Mode, PlayMode::Tap);
}

TEST(StrumArpeggioDefinitions, WriteTheLineThatReadsBack) {
  for (const char* line : {
           "STRUM S Velocity Speed",
           "STRUM S Velocity 64 Strokes Up Ring",
           "CHORD C Root E3 Chord Minor Velocity 100 Play Strum",
           "ARPEGGIO A Root C4 Chord Major",
           "ARPEGGIO A Chord ScaleSeventh Order Random Rate 32T Gate 5 Octaves 4 Swing 75",
           "ARPEGGIO M Root Fs2 Intervals 7 0 4 12 Velocity 33 Order Played Rate 4",
           "ARPRATE R From 4 To 32",
           "ARPRATE R From 16T To 8",
           "ARPGATE G From 10 To 100",
           "TAP Tempo",
       }) {
    ControllerTemplate t;
    std::string_view name;
    ASSERT_NE(ReadPlayDefinition(line, t, name), PlayMode::Message) << line;
    EXPECT_EQ(PlayDefinitionLine(name, t), line);
  }
}

TEST(StrumArpeggioDefinitions, WarnAboutWhatTheyCannotPlay) {
  const struct {
    std::string line;
    std::vector<std::string> warnings;
  } cases[] = {
      {"ARPEGGIO A Rate 1/16",
       {"Rate \"1\" is no note value (4, 8, 16 or 32 for 1/4 to 1/32, with T for a triplet: "
        "8T): it plays 16"}},
      {"ARPEGGIO A Order Sideways",
       {"Order \"Sideways\" is none of Up, Down, UpDown, Played or Random: it plays Up"}},
      {"ARPEGGIO A Gate 0", {"Gate 0 is outside 1 to 100: it plays as 1"}},
      {"ARPEGGIO A Swing 90", {"Swing 90 is outside 50 to 75: it plays as 75"}},
      {"ARPEGGIO A Octaves 5", {"Octaves 5 is outside 1 to 4: it plays as 4"}},
      {"ARPEGGIO A Root C9 Chord Major Octaves 2",
       {"over 2 octaves the arpeggio reaches note 139: its notes above G9 (127) are passed "
        "over"}},
      {"ARPEGGIO A Intervals", {"the chord has no notes: the button plays nothing"}},
      {"ARPEGGIO A Play Strum",
       {"\"Play\" is no item of ARPEGGIO: it is passed over",
        "\"Strum\" is no item of ARPEGGIO: it is passed over"}},
      {"STRUM S Strokes Sideways",
       {"Strokes \"Sideways\" is none of Both, Down or Up: both strike"}},
      {"STRUM S Velocity Depth", {"Velocity needs a number, not \"Depth\": it stays 0"}},
      {"CHORD C Play Arpeggio",
       {"Play \"Arpeggio\" is neither Press nor Strum: the press plays it"}},
      {"ARPRATE R From 16 To 16", {"From and To are the same: the axis plays that one note value"}},
      {"ARPGATE G From 120 To 50", {"From 120 is outside 1 to 100: it plays as 100"}},
      {"TAP T Velocity 9",
       {"\"Velocity\" is no item of TAP: it is passed over",
        "\"9\" is no item of TAP: it is passed over"}},
  };
  for (const auto& c : cases) EXPECT_EQ(DefinitionWarnings(c.line), c.warnings) << c.line;
}

TEST(StrumArpeggioDefinitions, AnOldReaderPassesTheirLinesOver) {
  for (const char* line : {"STRUM S", "ARPEGGIO A Rate 16", "ARPRATE R", "ARPGATE G", "TAP T"}) {
    ControllerTemplate t;
    std::string_view name;
    EXPECT_EQ(ReadDefinition(line, t, name), DefinitionKind::None) << line;
  }
  EXPECT_TRUE(OnAxisLists(PlayMode::Strum) && OnAxisLists(PlayMode::ArpRate) &&
              OnAxisLists(PlayMode::ArpGate));
  EXPECT_TRUE(OnButtonLists(PlayMode::Arpeggio) && OnButtonLists(PlayMode::Tap));
  EXPECT_FALSE(OnButtonLists(PlayMode::Strum) || OnAxisLists(PlayMode::Arpeggio));
}

TEST(StrumArpeggioDefinitions, TheSectionSaysWhatHasNothingToPlayWith) {
  std::vector<SectionEntry> entries = {
      {"1", "CHORD C Play Strum"}, {"2", "ARPRATE R"}, {"3", "ARPGATE G"}};
  auto keysWarned = [&entries] {
    std::vector<std::string> keys;
    for (const KeyWarning& w : SectionWarnings(entries)) keys.push_back(w.key + ": " + w.message);
    return keys;
  };
  EXPECT_EQ(keysWarned(),
            (std::vector<std::string>{
                "1: no STRUM definition strums the chord: the button plays nothing",
                "2: no ARPEGGIO definition plays what the axis chooses: it plays nothing",
                "3: no ARPEGGIO definition plays what the axis chooses: it plays nothing"}));
  entries.push_back({"4", "ARPEGGIO T Chord ScaleTriad"});
  entries.push_back({"5", "STRUM S"});
  EXPECT_EQ(keysWarned(),
            std::vector<std::string>{
                "4: no SCALE definition points at a degree: the button plays nothing"});
  entries.push_back({"6", "SCALE P Play Point"});
  EXPECT_TRUE(SectionWarnings(entries).empty());
}

}  // namespace
}  // namespace korvane
