// SPDX-License-Identifier: GPL-3.0-or-later
// The note-playing definitions through the joystick handlers: the exact MIDI words of
// scale degrees, shifts, chords and trigger notes, and that every note they start ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/NoteDefinitions.h"
#include "engine/NotePlayer.h"
#include "engine/Scales.h"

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

using Words = std::vector<std::uint32_t>;

// The position at the middle of degree `d` of `degrees` along an axis.
std::uint16_t DegreePosition(int d, int degrees) {
  return static_cast<std::uint16_t>((2 * d + 1) * 65536 / (2 * degrees));
}

class NotePlayerTest : public test::OpenOutputTest {
 protected:
  // The third axis (a further one) and the first further button, hat direction 0.
  static constexpr unsigned kAxis = 2, kButton = 5;
  ControlSlot& axisSlot() { return records.further(InputKind::Axis, kAxis)->Slot; }
  ControlSlot& buttonSlot(unsigned index = kButton) {
    return records.further(InputKind::Button, index)->Slot;
  }
  Words move(std::uint16_t position, unsigned axis = kAxis) {
    services.sent.clear();
    JoyAxisMove(records, services, out, axis, position, view);
    return services.sent;
  }
  Words button(bool press, unsigned index = kButton) {
    services.sent.clear();
    JoyInputButton(records, services, out, InputKind::Button, index,
                   press ? ButtonEvent::Press : ButtonEvent::Release, view);
    return services.sent;
  }
};

TEST_F(NotePlayerTest, ScaleDegreesAcrossTheRangePlayTheirNotes) {
  const struct {
    const char* line;
    int degrees;
    std::vector<std::pair<int, int>> degreeNotes;  // degree, note
  } cases[] = {
      // The defaults a player meets first: C major over two octaves from C4.
      {"SCALE S", 15, {{0, 60}, {1, 62}, {2, 64}, {6, 71}, {7, 72}, {13, 83}, {14, 84}}},
      {"SCALE S Root D3 Scale MinorPentatonic Octaves 2",
       11,
       {{0, 50}, {3, 57}, {5, 62}, {10, 74}}},
      {"SCALE S Root A3 Scale HarmonicMinor Octaves 1", 8, {{5, 65}, {6, 68}, {7, 69}}},
      {"SCALE S Root C4 Scale Blues Octaves 1", 7, {{3, 66}, {6, 72}}},
      {"SCALE S Root E4 Scale Phrygian Octaves 1", 8, {{1, 65}, {7, 76}}},
      {"SCALE S Root Cs4 Scale WholeTone Octaves 1", 7, {{1, 63}, {6, 73}}},
      {"SCALE S Root C4 Scale Chromatic Octaves 1", 13, {{0, 60}, {11, 71}, {12, 72}}},
      {"SCALE S Root C4 Intervals 3 7 Octaves 2", 7, {{1, 63}, {2, 67}, {3, 72}, {6, 84}}},
  };
  for (const auto& c : cases) {
    axisSlot().Template = Play(c.line);
    ASSERT_EQ(ScaleDegrees(axisSlot().Template.Play), c.degrees) << c.line;
    for (const auto& [degree, note] : c.degreeNotes) {
      const Words sent = move(DegreePosition(degree, c.degrees));
      ASSERT_FALSE(sent.empty()) << c.line << " degree " << degree;
      EXPECT_EQ(sent.back(), On(note)) << c.line << " degree " << degree;
    }
    EXPECT_EQ(ReleaseHeld(records, services, out, view), 1);
  }
}

TEST_F(NotePlayerTest, ALegatoScaleEndsEachNoteBeforeTheNextAndRepeatsNothing) {
  axisSlot().Template = Play("SCALE S Root C4 Scale Major Octaves 2 Velocity 90");
  axisSlot().Channel = 3;
  EXPECT_EQ(move(0), (Words{On(60, 90, 3)}));
  EXPECT_EQ(move(100), Words{});  // the same degree: nothing
  EXPECT_EQ(move(65535), (Words{Off(60, 3), On(84, 90, 3)}));
  EXPECT_EQ(move(32768), (Words{Off(84, 3), On(72, 90, 3)}));
  EXPECT_EQ(view.events.back(), "Axis2=C5");
  // The end of the range past note 127 is silent, and what sounded ends.
  axisSlot().Template = Play("SCALE S Root G8 Scale Major Octaves 2");
  EXPECT_EQ(move(65535), (Words{Off(72, 3)}));
  EXPECT_EQ(view.events.back(), "Axis2=Off");
  EXPECT_EQ(move(0), (Words{On(115, 100, 3)}));
}

TEST_F(NotePlayerTest, ADeadZoneIsSilenceAndAReversedAxisPlaysDownwards) {
  axisSlot().Template = Play("SCALE S Octaves 1");
  axisSlot().DeadZone = 4000;
  EXPECT_EQ(move(0), (Words{On(60)}));
  EXPECT_EQ(move(33000), (Words{Off(60)}));
  EXPECT_EQ(move(34000), Words{});
  axisSlot().Reverse = true;
  EXPECT_EQ(move(0), (Words{On(72)}));
}

TEST_F(NotePlayerTest, ShiftsTransposeOnlyTheNextNotes) {
  axisSlot().Template = Play("SCALE S Octaves 2");
  buttonSlot(6).Template = Play("SHIFT Up Octave 1");
  buttonSlot(7).Template = Play("SHIFT Down Transpose -2");
  buttonSlot(8).Template = Play("SHIFT Home Reset");
  const int degrees = 15;
  EXPECT_EQ(move(DegreePosition(0, degrees)), (Words{On(60)}));
  EXPECT_EQ(button(true, 6), Words{});  // the sounding note stays as it is
  EXPECT_EQ(button(false, 6), Words{});
  EXPECT_EQ(move(DegreePosition(0, degrees) + 10), Words{});
  EXPECT_EQ(move(DegreePosition(1, degrees)), (Words{Off(60), On(74)}));
  button(true, 7);
  button(false, 7);
  EXPECT_EQ(move(DegreePosition(2, degrees)), (Words{Off(74), On(74)}));
  EXPECT_EQ(records.Play.OctaveShift, 1);
  EXPECT_EQ(records.Play.Transpose, -2);
  // The shift stays within four octaves.
  for (int i = 0; i < 6; ++i) {
    button(true, 6);
    button(false, 6);
  }
  EXPECT_EQ(records.Play.OctaveShift, 4);
  EXPECT_EQ(move(DegreePosition(14, degrees)), (Words{Off(74)}));  // 84 + 48 - 2: silent
  button(true, 8);
  EXPECT_EQ(records.Play.OctaveShift, 0);
  EXPECT_EQ(records.Play.Transpose, 0);
  EXPECT_EQ(move(DegreePosition(13, degrees)), (Words{On(83)}));
}

TEST_F(NotePlayerTest, ChordsSoundOnPressAndTheReleaseEndsEveryNote) {
  const struct {
    const char* line;
    std::vector<int> notes;
    int velocity;
  } cases[] = {
      {"CHORD C", {60, 64, 67}, 100},
      {"CHORD Am7 Root A3 Chord Minor7 Velocity 80", {57, 60, 64, 67}, 80},
      {"CHORD G7 Root G3 Chord Dominant7", {55, 59, 62, 65}, 100},
      {"CHORD Fmaj7 Root F3 Chord Major7", {53, 57, 60, 64}, 100},
      {"CHORD Bdim Root B3 Chord Diminished", {59, 62, 65}, 100},
      {"CHORD Caug Chord Augmented", {60, 64, 68}, 100},
      {"CHORD Dsus Root D4 Chord Sus4", {62, 67, 69}, 100},
      {"CHORD Esus Root E4 Chord Sus2", {64, 66, 71}, 100},
      {"CHORD P5 Root E2 Chord Power", {40, 47, 52}, 100},
      {"CHORD Mine Root C3 Intervals 0 7 16 21", {48, 55, 64, 69}, 100},
      {"CHORD High Root G9 Chord Major", {127}, 100},  // the notes above 127 are silent
  };
  for (const auto& c : cases) {
    buttonSlot().Template = Play(c.line);
    buttonSlot().Channel = 2;
    Words on, off;
    for (const int n : c.notes) on.push_back(On(n, c.velocity, 2));
    for (const int n : c.notes) off.push_back(Off(n, 2));
    EXPECT_EQ(button(true), on) << c.line;
    EXPECT_EQ(button(false), off) << c.line;
    EXPECT_EQ(button(false), Words{}) << c.line;  // a second release ends nothing more
  }
}

TEST_F(NotePlayerTest, PointedDegreesPlayOnDegreeButtonsAndScaleChords) {
  axisSlot().Template = Play("SCALE S Root C4 Scale Major Octaves 1 Play Point");
  buttonSlot(5).Template = Play("DEGREE Play Velocity 70");
  buttonSlot(6).Template = Play("CHORD Triad Chord ScaleTriad");
  buttonSlot(7).Template = Play("CHORD Four Chord ScaleSeventh Velocity 60");
  // Nothing pointed yet: the buttons play nothing.
  EXPECT_EQ(button(true, 5), Words{});
  button(false, 5);
  EXPECT_EQ(move(DegreePosition(1, 8)), Words{});  // pointing sounds nothing
  EXPECT_EQ(view.events.back(), "Axis2=D4");
  EXPECT_EQ(button(true, 5), (Words{On(62, 70)}));
  EXPECT_EQ(move(DegreePosition(4, 8)), Words{});
  EXPECT_EQ(button(false, 5), (Words{Off(62)}));  // the note it started, not the pointed one
  EXPECT_EQ(button(true, 6), (Words{On(67), On(71), On(74)}));
  EXPECT_EQ(button(false, 6), (Words{Off(67), Off(71), Off(74)}));
  move(DegreePosition(6, 8));  // B: the seventh chord reaches past the octave
  EXPECT_EQ(button(true, 7), (Words{On(71, 60), On(74, 60), On(77, 60), On(81, 60)}));
  EXPECT_EQ(button(false, 7), (Words{Off(71), Off(74), Off(77), Off(81)}));
}

TEST_F(NotePlayerTest, TriggersPlayWithTheVelocityOfTheirDepth) {
  EXPECT_EQ(DepthVelocity(65535, 10), 127);
  EXPECT_EQ(DepthVelocity(6554, 10), 1);
  EXPECT_EQ(DepthVelocity(36100, 10), 64);
  EXPECT_EQ(DepthVelocity(100, 50), 1);
  const struct {
    const char* line;
    bool reverse;
    std::vector<std::pair<std::uint16_t, Words>> steps;
  } cases[] = {
      {"NOTE Kick Note C2 Velocity Depth Threshold 10",
       false,
       {{3000, {}}, {65535, {On(36, 127)}}, {30000, {}}, {6000, {Off(36)}}, {36100, {On(36, 64)}}}},
      {"NOTE Snare Note D2 Velocity 90 Threshold 50",
       false,
       {{30000, {}}, {40000, {On(38, 90)}}, {32000, {Off(38)}}}},
      {"NOTE Rev Note E2 Velocity Depth",
       true,
       {{65535, {}}, {0, {On(40, 127)}}, {65000, {Off(40)}}}},
  };
  for (const auto& c : cases) {
    axisSlot() = AxisDefaults();
    axisSlot().Template = Play(c.line);
    axisSlot().Reverse = c.reverse;
    for (const auto& [position, words] : c.steps)
      EXPECT_EQ(move(position), words) << c.line << " at " << position;
    ReleaseHeld(records, services, out, view);
  }
  // On a button a NOTE plays its fixed velocity, and a depth velocity is a full press.
  buttonSlot().Template = Play("NOTE Kick Note C2 Velocity Depth");
  EXPECT_EQ(button(true), (Words{On(36, 127)}));
  EXPECT_EQ(button(false), (Words{Off(36)}));
}

TEST_F(NotePlayerTest, AStickDirectionPicksTheDegree) {
  const PlayParams major = Play("SCALE S Octaves 2 Pick Angle").Play;  // 15 degrees
  const struct {
    std::uint16_t x, y;
    int degree;
  } cases[] = {
      {32768, 32768, -1}, {40000, 30000, -1},  // near the centre: at rest
      {32768, 0, 0},      {65535, 32768, 4},  {32768, 65535, 8},
      {0, 32768, 11},     {30000, 0, 0},      {20000, 0, 14},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleDegreeAtAngle(major, c.x, c.y), c.degree) << c.x << "," << c.y;

  // The main stick: the scale on its horizontal axis, whose vertical axis plays nothing.
  records.xSlot.Template = Play("SCALE S Octaves 2 Pick Angle");
  records.xSlot.Sensitivity = records.ySlot.Sensitivity = 10;
  records.xSlot.Center = records.ySlot.Center = 5;
  auto stick = [&](std::uint32_t x, std::uint32_t y) {
    services.sent.clear();
    JoyMove(records, services, out, x | y << 16, view);
    return services.sent;
  };
  EXPECT_EQ(stick(32768, 0), (Words{On(60)}));
  EXPECT_EQ(stick(65535, 32768), (Words{Off(60), On(67)}));
  EXPECT_EQ(stick(32768, 32768), (Words{Off(67)}));
  // A further stick: the scale on axis 2; axis 3 moving alone turns it.
  axisSlot().Template = Play("SCALE S Octaves 2 Pick Angle Velocity 70");
  move(32768, 2);
  EXPECT_EQ(move(65535, 3), (Words{On(74, 70)}));       // straight down: degree 8
  EXPECT_EQ(move(0, 2), (Words{Off(74), On(76, 70)}));  // down-left
}

// A stick's diagonal movement is one read of both axes: whatever degree it comes from and
// goes to, only the degree it ends at plays, never one its first axis alone would point at.
TEST_F(NotePlayerTest, ADiagonalMovementPlaysOnlyTheDegreeItEndsAt) {
  const struct {
    const char* line;
    unsigned x;  // the stick's axes: x and x + 1
  } cases[] = {
      {"SCALE S Root C4 Scale MajorPentatonic Octaves 2 Pick Angle", 2},
      {"SCALE S Root C4 Scale Major Octaves 1 Pick Angle", 2},
      {"SCALE S Root A3 Scale Blues Octaves 1 Pick Angle", 6},
  };
  // Where the stick points at degree `d` of `degrees`, fully deflected; -1: the centre.
  auto at = [](int d, int degrees) -> std::pair<std::uint16_t, std::uint16_t> {
    if (d < 0) return {32768, 32768};
    const double turn = 2 * std::numbers::pi * d / degrees;
    return {static_cast<std::uint16_t>(std::lround(32768 + 32767 * std::sin(turn))),
            static_cast<std::uint16_t>(std::lround(32768 - 32767 * std::cos(turn)))};
  };
  for (const auto& c : cases) {
    ControlSlot& slot = records.further(InputKind::Axis, c.x)->Slot;
    slot = AxisDefaults();
    slot.Template = Play(c.line);
    const PlayParams& play = slot.Template.Play;
    const int degrees = ScaleDegrees(play);
    auto note = [&](int d) { return ScaleNote(play.Root, play.ScaleMask, d); };
    // Both axes in one read, as the capture tells them: the first waits for the second.
    auto stick = [&](std::pair<std::uint16_t, std::uint16_t> to) {
      services.sent.clear();
      WaitAxisMove(records, c.x, to.first);
      JoyAxisMove(records, services, out, c.x + 1, to.second, view);
      return services.sent;
    };
    for (int from = -1; from < degrees; ++from) {
      for (int to = -1; to < degrees; ++to) {
        if (to == from) continue;
        SCOPED_TRACE(std::string(c.line) + ": degree " + std::to_string(from) + " to " +
                     std::to_string(to));
        stick(at(from, degrees));
        Words expected;
        if (from >= 0) expected.push_back(Off(note(from)));
        if (to >= 0) expected.push_back(On(note(to)));
        EXPECT_EQ(stick(at(to, degrees)), expected);
        stick(at(-1, degrees));
      }
    }
    EXPECT_EQ(ReleaseHeld(records, services, out, view), 0);
  }
  // The main stick's one message was always one movement.
  records.xSlot.Template = Play(cases[1].line);
  auto main = [&](std::pair<std::uint16_t, std::uint16_t> to) {
    services.sent.clear();
    JoyMove(records, services, out, to.first | std::uint32_t{to.second} << 16, view);
    return services.sent;
  };
  main(at(0, 8));
  EXPECT_EQ(main(at(3, 8)), (Words{Off(60), On(65)}));
}

TEST_F(NotePlayerTest, ANewDefinitionOrAPauseLeavesNothingSounding) {
  // A chord changed for a message button while held: the release ends the chord only.
  buttonSlot().Template = Play("CHORD C");
  button(true);
  buttonSlot().Template = test::Definition("BUTTON Note 144 72 L B 0 T 127");
  EXPECT_EQ(button(false), (Words{Off(60), Off(64), Off(67)}));
  // A message button changed for a chord while held: the message button's release.
  EXPECT_EQ(button(true), (Words{0x7F4890}));
  buttonSlot().Template = Play("CHORD C");
  EXPECT_EQ(button(false), (Words{0x004890}));
  // A legato axis given a SLIDER: its note ends at once, then the SLIDER plays.
  axisSlot().Template = Play("SCALE S");
  move(0);
  axisSlot().Template = test::Definition("SLIDER Mod 176 1 L B 0 T 127");
  const Words sent = move(65535);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], Off(60));
  EXPECT_EQ(sent[1] & 0xFFFF, 0x01B0u);
  // A paused axis falls silent.
  axisSlot().Template = Play("SCALE S");
  move(0);
  axisSlot().Stop = true;
  EXPECT_EQ(move(65535), (Words{Off(60)}));
}

// A definition replaced in a list (or by a reload) while its notes sound: they end at
// once, on the channel they started on, not at the stick's next movement.
TEST_F(NotePlayerTest, AReplacedDefinitionEndsItsNotesAtOnce) {
  const struct {
    const char* what;
    const char* played;      // what the axis sounds
    std::uint16_t position;  // where it stands
    const char* chosen;      // what replaces it; null: the same definition again
    Words ended;
  } cases[] = {
      {"a legato scale given a SLIDER",
       "SCALE S Velocity 90",
       0,
       "SLIDER Mod 176 1 L B 0 T 127",
       {Off(60, 3)}},
      {"a legato scale given another scale",
       "SCALE S",
       65535,
       "SCALE S Root D3 Octaves 1",
       {Off(84, 3)}},
      {"a trigger's note given nothing", "NOTE Kick Note C2 Threshold 10", 65535, "", {Off(36, 3)}},
      {"a scale chosen again", "SCALE S", 0, nullptr, {}},
      {"a pointing scale, silent", "SCALE S Play Point", 0, "SLIDER Mod 176 1 L B 0 T 127", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlSlot& slot = axisSlot();
    slot = AxisDefaults();
    slot.Template = Play(c.played);
    slot.Channel = 3;
    move(c.position);
    slot.Channel = 9;  // changed since: the notes end where they sounded
    const ControllerTemplate before = slot.Template;
    if (c.chosen == nullptr)
      slot.Template = Play(c.played);
    else
      slot.Template = !*c.chosen ? ControllerTemplate{}
                      : std::string_view(c.chosen).starts_with("SLIDER")
                          ? test::Definition(c.chosen)
                          : Play(c.chosen);
    services.sent.clear();
    EXPECT_EQ(EndReplacedNotes(services, out, slot, before), !c.ended.empty());
    EXPECT_EQ(services.sent, c.ended);
    EXPECT_EQ(slot.Playing.Count, c.chosen ? 0 : 1);
  }
  // The next movement plays the new definition from rest: the same degree sounds anew.
  axisSlot().Template = Play("SCALE S");
  move(0);
  const ControllerTemplate before = axisSlot().Template;
  axisSlot().Template = Play("SCALE S Root D4");
  EndReplacedNotes(services, out, axisSlot(), before);
  EXPECT_EQ(move(0), (Words{On(62, 100, 9)}));
}

TEST_F(NotePlayerTest, ReleaseHeldEndsEveryNoteAModeStarted) {
  records.xSlot.Template = Play("SCALE S");
  records.xSlot.Channel = 1;
  axisSlot().Template = Play("NOTE Kick Note C2 Velocity Depth");
  records.b1Slot.Template = Play("CHORD C Root C3");
  buttonSlot().Template = Play("DEGREE D");
  records.further(InputKind::HatDirection, 0)->Slot.Template = Play("NOTE Hat Note A4");
  JoyMove(records, services, out, 0 | 32768u << 16, view);
  move(65535);
  JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Press, view);
  button(true);
  JoyInputButton(records, services, out, InputKind::HatDirection, 0, ButtonEvent::Press, view);
  services.sent.clear();
  EXPECT_EQ(ReleaseHeld(records, services, out, view), 5);
  EXPECT_EQ(services.sent,
            (Words{Off(60, 1), Off(36), Off(48), Off(52), Off(55), Off(60), Off(69)}));
  services.sent.clear();
  EXPECT_EQ(ReleaseHeld(records, services, out, view), 0);
  EXPECT_EQ(services.sent, Words{});
  // The physical releases that come after it end nothing twice.
  JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Release, view);
  EXPECT_EQ(button(false), Words{});
  // Panic goes the same way: the notes end before the channel messages.
  move(0);
  move(65535);
  services.sent.clear();
  SendPanic(records, services, out, view);
  EXPECT_NE(std::find(services.sent.begin(), services.sent.end(), Off(36)), services.sent.end());
}

}  // namespace
}  // namespace korvane
