// SPDX-License-Identifier: GPL-3.0-or-later
// Solo through the joystick handlers: the soloed input plays while every other kind of
// input is held silent; entering ends what the others hold; leaving lets them play on from
// where they stand, without a note nobody played.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/NoteDefinitions.h"
#include "engine/PlayingOptions.h"
#include "engine/ShiftLayer.h"
#include "engine/Solo.h"

namespace korvane {
namespace {

using Words = std::vector<std::uint32_t>;

ControllerTemplate Play(std::string_view line) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_NE(ReadPlayDefinition(line, t, name), PlayMode::Message) << line;
  return t;
}

constexpr bool IsNoteOn(std::uint32_t w) {
  return (w & 0xF0) == 0x90 && (w >> 16 & 0x7F) != 0;
}
constexpr bool IsNoteEnd(std::uint32_t w) {
  return (w & 0xF0) == 0x80 || ((w & 0xF0) == 0x90 && (w >> 16 & 0x7F) == 0);
}
int Count(const Words& words, bool (*what)(std::uint32_t)) {
  return static_cast<int>(std::count_if(words.begin(), words.end(), what));
}

struct Input {
  InputKind kind;
  unsigned index;
};

// The inputs of the fixture and what each plays.
const Input kStickX{InputKind::Axis, 0};         // CC 74
const Input kStickY{InputKind::Axis, 1};         // CC 71
const Input kScaleAxis{InputKind::Axis, 2};      // a legato scale
const Input kTrigger{InputKind::Axis, 4};        // a NOTE that rests at zero
const Input kStrumAxis{InputKind::Axis, 5};      // a strum
const Input kRateAxis{InputKind::Axis, 6};       // CC 1 in rate mode
const Input kButton1{InputKind::Button, 0};      // a kick
const Input kNoteButton{InputKind::Button, 3};   // a snare
const Input kShift{InputKind::Button, 4};        // the shift button
const Input kChordButton{InputKind::Button, 5};  // the strum's chord
const Input kArpButton{InputKind::Button, 6};    // an arpeggio
const Input kHatUp{InputKind::HatDirection, 0};  // CC 64 on and off

class SoloTest : public test::OpenOutputTest {
 protected:
  void SetUp() override {
    OpenOutputTest::SetUp();
    records.xSlot = records.ySlot = AxisDefaults();
    records.xSlot.FineSteps = records.ySlot.FineSteps = true;
    records.SliderTemplates[0] = test::Definition("SLIDER Cutoff 176 74 L B 0 T 127");
    records.SliderTemplates[1] = test::Definition("SLIDER Resonance 176 71 L B 0 T 127");
    records.ButtonTemplates[0] = test::Definition("BUTTON Kick 144 36 L B 0 T 100");
    CopyTemplates(records, {0, 1, 0, -1});
    slot(kScaleAxis).Template = Play("SCALE S Root C4 Scale Major Octaves 1");
    slot(kTrigger).Template = Play("NOTE K Note C2 Threshold 10");
    slot(kTrigger).RestsAtZero = true;
    slot(kStrumAxis).Template = Play("STRUM S");
    slot(kRateAxis).Template = test::Definition("SLIDER Mod 176 1 L B 0 T 127");
    slot(kRateAxis).FineSteps = true;
    slot(kRateAxis).Rate = true;
    slot(kNoteButton).Template = test::Definition("BUTTON Snare 144 38 L B 0 T 100");
    slot(kShift).ShiftButton = true;
    slot(kChordButton).Template = Play("CHORD C Root C4 Chord Major Play Strum");
    slot(kArpButton).Template = Play("ARPEGGIO A Root C4 Intervals 0 4");
    slot(kHatUp).Template = test::Definition("BUTTON Sustain 176 64 L B 0 T 127");
    // The stick's X plays the resonance while the shift is held.
    records.xSlot.ShiftDefinition = 1;
    CopyShiftTemplates(records);
    ApplyStopRule(records.xSlot, false, true);
    ApplyStopRule(records.ySlot, false, true);
    ApplyFurtherStopRule(records, true);
    JoyDevice(records, services, out, true, view);
    // Every axis told at rest, as a capture's start tells them.
    move(kStickX, 32768);
    for (const unsigned axis : {2u, 5u, 6u}) move({InputKind::Axis, axis}, 32768);
    move(kTrigger, 0);
  }

  ControlSlot& slot(Input in) {
    if (in.kind == InputKind::Axis && in.index < kMainInputs)
      return records.axisSlot(in.index == 0 ? Axis::Horizontal : Axis::Vertical);
    if (in.kind == InputKind::Button && in.index == 0) return records.b1Slot;
    if (in.kind == InputKind::Button && in.index == 1) return records.b2Slot;
    return records.further(in.kind, in.index)->Slot;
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
  // The main stick moves both its axes at once; the other one stays where it stood.
  Words move(Input in, std::uint16_t position) {
    services.sent.clear();
    if (in.kind == InputKind::Axis && in.index < kMainInputs) {
      (in.index == 0 ? x_ : y_) = position;
      JoyMove(records, services, out, std::uint32_t{y_} << 16 | x_, view);
    } else {
      JoyAxisMove(records, services, out, in.index, position, view);
    }
    return services.sent;
  }
  // What the input sends when it is played: an axis swept to one end and back, a button
  // pressed and released.
  Words play(Input in) {
    Words words;
    const bool axis = in.kind == InputKind::Axis;
    const std::uint16_t rest = in.index == kTrigger.index ? 0 : 32768;
    for (const std::uint32_t w : axis ? move(in, 65535) : button(in, true)) words.push_back(w);
    if (axis && in.index == kRateAxis.index) {  // the clock moves a rate axis's value
      services.sent.clear();
      for (int i = 1; i <= 50; ++i)
        TickRateAxes(records, services, out, std::chrono::milliseconds(clock_ += 10), view);
      for (const std::uint32_t w : services.sent) words.push_back(w);
    }
    for (const std::uint32_t w : axis ? move(in, rest) : button(in, false)) words.push_back(w);
    return words;
  }
  Words soloOn(Input in) {
    services.sent.clear();
    SoloOn(records, services, out, in.kind, in.index, view);
    return services.sent;
  }
  Words soloOff() {
    services.sent.clear();
    SoloOff(records, services, out, view);
    return services.sent;
  }

  std::uint16_t x_ = 32768, y_ = 32768;
  std::int64_t clock_ = 1000;
};

TEST_F(SoloTest, TheSoloedInputPlaysAndEveryOtherKindIsHeldSilent) {
  const struct {
    const char* what;
    Input soloed;
    bool repeats;  // played again, it sends the same (a rate axis moves on)
  } soloed[] = {{"the stick's X", kStickX, true},
                {"a further button", kNoteButton, true},
                {"a hat direction", kHatUp, true},
                {"the rate axis", kRateAxis, false}};
  const Input others[] = {kStickX,  kStickY,     kScaleAxis,   kTrigger,   kStrumAxis, kRateAxis,
                          kButton1, kNoteButton, kChordButton, kArpButton, kHatUp};
  for (const auto& s : soloed) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(soloOn(s.soloed), Words{}) << "nothing was held";
    const Words alone = play(s.soloed);
    EXPECT_FALSE(alone.empty());
    for (const Input& other : others) {
      if (other.kind == s.soloed.kind && other.index == s.soloed.index) continue;
      SCOPED_TRACE(testing::Message()
                   << "other " << static_cast<int>(other.kind) << " " << other.index);
      EXPECT_EQ(play(other), Words{});
    }
    // A strum's chord held meanwhile chose nothing: the strum axis has none to strum.
    EXPECT_EQ(records.Strum.count, 0);
    const Words again = play(s.soloed);
    if (s.repeats) {
      EXPECT_EQ(again, alone) << "it plays as before, whatever the others did";
    }
    EXPECT_FALSE(again.empty());
    soloOff();
  }
}

TEST_F(SoloTest, AShiftButtonHeldSilentLeavesTheSoloedInputOnItsFirstLayer) {
  EXPECT_EQ(soloOn(kStickX), Words{});
  EXPECT_EQ(button(kShift, true), Words{});
  EXPECT_EQ(records.ShiftsHeld, 0);
  const Words heard = move(kStickX, 65535);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0] & 0xFFFF, 0x4AB0u) << "cutoff, not the shift layer's resonance";
  EXPECT_EQ(button(kShift, false), Words{});
  soloOff();
  // After Solo the shift works again.
  EXPECT_EQ(button(kShift, true), Words{});
  EXPECT_EQ(move(kStickX, 0).at(0) & 0xFFFF, 0x47B0u);
}

TEST_F(SoloTest, EnteringEndsWhatTheOthersHoldAndTheirReleasesAreNoNews) {
  // Held: a note button, the hat's sustain, a trigger past its threshold, a scale degree,
  // an arpeggio, and the shift (the stick's X on its second layer).
  EXPECT_EQ(Count(button(kNoteButton, true), IsNoteOn), 1);
  EXPECT_EQ(button(kHatUp, true).size(), 1u);
  EXPECT_EQ(Count(move(kTrigger, 60000), IsNoteOn), 1);
  EXPECT_EQ(Count(move(kScaleAxis, 60000), IsNoteOn), 1);
  button(kArpButton, true);
  button(kShift, true);
  ASSERT_TRUE(records.xSlot.Shifted);

  const Words ended = soloOn(kStickX);
  EXPECT_GE(Count(ended, IsNoteEnd), 3) << "the snare, the trigger and the scale end";
  EXPECT_EQ(Count(ended, IsNoteOn), 0);
  EXPECT_NE(std::find(ended.begin(), ended.end(), 0x0040B0u), ended.end()) << "sustain off";
  EXPECT_FALSE(records.xSlot.Shifted) << "the shift ended with the rest";
  EXPECT_FALSE(slot(kArpButton).Held);

  // Their physical releases come during Solo and after it: neither sends anything.
  EXPECT_EQ(button(kNoteButton, false), Words{});
  EXPECT_EQ(button(kShift, false), Words{});
  soloOff();
  EXPECT_EQ(button(kHatUp, false), Words{}) << "released after Solo: its off went out already";
  EXPECT_EQ(button(kArpButton, false), Words{});
  // Pressed again, they play.
  EXPECT_EQ(Count(button(kNoteButton, true), IsNoteOn), 1);
  EXPECT_EQ(button(kHatUp, true), (Words{0x7F40B0u}));
}

TEST_F(SoloTest, LeavingPlaysOnFromWhereEachInputStandsWithoutAStrayNote) {
  soloOn(kStickY);
  // Meanwhile: the trigger pulled, the scale axis deflected, the stick's X moved, a button
  // pressed and held past the end of Solo.
  EXPECT_EQ(move(kTrigger, 60000), Words{});
  EXPECT_EQ(move(kScaleAxis, 60000), Words{});
  EXPECT_EQ(move(kStickX, 65535), Words{});
  EXPECT_EQ(button(kNoteButton, true), Words{});
  EXPECT_EQ(soloOff(), Words{}) << "leaving sends nothing by itself";

  EXPECT_EQ(move(kTrigger, 62000), Words{}) << "still pulled: no note until pulled again";
  EXPECT_EQ(move(kScaleAxis, 61000), Words{}) << "the same degree: no note";
  EXPECT_EQ(button(kNoteButton, false), Words{}) << "its press was never heard";
  // The stick's X sends where it stands at its next movement.
  EXPECT_EQ(move(kStickX, 65000), (Words{0x7E4AB0u}));
  // Back to rest and played again, each sounds as before.
  EXPECT_EQ(move(kTrigger, 0), Words{});
  EXPECT_EQ(Count(move(kTrigger, 60000), IsNoteOn), 1);
  EXPECT_EQ(Count(move(kScaleAxis, 20000), IsNoteOn), 1) << "a new degree";
  EXPECT_EQ(Count(button(kNoteButton, true), IsNoteOn), 1);
}

TEST_F(SoloTest, AnAngleScaleSoloedTurnsWithBothAxesOfItsStick) {
  records.ySlot.Template = Play("SCALE A Root C4 Scale Major Octaves 1 Play Angle");
  records.ySlot.LayerTemplate = records.ySlot.Template;
  soloOn(kStickY);
  // The stick pushed right: the X axis is held silent but points the soloed scale.
  const Words right = move(kStickX, 65535);
  EXPECT_EQ(Count(right, IsNoteOn), 1);
  EXPECT_EQ(Count(right, [](std::uint32_t w) { return (w & 0xF0) == 0xB0; }), 0)
      << "no cutoff from the X axis itself";
  // Soloed the other way, the scale is held silent whatever moves.
  soloOn(kStickX);
  EXPECT_EQ(Count(move(kStickY, 0), IsNoteOn), 0);
  const Words cutoff = move(kStickX, 0);
  EXPECT_EQ(Count(cutoff, IsNoteOn), 0);
  EXPECT_EQ(Count(cutoff, [](std::uint32_t w) { return (w & 0xFFFF) == 0x4AB0; }), 1);
}

TEST_F(SoloTest, ARateAxisHeldDeflectedStopsMovingAtSoloAndWaitsForItsStick) {
  move(kRateAxis, 65535);
  services.sent.clear();
  TickRateAxes(records, services, out, std::chrono::milliseconds(clock_ += 10), view);
  TickRateAxes(records, services, out, std::chrono::milliseconds(clock_ += 10), view);
  ASSERT_FALSE(services.sent.empty()) << "the held stick moves the value";
  soloOn(kStickX);
  soloOff();
  services.sent.clear();
  for (int i = 0; i < 20; ++i)
    TickRateAxes(records, services, out, std::chrono::milliseconds(clock_ += 10), view);
  EXPECT_EQ(services.sent, Words{}) << "its deflection was forgotten at Solo";
  move(kRateAxis, 65535);
  for (int i = 0; i < 20; ++i)
    TickRateAxes(records, services, out, std::chrono::milliseconds(clock_ += 10), view);
  EXPECT_FALSE(services.sent.empty());
}

}  // namespace
}  // namespace korvane
