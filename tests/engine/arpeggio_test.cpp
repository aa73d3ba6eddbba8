// SPDX-License-Identifier: GPL-3.0-or-later
// The arpeggio through the joystick handlers and the clock's ticks (given by the test, at
// the positions the engine asks for): the notes of each order, the steps' places on the
// grid with swing and gate, several buttons as one arpeggio, the rate and gate from an
// axis, a tap, and that every note it starts ends, also when the playing ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "OpenOutput.h"
#include "engine/Arpeggio.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/NoteDefinitions.h"

namespace korvane {
namespace {

ControllerTemplate Play(std::string_view line) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_NE(ReadPlayDefinition(line, t, name), PlayMode::Message) << line;
  return t;
}

constexpr std::uint32_t On(int note, int velocity = 100, int channel = 0) {
  return static_cast<std::uint32_t>((0x90 | channel) | note << 8 | velocity << 16);
}
constexpr std::uint32_t Off(int note, int channel = 0) {
  return static_cast<std::uint32_t>((0x80 | channel) | note << 8 | 64 << 16);
}

// One message at the clock's position it went out at.
struct Heard {
  std::int64_t at;
  std::uint32_t word;
  bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Heard& h) {
  return os << "{" << h.at << ", 0x" << std::hex << h.word << std::dec << "}";
}
using Timeline = std::vector<Heard>;

class ArpeggioTest : public test::OpenOutputTest {
 protected:
  static constexpr unsigned kButton = 5, kOther = 6, kAxis = 2;
  ControlSlot& button(unsigned index = kButton) {
    return records.further(InputKind::Button, index)->Slot;
  }
  ControlSlot& axis() { return records.further(InputKind::Axis, kAxis)->Slot; }
  void press(unsigned index = kButton) { step(index, ButtonEvent::Press); }
  void release(unsigned index = kButton) { step(index, ButtonEvent::Release); }
  void step(unsigned index, ButtonEvent event) {
    JoyInputButton(records, services, out, InputKind::Button, index, event, view);
  }
  // The ticks the engine asks for, given until the position `until`; what went out at each.
  // The first answers the begin at `begin` (the clock's position then).
  Timeline run(std::int64_t until, std::int64_t begin = 0) {
    Timeline heard;
    std::size_t seen = services.sent.size();
    auto collect = [&](std::int64_t at) {
      for (; seen < services.sent.size(); ++seen) heard.push_back({at, services.sent[seen]});
    };
    collect(-1);  // what went out before the clock ticked
    if (services.clockWake < 0 && !services.clockCalls.empty() &&
        services.clockCalls.back().rfind("begin", 0) == 0) {
      ArpeggioTick(records, services, out, services.clockGeneration, begin, view);
      collect(begin);
    }
    for (int guard = 0; guard < 1000 && services.clockWake >= 0 && services.clockWake <= until;
         ++guard) {
      const std::int64_t at = services.clockWake;
      services.clockWake = -1;
      ArpeggioTick(records, services, out, services.clockGeneration, at, view);
      collect(at);
    }
    return heard;
  }
  // The notes started, in order.
  static std::vector<int> Started(const Timeline& heard) {
    std::vector<int> notes;
    for (const Heard& h : heard)
      if ((h.word & 0xF0) == 0x90) notes.push_back(static_cast<int>(h.word >> 8 & 0x7F));
    return notes;
  }
  // Every note started has ended.
  static bool AllEnded(const std::vector<std::uint32_t>& words) {
    std::multiset<std::uint32_t> sounding;
    for (std::uint32_t w : words) {
      const std::uint32_t key = (w & 0x0F) | (w & 0x7F00);
      if ((w & 0xF0) == 0x90) sounding.insert(key);
      if ((w & 0xF0) == 0x80 && sounding.count(key)) sounding.erase(sounding.find(key));
    }
    return sounding.empty();
  }
};

TEST_F(ArpeggioTest, EachOrderPlaysTheHeldNotesInItsTurn) {
  const struct {
    const char* line;
    std::vector<int> notes;  // the first steps
  } cases[] = {
      {"ARPEGGIO A Root C4 Chord Major", {60, 64, 67, 60, 64, 67, 60}},
      {"ARPEGGIO A Root C4 Chord Major Octaves 2", {60, 64, 67, 72, 76, 79, 60}},
      {"ARPEGGIO A Root C4 Chord Major Order Down", {67, 64, 60, 67, 64, 60}},
      {"ARPEGGIO A Root C4 Chord Major Order UpDown", {60, 64, 67, 64, 60, 64, 67, 64}},
      {"ARPEGGIO A Root C4 Chord Major7 Order UpDown", {60, 64, 67, 71, 67, 64, 60, 64}},
      // As played: the intervals in the order the definition writes them.
      {"ARPEGGIO A Root C4 Intervals 7 0 4 Order Played", {67, 60, 64, 67, 60}},
      {"ARPEGGIO A Root C4 Intervals 7 0 Order Played Octaves 2", {67, 60, 79, 72, 67}},
      // The top of the range: notes past 127 are passed over.
      {"ARPEGGIO A Root G9 Intervals 0 Octaves 3", {127, 127, 127}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    button().Template = Play(c.line);
    services.sent.clear();
    press();
    const Timeline heard = run(480 * static_cast<std::int64_t>(c.notes.size() - 1));
    EXPECT_EQ(Started(heard), c.notes);
    release();
    EXPECT_TRUE(AllEnded(services.sent));
  }
}

TEST_F(ArpeggioTest, RandomPlaysOnlyTheHeldNotesAndNeverOneTwiceRunning) {
  button().Template = Play("ARPEGGIO A Root C4 Chord Major7 Order Random");
  press();
  const std::vector<int> notes = Started(run(480 * 199));
  ASSERT_EQ(notes.size(), 200u);
  std::set<int> seen(notes.begin(), notes.end());
  EXPECT_EQ(seen, (std::set<int>{60, 64, 67, 71}));
  EXPECT_EQ(std::adjacent_find(notes.begin(), notes.end()), notes.end());
}

TEST_F(ArpeggioTest, StepsFallOnTheGridWithTheirGateAndSwing) {
  const struct {
    const char* line;
    Timeline heard;
  } cases[] = {
      // A sixteenth at 120 BPM is 480 ticks; half of it sounds.
      {"ARPEGGIO A Root C4 Intervals 0 4",
       {{0, On(60)}, {240, Off(60)}, {480, On(64)}, {720, Off(64)}, {960, On(60)}}},
      {"ARPEGGIO A Root C4 Intervals 0 4 Gate 100",
       {{0, On(60)}, {480, Off(60)}, {480, On(64)}, {960, Off(64)}, {960, On(60)}}},
      {"ARPEGGIO A Root C4 Intervals 0 4 Rate 8T Gate 25",
       {{0, On(60)}, {160, Off(60)}, {640, On(64)}, {800, Off(64)}}},
      {"ARPEGGIO A Root C4 Intervals 0 4 Rate 4 Gate 10", {{0, On(60)}, {192, Off(60)}}},
      // Swing 75: every second step three quarters of the pair late, the gates in step.
      {"ARPEGGIO A Root C4 Intervals 0 4 Swing 75",
       {{0, On(60)},
        {360, Off(60)},
        {720, On(64)},
        {840, Off(64)},
        {960, On(60)},
        {1320, Off(60)},
        {1680, On(64)}}},
      {"ARPEGGIO A Root C4 Intervals 0 4 Velocity 77 Rate 32T",
       {{0, On(60, 77)}, {80, Off(60)}, {160, On(64, 77)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    button().Template = Play(c.line);
    services.sent.clear();
    press();
    EXPECT_EQ(run(c.heard.back().at), c.heard);
    release();
  }
}

TEST_F(ArpeggioTest, TheFirstStepSoundsAtOnceAndARestartedClockCarriesTheGrid) {
  button().Template = Play("ARPEGGIO A Root C4 Intervals 0 4");
  services.clockCalls.clear();
  press();
  // From silence: a begin that restarts the clock, no note before its answer.
  ASSERT_EQ(services.clockCalls, std::vector<std::string>{"begin(0,restart)"});
  EXPECT_TRUE(services.sent.empty());
  // An incoming clock keeps its place: the first step at once, the next on the grid more
  // than half a step on.
  const Timeline heard = run(1500, 1000);
  EXPECT_EQ(heard, (Timeline{{1000, On(60)}, {1220, Off(60)}, {1440, On(64)}}));
}

TEST_F(ArpeggioTest, ReleaseEndsTheNoteAtOnceAndTicksOfAnEndedArpeggioPlayNothing) {
  button().Template = Play("ARPEGGIO A Root C4 Intervals 0 4 Gate 90");
  press();
  run(480);  // the second note sounds
  const std::uint32_t before = services.clockGeneration;
  services.sent.clear();
  services.clockCalls.clear();
  release();
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{Off(64)});
  EXPECT_EQ(services.clockCalls, std::vector<std::string>{"halt"});
  // A tick already on its way plays nothing.
  ArpeggioTick(records, services, out, before, 960, view);
  EXPECT_EQ(services.sent.size(), 1u);
  // A press begins again from silence, with ticks of its own.
  press();
  EXPECT_NE(services.clockGeneration, before);
  ArpeggioTick(records, services, out, before, 0, view);
  EXPECT_EQ(services.sent.size(), 1u);
  EXPECT_EQ(Started(run(0)), std::vector<int>{60});
}

TEST_F(ArpeggioTest, HeldButtonsPlayAsOneArpeggioInThePatternOfTheLastPressed) {
  button(kButton).Template = Play("ARPEGGIO A Root C4 Intervals 0 7");
  button(kOther).Template = Play("ARPEGGIO B Root E4 Intervals 0 Order Played");
  press(kButton);
  EXPECT_EQ(Started(run(480)), (std::vector<int>{60, 67}));
  // As played: the first button's notes, then the second's, going on from the third step.
  press(kOther);
  EXPECT_EQ(Started(run(480 * 4)), (std::vector<int>{64, 60, 67}));
  release(kOther);  // back to the first's pattern and notes, on the same grid
  const Timeline heard = run(480 * 6);
  EXPECT_EQ(Started(heard), (std::vector<int>{67, 60}));
  for (const Heard& h : heard) {
    if ((h.word & 0xF0) == 0x90) {
      EXPECT_EQ(h.at % 480, 0) << h;
    }
  }
  release(kButton);
  EXPECT_TRUE(AllEnded(services.sent));
  EXPECT_EQ(services.clockCalls.back(), "halt");
}

TEST_F(ArpeggioTest, AToggledButtonLatchesItsArpeggioUntilThePlayingEnds) {
  button().Template = Play("ARPEGGIO A Root C4 Intervals 0 4");
  button().Toggle = true;
  press();
  release();  // latched: it plays on
  EXPECT_EQ(Started(run(960)), (std::vector<int>{60, 64, 60}));
  // Every path that ends the playing (Stop, Panic, another output, a set switch) ends it.
  EXPECT_GE(ReleaseHeld(records, services, out, view), 1);
  EXPECT_TRUE(AllEnded(services.sent));
  EXPECT_EQ(services.clockCalls.back(), "halt");
  EXPECT_TRUE(run(4000).empty());
}

TEST_F(ArpeggioTest, AScaleDegreesChordIsArpeggiatedAndShiftsApplyAtThePress) {
  axis().Template = Play("SCALE S Root C4 Scale Major Octaves 1 Play Point");
  JoyAxisMove(records, services, out, kAxis, 9 * 65536 / 16, view);  // degree 4 of 8: G
  button().Template = Play("ARPEGGIO A Chord ScaleTriad");
  press();
  EXPECT_EQ(Started(run(960)), (std::vector<int>{67, 71, 74}));
  release();
  button(kOther).Template = Play("SHIFT Up Octave 1");
  press(kOther);
  button().Template = Play("ARPEGGIO A Root C4 Intervals 0");
  press();
  EXPECT_EQ(Started(run(0)), std::vector<int>{72});
  release();
}

TEST_F(ArpeggioTest, AnAxisPlaysTheRateOrTheGateFromTheNextStep) {
  button().Template = Play("ARPEGGIO A Root C4 Intervals 0 4 Gate 50");
  axis().Template = Play("ARPRATE R From 4 To 32");
  press();
  run(0);
  // 1/32, 240 ticks: the next step falls on its grid; the note sounding keeps its end.
  JoyAxisMove(records, services, out, kAxis, 65535, view);
  EXPECT_EQ(run(480), (Timeline{{240, Off(60)}, {240, On(64)}, {360, Off(64)}, {480, On(60)}}));
  axis().Template = Play("ARPGATE G From 10 To 100");
  JoyAxisMove(records, services, out, kAxis, 0, view);  // gate 10% from the next step
  EXPECT_EQ(run(744), (Timeline{{600, Off(60)}, {720, On(64)}, {744, Off(64)}}));
  // The playing ends: the axes' choices with it.
  ReleaseHeld(records, services, out, view);
  EXPECT_EQ(records.Arpeggio.rate, -1);
  EXPECT_EQ(records.Arpeggio.gate, -1);
}

TEST_F(ArpeggioTest, AStepLateByMoreThanAStepPassesOverTheStepsMissed) {
  button().Template = Play("ARPEGGIO A Root C4 Intervals 0 4 7");
  press();
  run(0);
  services.sent.clear();
  ArpeggioTick(records, services, out, services.clockGeneration, 1500, view);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{Off(60), On(64)}));
  EXPECT_EQ(services.clockWake, 1710);  // half of what is left to the grid's 1920
  EXPECT_EQ(run(1920), (Timeline{{1710, Off(64)}, {1920, On(67)}}));
}

TEST_F(ArpeggioTest, ATapButtonTapsTheTempoAndSoundsNothing) {
  button().Template = Play("TAP T");
  press();
  release();
  press();
  EXPECT_EQ(services.clockCalls, (std::vector<std::string>{"tap", "tap"}));
  EXPECT_TRUE(services.sent.empty());
}

TEST_F(ArpeggioTest, ADefinitionChangedWhileHeldEndsWhatThePressStarted) {
  button().Template = Play("ARPEGGIO A Root C4 Intervals 0 4");
  press();
  run(0);
  button().Template = Play("NOTE N Note D4");  // a choice while held
  services.sent.clear();
  release();
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{Off(60)});
  EXPECT_EQ(records.Arpeggio.count, 0);
}

// A press that comes without the last one's release (the definition changed meanwhile)
// ends what that press started, whichever kind it was.
TEST_F(ArpeggioTest, APressEndsWhatTheLastPressOfAnotherKindStarted) {
  button().Template = Play("CHORD C Root C4 Intervals 0 4");
  press();
  button().Template = Play("ARPEGGIO A Root D4 Intervals 0");
  services.sent.clear();
  press();
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{Off(60), Off(64)}));
  EXPECT_EQ(Started(run(0)), std::vector<int>{62});
  button().Template = Play("CHORD S Root C4 Chord Major Play Strum");
  press();  // the arpeggio's notes go with it
  EXPECT_EQ(records.Arpeggio.count, 0);
  EXPECT_TRUE(AllEnded(services.sent));
  EXPECT_EQ(records.Strum.count, 1);
  button().Template = Play("ARPEGGIO A Root D4 Intervals 0");
  press();  // and the strum's chord with this one
  EXPECT_EQ(records.Strum.count, 0);
  release();
}

}  // namespace
}  // namespace korvane
