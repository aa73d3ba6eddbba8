// SPDX-License-Identifier: GPL-3.0-or-later
// The joystick handlers run for every event while a musician plays: they must not
// allocate. Counts every allocation made by this program while they run.
#include <gtest/gtest.h>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/Arpeggio.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/NoteDefinitions.h"
#include "engine/PlayingOptions.h"
#include "engine/ShiftLayer.h"
#include "engine/Solo.h"
#include "support/AllocationCounter.h"

namespace korvane {
namespace {

class NullView : public StatusView {
 public:
  void setStatusText(StatusLabel, std::string_view) override {}
  void setPauseDown(Axis, bool) override {}
};

// The fixture's recording view allocates for what it records: a view that keeps nothing
// stands in for it here.
using HotPath = test::OpenOutputTest;

TEST_F(HotPath, JoystickEventsAllocateNothing) {
  services.sent.reserve(1000);
  using test::Definition;
  records.xSlot.Template = Definition("SLIDER PB 224 L H B 0 T 16383");
  records.ySlot.Template = Definition("SLIDER Mod14 176 1 H 176 33 L B 0 T 16383");
  records.b1Slot.Template = Definition("BUTTON Note 144 60 L B 0 T 100");
  records.b2Slot.Template = Definition("BUTTON Gate 254");
  records.xSlot.Sensitivity = records.ySlot.Sensitivity = 10;
  records.xSlot.Center = records.ySlot.Center = 5;
  // Further inputs: a fine 14-bit axis with a dead zone, a button and a hat direction.
  FurtherInput& trigger = *records.further(InputKind::Axis, 5);
  trigger.Slot.Template = Definition("SLIDER PB 224 L H B 0 T 16383");
  trigger.Slot.FineSteps = true;
  trigger.Slot.DeadZone = 1000;
  records.ySlot.FineSteps = true;
  records.further(InputKind::Button, 9)->Slot.Template =
      Definition("BUTTON Note 144 62 L B 0 T 100");
  records.further(InputKind::HatDirection, 2)->Slot.Template = Definition("BUTTON Gate 255");
  NullView quiet;

  const long before = test::Allocations();
  for (std::uint32_t pos = 0; pos < 65536; pos += 331) {
    JoyMove(records, services, out, pos | (65535 - pos) << 16, quiet);
    JoyAxisMove(records, services, out, 5, static_cast<std::uint16_t>(pos), quiet);
  }
  for (ButtonEvent e : {ButtonEvent::Press, ButtonEvent::Release}) {
    JoyInputButton(records, services, out, InputKind::Button, 9, e, quiet);
    JoyInputButton(records, services, out, InputKind::HatDirection, 2, e, quiet);
  }
  JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON2CHG, ButtonEvent::Press, quiet);
  JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON2CHG, ButtonEvent::Release, quiet);
  JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON2CHG, ButtonEvent::Press, quiet);
  // A read of two further axes as one movement, and the device unplugged and back.
  WaitAxisMove(records, 4, 1000);
  JoyAxisMove(records, services, out, 5, 2000, quiet);
  JoyDevice(records, services, out, false, quiet);
  JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON2CHG, ButtonEvent::Release, quiet);
  JoyDevice(records, services, out, true, quiet);
  EXPECT_EQ(test::Allocations() - before, 0);
  EXPECT_GT(services.sent.size(), 500u);
}

TEST_F(HotPath, PlayingOptionsAllocateNothing) {
  services.sent.reserve(4000);
  using test::Definition;
  records.SliderTemplates[0] = Definition("SLIDER Cutoff 176 74 L B 0 T 127");
  records.SliderTemplates[1] = Definition("SLIDER Resonance 176 71 L B 0 T 16383");
  records.xSlot = records.ySlot = AxisDefaults();
  records.xSlot.Curve = CurveKind::SCurve;
  records.xSlot.DeadZone = 500;
  records.ySlot.SplitDefinition = 0;
  records.ySlot.FineSteps = true;
  FurtherInput& rate = *records.further(InputKind::Axis, 3);
  rate.Definition = 1;
  rate.Slot.Rate = true;
  rate.Slot.SplitDefinition = 0;
  records.b1Slot.Toggle = true;
  records.further(InputKind::HatDirection, 1)->Slot.Toggle = true;
  CopyTemplates(records, {1, 1, -1, -1});
  records.b1Slot.Template = Definition("BUTTON Note 144 60 L B 0 T 100");
  records.further(InputKind::HatDirection, 1)->Slot.Template = Definition("BUTTON Gate 255");
  NullView quiet;

  const long before = test::Allocations();
  std::int64_t now = 0;
  for (std::uint32_t pos = 0; pos < 65536; pos += 331) {
    JoyMove(records, services, out, pos | (65535 - pos) << 16, quiet);
    JoyAxisMove(records, services, out, 3, static_cast<std::uint16_t>(pos), quiet);
    TickRateAxes(records, services, out, std::chrono::milliseconds(now += 10), quiet);
  }
  for (int i = 0; i < 3; ++i) {
    for (ButtonEvent e : {ButtonEvent::Press, ButtonEvent::Release}) {
      JoyButton(records, services, out, JOY_BUTTON1CHG, e, quiet);
      JoyInputButton(records, services, out, InputKind::HatDirection, 1, e, quiet);
    }
  }
  ReleaseHeld(records, services, out, quiet);
  EXPECT_EQ(test::Allocations() - before, 0);
  EXPECT_GT(services.sent.size(), 150u);
}

ControllerTemplate Played(std::string_view line);

TEST_F(HotPath, ShiftLayerSwitchesAllocateNothing) {
  services.sent.reserve(4000);
  using test::Definition;
  records.SliderTemplates[0] = Definition("SLIDER Cutoff 176 74 L B 0 T 127");
  records.SliderTemplates[1] = Definition("SLIDER Resonance 176 71 L B 0 T 127");
  records.ButtonTemplates[0] = Definition("BUTTON Kick 144 36 L B 0 T 100");
  records.ButtonTemplates[1] = Definition("BUTTON Snare 144 38 L B 0 T 100");
  records.xSlot = records.ySlot = AxisDefaults();
  for (FurtherInput& input : records.furtherButtons) input.Definition = 0;
  ForEachSlot(records, [](InputKind, unsigned, ControlSlot& slot) {
    slot.ShiftDefinition = 1;
    slot.ShiftChannel = 3;
  });
  records.b2Slot.ShiftButton = true;
  records.further(InputKind::Button, 4)->Slot.Toggle = true;
  CopyTemplates(records, {0, 0, 0, 0});
  records.further(InputKind::Axis, 2)->Slot.Template = Played("SCALE S Octaves 2");
  NullView quiet;

  const long before = test::Allocations();
  for (std::uint32_t pos = 0; pos < 65536; pos += 331) {
    const auto shift = (pos / 331) % 7 == 0 ? ButtonEvent::Press : ButtonEvent::Release;
    JoyButton(records, services, out, JOY_BUTTON2CHG, shift, quiet);
    JoyMove(records, services, out, pos | (65535 - pos) << 16, quiet);
    JoyAxisMove(records, services, out, 2, static_cast<std::uint16_t>(pos), quiet);
    JoyInputButton(records, services, out, InputKind::Button, 4, shift, quiet);
    JoyButton(records, services, out, JOY_BUTTON1CHG, shift, quiet);
  }
  JoyButton(records, services, out, JOY_BUTTON2CHG, ButtonEvent::Press, quiet);
  ReleaseHeld(records, services, out, quiet);
  EXPECT_EQ(test::Allocations() - before, 0);
  EXPECT_GT(services.sent.size(), 300u);
}

ControllerTemplate Played(std::string_view line) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_NE(ReadPlayDefinition(line, t, name), PlayMode::Message) << line;
  return t;
}

TEST_F(HotPath, NotePlayingEventsAllocateNothing) {
  services.sent.reserve(4000);
  records.xSlot.Template = Played("SCALE S Root C3 Scale MinorPentatonic Octaves 3 Pick Angle");
  records.further(InputKind::Axis, 2)->Slot.Template = Played("SCALE P Scale Dorian Play Point");
  records.further(InputKind::Axis, 5)->Slot.Template = Played("NOTE T Note C2 Velocity Depth");
  records.b1Slot.Template = Played("CHORD C Chord Major7");
  records.b2Slot.Template = Played("SHIFT Up Octave 1 Transpose -1");
  records.further(InputKind::Button, 4)->Slot.Template = Played("CHORD S Chord ScaleSeventh");
  records.further(InputKind::Button, 5)->Slot.Template = Played("DEGREE D");
  NullView quiet;

  const long before = test::Allocations();
  for (std::uint32_t pos = 0; pos < 65536; pos += 331) {
    JoyMove(records, services, out, pos | (65535 - pos) << 16, quiet);
    JoyAxisMove(records, services, out, 2, static_cast<std::uint16_t>(pos), quiet);
    JoyAxisMove(records, services, out, 5, static_cast<std::uint16_t>(pos), quiet);
    for (ButtonEvent e : {ButtonEvent::Press, ButtonEvent::Release}) {
      JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON2CHG, e, quiet);
      JoyInputButton(records, services, out, InputKind::Button, 4, e, quiet);
      JoyInputButton(records, services, out, InputKind::Button, 5, e, quiet);
    }
  }
  ReleaseHeld(records, services, out, quiet);
  EXPECT_EQ(test::Allocations() - before, 0);
  EXPECT_GT(services.sent.size(), 1000u);
}

// The strum and the arpeggio: the axes' movements and the buttons' presses, and the clock's
// ticks, which the engine's thread plays like the joystick's messages.
TEST_F(HotPath, StrumAndArpeggioAllocateNothing) {
  services.sent.reserve(8000);
  services.recordClockCalls = false;
  records.xSlot.Template = Played("STRUM S Strokes Both");
  records.further(InputKind::Axis, 2)->Slot.Template = Played("ARPRATE R From 4 To 32T");
  records.further(InputKind::Axis, 3)->Slot.Template = Played("ARPGATE G");
  records.b1Slot.Template = Played("CHORD C Chord Major7 Play Strum");
  records.b2Slot.Template = Played("ARPEGGIO A Chord Minor Order Random Octaves 3 Swing 60");
  records.further(InputKind::Button, 4)->Slot.Template = Played("ARPEGGIO B Intervals 0 5");
  records.further(InputKind::Button, 5)->Slot.Template = Played("TAP T");
  NullView quiet;

  const long before = test::Allocations();
  std::int64_t position = 0;
  for (std::uint32_t pos = 0; pos < 65536; pos += 331) {
    JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON2CHG, ButtonEvent::Press, quiet);
    JoyInputButton(records, services, out, InputKind::Button, 4, ButtonEvent::Press, quiet);
    JoyMove(records, services, out, pos | (65535 - pos) << 16, quiet);
    JoyMove(records, services, out, (65535 - pos) | pos << 16, quiet);
    JoyAxisMove(records, services, out, 2, static_cast<std::uint16_t>(pos), quiet);
    JoyAxisMove(records, services, out, 3, static_cast<std::uint16_t>(65535 - pos), quiet);
    ArpeggioTick(records, services, out, services.clockGeneration, position, quiet);
    for (int i = 0; i < 4 && services.clockWake >= 0; ++i) {
      position = services.clockWake;
      ArpeggioTick(records, services, out, services.clockGeneration, position, quiet);
    }
    for (ButtonEvent e : {ButtonEvent::Press, ButtonEvent::Release})
      JoyInputButton(records, services, out, InputKind::Button, 5, e, quiet);
    JoyInputButton(records, services, out, InputKind::Button, 4, ButtonEvent::Release, quiet);
    JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON2CHG, ButtonEvent::Release, quiet);
  }
  ReleaseHeld(records, services, out, quiet);
  EXPECT_EQ(test::Allocations() - before, 0);
  EXPECT_GT(services.sent.size(), 1000u);
}

TEST_F(HotPath, SoloAllocatesNothing) {
  services.sent.reserve(1000);
  using test::Definition;
  records.xSlot = records.ySlot = AxisDefaults();
  records.xSlot.Template = Definition("SLIDER Cutoff 176 74 L B 0 T 127");
  records.ySlot.Template = Played("SCALE A Root C4 Scale Major Octaves 1 Play Angle");
  records.b1Slot.Template = Definition("BUTTON Note 144 60 L B 0 T 100");
  records.further(InputKind::Axis, 3)->Slot.Template = Played("NOTE K Note C2 Threshold 10");
  records.further(InputKind::Axis, 4)->Slot.Rate = true;
  records.further(InputKind::HatDirection, 2)->Slot.Template =
      Definition("BUTTON S 176 64 L B 0 T 127");
  NullView quiet;

  const long before = test::Allocations();
  std::int64_t now = 0;
  for (std::uint32_t pos = 0; pos < 65536; pos += 331) {
    // Something held, then Solo on one input or another, each playing and then the end.
    JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Press, quiet);
    JoyAxisMove(records, services, out, 3, static_cast<std::uint16_t>(pos), quiet);
    SoloOn(records, services, out, pos % 2 ? InputKind::Axis : InputKind::HatDirection,
           pos % 2 ? 1 : 2, quiet);
    JoyMove(records, services, out, pos | (65535 - pos) << 16, quiet);
    JoyAxisMove(records, services, out, 3, static_cast<std::uint16_t>(65535 - pos), quiet);
    JoyAxisMove(records, services, out, 4, static_cast<std::uint16_t>(pos), quiet);
    TickRateAxes(records, services, out, std::chrono::milliseconds(now += 10), quiet);
    for (ButtonEvent e : {ButtonEvent::Press, ButtonEvent::Release})
      JoyInputButton(records, services, out, InputKind::HatDirection, 2, e, quiet);
    JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Release, quiet);
    SoloOff(records, services, out, quiet);
  }
  EXPECT_EQ(test::Allocations() - before, 0);
  EXPECT_GT(services.sent.size(), 300u);
}

}  // namespace
}  // namespace korvane
