// SPDX-License-Identifier: GPL-3.0-or-later
// The shift layer through the joystick handlers: what every kind of input plays while a
// shift button is held and after, and that everything started in one layer ends as it was
// started.
#include <gtest/gtest.h>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/NoteDefinitions.h"
#include "engine/ShiftLayer.h"

namespace korvane {
namespace {

using Words = std::vector<std::uint32_t>;

ControllerTemplate Play(std::string_view line) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_NE(ReadPlayDefinition(line, t, name), PlayMode::Message) << line;
  return t;
}

constexpr std::uint32_t On(int note, int channel = 0, int velocity = 100) {
  return static_cast<std::uint32_t>((0x90 | channel) | note << 8 | velocity << 16);
}
constexpr std::uint32_t Off(int note, int channel = 0) {
  return static_cast<std::uint32_t>((0x80 | channel) | note << 8 | 64 << 16);
}
// A message button's press and release: its note with velocity 100, then 0.
constexpr std::uint32_t Press(int note, int channel = 0) {
  return static_cast<std::uint32_t>((0x90 | channel) | note << 8 | 100 << 16);
}
constexpr std::uint32_t Release(int note, int channel = 0) {
  return static_cast<std::uint32_t>((0x90 | channel) | note << 8);
}

// The status and first data byte of each word: which message on which channel.
Words Heads(const Words& words) {
  Words heads;
  for (const std::uint32_t w : words) heads.push_back(w & 0xFFFF);
  return heads;
}

struct Input {
  InputKind kind;
  unsigned index;
};

// The axis table: 0 cutoff, 1 resonance, 2 a legato scale; the button table: 0 a kick,
// 1 a snare, 2 a C chord, 3 what the shift button's own definition would play.
enum : int { kCutoff, kResonance, kScale };
enum : int { kKick, kSnare, kChord, kNeverHeard };
constexpr int kNone = -1;

class ShiftLayerTest : public test::OpenOutputTest {
 protected:
  void SetUp() override {
    OpenOutputTest::SetUp();
    fill();
  }
  // Fresh records with the tables filled, nothing chosen.
  void fill() {
    records = Records{};
    selection = {-1, -1, -1, -1};
    records.SliderTemplates[kCutoff] = test::Definition("SLIDER Cutoff 176 74 L B 0 T 127");
    records.SliderTemplates[kResonance] = test::Definition("SLIDER Resonance 176 71 L B 0 T 127");
    records.SliderTemplates[kScale] = Play("SCALE S Root C4 Scale Major Octaves 1");
    records.ButtonTemplates[kKick] = test::Definition("BUTTON Kick 144 36 L B 0 T 100");
    records.ButtonTemplates[kSnare] = test::Definition("BUTTON Snare 144 38 L B 0 T 100");
    records.ButtonTemplates[kChord] = Play("CHORD C");
    records.ButtonTemplates[kNeverHeard] = test::Definition("BUTTON Heard 144 99 L B 0 T 100");
    records.xSlot = records.ySlot = AxisDefaults();
  }

  ControlSlot& slot(Input in) {
    if (in.kind == InputKind::Axis && in.index < kMainInputs)
      return records.axisSlot(in.index == 0 ? Axis::Horizontal : Axis::Vertical);
    if (in.kind == InputKind::Button && in.index == 0) return records.b1Slot;
    if (in.kind == InputKind::Button && in.index == 1) return records.b2Slot;
    return records.further(in.kind, in.index)->Slot;
  }

  // Gives the input its two assignments; Start copies them.
  void assign(Input in, int first, int shift = kNone, int shiftChannel = 0) {
    if (in.kind == InputKind::Axis && in.index < kMainInputs)
      (in.index == 0 ? selection.x : selection.y) = first;
    else if (in.kind == InputKind::Button && in.index < kMainInputs)
      (in.index == 0 ? selection.b1 : selection.b2) = first;
    else
      records.further(in.kind, in.index)->Definition = static_cast<std::int16_t>(first);
    slot(in).ShiftDefinition = static_cast<std::int16_t>(shift);
    slot(in).ShiftChannel = static_cast<std::uint8_t>(shiftChannel);
  }
  void makeShift(Input in) {
    assign(in, kNeverHeard);
    slot(in).ShiftButton = true;
  }
  void start() {
    CopyTemplates(records, selection);
    ApplyStopRule(records.xSlot, false, true);
    ApplyStopRule(records.ySlot, false, true);
    ApplyFurtherStopRule(records, true);
  }

  Words button(Input in, bool press) {
    services.sent.clear();
    const ButtonEvent event = press ? ButtonEvent::Press : ButtonEvent::Release;
    if (in.kind == InputKind::Button && in.index < kMainInputs)
      JoyButton(records, services, out, in.index == 0 ? JOY_BUTTON1CHG : JOY_BUTTON2CHG, event,
                view);
    else
      JoyInputButton(records, services, out, in.kind, in.index, event, view);
    return services.sent;
  }
  Words move(Input in, std::uint16_t position) {
    services.sent.clear();
    if (in.index < kMainInputs) {
      const std::uint32_t middle = 32768;
      JoyMove(records, services, out,
              in.index == 0 ? (middle << 16 | position) : (std::uint32_t{position} << 16 | middle),
              view);
    } else {
      JoyAxisMove(records, services, out, in.index, position, view);
    }
    return services.sent;
  }
  // An axis swept to both ends, or a button pressed and released.
  Words play(Input in) {
    if (in.kind == InputKind::Axis) {
      Words words = move(in, 65535);
      for (const std::uint32_t w : move(in, 0)) words.push_back(w);
      return words;
    }
    Words words = button(in, true);
    for (const std::uint32_t w : button(in, false)) words.push_back(w);
    return words;
  }

  ListSelection selection{-1, -1, -1, -1};
};

TEST_F(ShiftLayerTest, EveryKindOfInputPlaysItsSecondAssignmentOnlyWhileTheShiftIsHeld) {
  const struct {
    Input shift, played;
    int first, second, secondChannel;
    Words firstHeads, secondHeads;
  } cases[] = {
      // A main axis, the shift on the main window's first button.
      {{InputKind::Button, 0},
       {InputKind::Axis, 0},
       kCutoff,
       kResonance,
       0,
       {0x4AB0, 0x4AB0},
       {0x47B0, 0x47B0}},
      // A further axis on a channel of its own while shifted, the shift a further button.
      {{InputKind::Button, 4},
       {InputKind::Axis, 3},
       kCutoff,
       kResonance,
       5,
       {0x4AB0, 0x4AB0},
       {0x47B4, 0x47B4}},
      // The second main axis, the shift a hat direction.
      {{InputKind::HatDirection, 2},
       {InputKind::Axis, 1},
       kResonance,
       kCutoff,
       0,
       {0x47B0, 0x47B0},
       {0x4AB0, 0x4AB0}},
      // The main window's second button, the shift another button.
      {{InputKind::Button, 9},
       {InputKind::Button, 1},
       kKick,
       kSnare,
       0,
       {0x2490, 0x2490},
       {0x2690, 0x2690}},
      // A hat direction on channel 10 while shifted, the shift the main window's second button.
      {{InputKind::Button, 1},
       {InputKind::HatDirection, 5},
       kKick,
       kSnare,
       10,
       {0x2490, 0x2490},
       {0x2699, 0x2699}},
      // A further button whose shift layer only changes the channel.
      {{InputKind::Button, 7},
       {InputKind::Button, 12},
       kKick,
       kNone,
       3,
       {0x2490, 0x2490},
       {0x2492, 0x2492}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "played " << static_cast<int>(c.played.kind) << " " << c.played.index);
    fill();
    makeShift(c.shift);
    assign(c.played, c.first, c.second, c.secondChannel);
    start();
    EXPECT_EQ(Heads(play(c.played)), c.firstHeads);
    EXPECT_EQ(button(c.shift, true), Words{}) << "the shift button plays nothing";
    EXPECT_EQ(Heads(play(c.played)), c.secondHeads);
    EXPECT_EQ(Heads(play(c.played)), c.secondHeads);
    EXPECT_EQ(button(c.shift, false), Words{});
    EXPECT_EQ(Heads(play(c.played)), c.firstHeads);
  }
}

TEST_F(ShiftLayerTest, AnInputWithoutASecondAssignmentPlaysOnAsItWasSetWhileShifted) {
  const Input shift{InputKind::Button, 3}, axis{InputKind::Axis, 0}, pad{InputKind::Button, 6};
  makeShift(shift);
  start();
  // Set straight into the slots, as no list copy would: the layer still plays them.
  slot(axis).Template = records.SliderTemplates[kCutoff];
  slot(pad).Template = records.ButtonTemplates[kSnare];
  button(shift, true);
  EXPECT_EQ(Heads(play(axis)), (Words{0x4AB0, 0x4AB0}));
  EXPECT_EQ(play(pad), (Words{Press(38), Release(38)}));
  button(shift, false);
  EXPECT_EQ(Heads(play(axis)), (Words{0x4AB0, 0x4AB0}));
  EXPECT_EQ(play(pad), (Words{Press(38), Release(38)}));
}

TEST_F(ShiftLayerTest, AnAxisSendsItsNewLayerAtItsNextMovementEvenAtTheSameValue) {
  const Input shift{InputKind::Button, 3}, axis{InputKind::Axis, 2};
  makeShift(shift);
  assign(axis, kCutoff, kResonance);
  start();
  EXPECT_EQ(Heads(move(axis, 65535)), Words{0x4AB0});
  button(shift, true);
  // The stick stands where it stood: the new definition still hears of it at once.
  EXPECT_EQ(Heads(move(axis, 65535)), Words{0x47B0});
  button(shift, false);
  EXPECT_EQ(Heads(move(axis, 65535)), Words{0x4AB0});
}

TEST_F(ShiftLayerTest, NotesHeldAcrossTheChangeEndAsTheirPressDefined) {
  const Input shift{InputKind::Button, 2};
  const struct {
    Input held;
    int first, second, secondChannel;
    Words firstPress, firstRelease, secondPress, secondRelease;
  } cases[] = {
      {{InputKind::Button, 0},
       kKick,
       kSnare,
       2,
       {Press(36)},
       {Release(36)},
       {Press(38, 1)},
       {Release(38, 1)}},
      {{InputKind::Button, 6},
       kKick,
       kChord,
       4,
       {Press(36)},
       {Release(36)},
       {On(60, 3), On(64, 3), On(67, 3)},
       {Off(60, 3), Off(64, 3), Off(67, 3)}},
      {{InputKind::HatDirection, 1},
       kChord,
       kKick,
       0,
       {On(60), On(64), On(67)},
       {Off(60), Off(64), Off(67)},
       {Press(36)},
       {Release(36)}},
  };
  for (const auto& c : cases) {
    fill();
    makeShift(shift);
    assign(c.held, c.first, c.second, c.secondChannel);
    start();
    // Pressed in the first layer, released in the shift layer.
    EXPECT_EQ(button(c.held, true), c.firstPress);
    EXPECT_EQ(button(shift, true), Words{});
    EXPECT_EQ(button(c.held, false), c.firstRelease);
    // Pressed in the shift layer, released in the first.
    EXPECT_EQ(button(c.held, true), c.secondPress);
    EXPECT_EQ(button(shift, false), Words{});
    EXPECT_EQ(button(c.held, false), c.secondRelease);
    EXPECT_EQ(button(c.held, true), c.firstPress);
    EXPECT_EQ(button(c.held, false), c.firstRelease);
  }
}

TEST_F(ShiftLayerTest, TheNotesAnAxisStartedEndAtTheChangeUnlessItsAssignmentStays) {
  const Input shift{InputKind::Button, 4}, changing{InputKind::Axis, 2},
      staying{InputKind::Axis, 3};
  makeShift(shift);
  assign(changing, kScale, kResonance);
  assign(staying, kScale);
  start();
  const std::uint16_t third = 4 * 65536 / 8 + 100;  // degree 4 of eight: G4
  EXPECT_EQ(move(changing, third), Words{On(67)});
  EXPECT_EQ(move(staying, 100), Words{On(60)});
  EXPECT_EQ(button(shift, true), Words{Off(67)}) << "only the changing axis's note ends";
  EXPECT_EQ(Heads(move(changing, 65535)), Words{0x47B0});
  EXPECT_EQ(move(staying, 200), Words{}) << "the same degree sounds on";
  EXPECT_EQ(button(shift, false), Words{});
  EXPECT_EQ(move(changing, third), Words{On(67)});
}

TEST_F(ShiftLayerTest, ALatchedToggleEndsAtTheChangeAsItsReleaseWould) {
  const Input shift{InputKind::Button, 5}, toggle{InputKind::Button, 8},
      keeps{InputKind::Button, 9};
  makeShift(shift);
  assign(toggle, kKick, kSnare);
  assign(keeps, kChord);
  slot(toggle).Toggle = slot(keeps).Toggle = true;
  start();
  EXPECT_EQ(play(toggle), Words{Press(36)});
  EXPECT_EQ(play(keeps), (Words{On(60), On(64), On(67)}));
  EXPECT_EQ(button(shift, true), Words{Release(36)});
  ASSERT_GE(view.events.size(), 2u);
  EXPECT_EQ(view.events[view.events.size() - 2], "Button8=Off") << "its label shows the end";
  EXPECT_EQ(play(toggle), Words{Press(38)});
  EXPECT_EQ(button(shift, false), Words{Release(38)});
  EXPECT_EQ(play(keeps), (Words{Off(60), Off(64), Off(67)})) << "its latch outlived the change";

  // Latched and still held down at the change: the press ended there, its release is passed
  // over, and the next press latches again.
  EXPECT_EQ(button(toggle, true), Words{Press(36)});
  EXPECT_EQ(button(shift, true), Words{Release(36)});
  EXPECT_EQ(button(toggle, false), Words{});
  EXPECT_EQ(button(toggle, true), Words{Press(38)});
  EXPECT_EQ(button(toggle, false), Words{});
}

TEST_F(ShiftLayerTest, NothingIsLeftSoundingAfterReleaseHeld) {
  const Input shift{InputKind::HatDirection, 0}, chord{InputKind::Button, 2},
      toggle{InputKind::Button, 3}, axis{InputKind::Axis, 4};
  makeShift(shift);
  assign(chord, kKick, kChord, 7);
  assign(toggle, kKick, kSnare);
  slot(toggle).Toggle = true;
  assign(axis, kCutoff, kScale, 9);
  start();
  button(shift, true);
  button(chord, true);
  play(toggle);
  move(axis, 100);
  services.sent.clear();
  EXPECT_EQ(ReleaseHeld(records, services, out, view), 4);
  EXPECT_EQ(services.sent, (Words{Off(60, 8), Off(60, 6), Off(64, 6), Off(67, 6), Release(38)}));
  EXPECT_EQ(records.ShiftsHeld, 0);
  EXPECT_FALSE(slot(axis).Shifted) << "the first layer plays after a stop";
  EXPECT_EQ(Heads(play(axis)), (Words{0x4AB0, 0x4AB0}));
  // The shift's own release, arriving late, changes nothing.
  EXPECT_EQ(button(shift, false), Words{});
  EXPECT_EQ(Heads(play(axis)), (Words{0x4AB0, 0x4AB0}));
}

TEST_F(ShiftLayerTest, TheLayerPlaysWhileAnyShiftButtonHoldsIt) {
  const Input a{InputKind::Button, 2}, b{InputKind::Button, 3}, latching{InputKind::Button, 4};
  makeShift(a);
  makeShift(b);
  makeShift(latching);
  slot(latching).Toggle = true;
  start();
  const struct {
    Input shift;
    bool press, shifted;
  } steps[] = {
      {a, true, true},   {b, true, true},         {a, false, true},         {b, false, false},
      {b, false, false}, {latching, true, true},  {latching, false, true},  {a, true, true},
      {a, false, true},  {latching, true, false}, {latching, false, false},
  };
  int step = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(button(s.shift, s.press), Words{}) << "step " << step;
    EXPECT_EQ(records.xSlot.Shifted, s.shifted) << "step " << step;
    ++step;
  }
}

TEST_F(ShiftLayerTest, AChoiceMadeWhileShiftedGoesToItsOwnLayer) {
  const Input shift{InputKind::Button, 2}, axis{InputKind::Axis, 3}, plain{InputKind::Axis, 4};
  makeShift(shift);
  assign(axis, kCutoff, kResonance);
  assign(plain, kCutoff);
  start();
  button(shift, true);
  // The first layer's choices change while the shift layer plays (a list, a reload).
  CopyTemplate(slot(axis), records.SliderTemplates, kScale);
  CopyTemplate(slot(plain), records.SliderTemplates, kResonance);
  EXPECT_EQ(Heads(play(axis)), (Words{0x47B0, 0x47B0}));
  EXPECT_EQ(Heads(play(plain)), (Words{0x47B0, 0x47B0})) << "no layer of its own: the new choice";
  // And the shift layer's own choice changes.
  slot(axis).ShiftDefinition = kCutoff;
  CopyShiftTemplate(slot(axis), records.SliderTemplates);
  EXPECT_EQ(Heads(play(axis)), (Words{0x4AB0, 0x4AB0}));
  button(shift, false);
  EXPECT_EQ(move(axis, 100), Words{On(60)});
}

}  // namespace
}  // namespace korvane
