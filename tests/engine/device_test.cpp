// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's word on the device through the engine: where its inputs rest when the
// capture opens it sounds nothing, and an unplugged device ends whatever its inputs
// played, while the releases and the rest the capture tells after it start nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/NoteDefinitions.h"

namespace korvane {
namespace {

using Words = std::vector<std::uint32_t>;
using Positions = std::array<std::uint16_t, kJoyInputAxes>;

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

// Every axis centred, a pad's triggers (4 and 5) at rest.
Positions AtRest() {
  Positions p;
  p.fill(32768);
  p[4] = p[5] = 0;
  return p;
}

class DeviceTest : public test::OpenOutputTest {
 protected:
  ControlSlot& axis(unsigned index) {
    if (index < kMainInputs)
      return records.axisSlot(index == 0 ? Axis::Horizontal : Axis::Vertical);
    return records.further(InputKind::Axis, index)->Slot;
  }
  // Where every axis is, as the capture tells it: the main stick's one message, then the
  // further axes as one movement.
  Words tell(const Positions& p) {
    services.sent.clear();
    JoyMove(records, services, out, p[0] | std::uint32_t{p[1]} << 16, view);
    for (unsigned a = kMainInputs; a + 1 < kJoyInputAxes; ++a) WaitAxisMove(records, a, p[a]);
    JoyAxisMove(records, services, out, kJoyInputAxes - 1, p[kJoyInputAxes - 1], view);
    return services.sent;
  }
  // The capture opened the device, which rests at `p`.
  Words start(const Positions& p) {
    JoyDevice(records, services, out, true, view);
    return tell(p);
  }
  Words move(unsigned index, std::uint16_t position) {
    services.sent.clear();
    if (index < kMainInputs) {
      Positions p = records.Play.Positions;
      p[index] = position;
      JoyMove(records, services, out, p[0] | std::uint32_t{p[1]} << 16, view);
    } else {
      JoyAxisMove(records, services, out, index, position, view);
    }
    return services.sent;
  }
  Words button(unsigned index, bool press) {
    services.sent.clear();
    const ButtonEvent event = press ? ButtonEvent::Press : ButtonEvent::Release;
    if (index < kMainInputs)
      JoyButton(records, services, out, index == 0 ? JOY_BUTTON1CHG : JOY_BUTTON2CHG, event, view);
    else
      JoyInputButton(records, services, out, InputKind::Button, index, event, view);
    return services.sent;
  }
};

// Whatever an input plays, where it rests when the capture opens the device is no note:
// only a movement away plays.
TEST_F(DeviceTest, AnInputAtRestSoundsNothingAtStart) {
  struct Step {
    std::uint16_t position;
    Words sent;
  };
  const struct {
    const char* what;
    const char* line;
    unsigned axis;
    bool restsAtZero;
    std::uint16_t deadZone;
    Positions rest;
    std::vector<Step> then;  // movements of the axis after the start
  } cases[] = {
      {"a scale by direction, the stick centred",
       "SCALE S Octaves 1 Pick Angle",
       3,
       false,
       0,
       AtRest(),
       {{0, {On(60)}}}},
      {"a scale by direction whose stick shares its pair with a trigger at rest",
       "SCALE S Octaves 1 Pick Angle",
       3,
       false,
       0,
       [] {
         Positions p = AtRest();
         p[2] = 0;
         return p;
       }(),
       {{0, {On(72)}}}},
      {"a scale along a centred axis without a dead zone",
       "SCALE S Octaves 2",
       2,
       false,
       0,
       AtRest(),
       {{32000, {}}, {0, {On(60)}}, {32768, {Off(60), On(72)}}}},
      {"a scale along a centred axis with a dead zone",
       "SCALE S Octaves 2",
       2,
       false,
       3000,
       AtRest(),
       {{0, {On(60)}}}},
      {"a scale held away from its middle when the capture opens it",
       "SCALE S Octaves 2",
       2,
       false,
       0,
       [] {
         Positions p = AtRest();
         p[2] = 0;
         return p;
       }(),
       {{100, {}}, {65535, {On(84)}}}},
      {"a scale on the main stick", "SCALE S Octaves 2", 0, false, 0, AtRest(), {{0, {On(60)}}}},
      {"a scale on a trigger at rest",
       "SCALE S Octaves 1",
       4,
       true,
       0,
       AtRest(),
       {{65535, {On(72)}}, {0, {Off(72)}}}},
      {"a note on a trigger at rest",
       "NOTE K Note C2 Threshold 10",
       5,
       true,
       0,
       AtRest(),
       {{65535, {On(36)}}, {0, {Off(36)}}}},
      {"a note on an axis resting in the middle, past its threshold",
       "NOTE K Note C2 Threshold 10",
       2,
       false,
       0,
       AtRest(),
       {{40000, {}}, {0, {}}, {65535, {On(36)}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    records = Records{};
    ControlSlot& slot = axis(c.axis);
    slot = AxisDefaults();
    slot.Template = Play(c.line);
    slot.RestsAtZero = c.restsAtZero;
    slot.DeadZone = c.deadZone;
    EXPECT_EQ(start(c.rest), Words{});
    for (const Step& step : c.then)
      EXPECT_EQ(move(c.axis, step.position), step.sent) << step.position;
    // A capture opened again (a new period) while a note sounds where the axis still is
    // leaves it sounding.
    Positions now = c.rest;
    now[c.axis] = c.then.back().position;
    EXPECT_EQ(start(now), Words{});
    ReleaseHeld(records, services, out, view);
  }
}

// Unplugged with every kind of input held: everything ends at the capture's word that the
// device is gone, and the releases and the rest it tells after that start nothing, while an
// axis that sends controller values still sends where it went back to.
TEST_F(DeviceTest, AnUnplugEndsWhatThePadPlayedAndItsReleasesStartNothing) {
  enum : int { kMod, kScale, kAm, kMinorScale };
  records.SliderTemplates[kMod] = test::Definition("SLIDER Mod 176 1 L B 0 T 127");
  records.SliderTemplates[kScale] = Play("SCALE S Octaves 2");
  records.SliderTemplates[kMinorScale] = Play("SCALE M Root A3 Scale NaturalMinor Octaves 1");
  records.ButtonTemplates[kAm] = Play("CHORD Am Root A3 Chord Minor");
  records.xSlot = records.ySlot = AxisDefaults();
  records.xSlot.Template = records.SliderTemplates[kMod];
  records.xSlot.FineSteps = true;
  records.b1Slot.Template = Play("NOTE N Note E4");
  auto further = [&](InputKind kind, unsigned index, std::uint8_t channel) -> ControlSlot& {
    ControlSlot& slot = records.further(kind, index)->Slot;
    slot.Channel = channel;
    return slot;
  };
  further(InputKind::Button, 5, 1).Template = Play("CHORD C");
  ControlSlot& toggle = further(InputKind::Button, 6, 2);
  toggle.Template = Play("NOTE T Note E4");
  toggle.Toggle = true;
  further(InputKind::Axis, 2, 3).Template = records.SliderTemplates[kScale];
  ControlSlot& trigger = further(InputKind::Axis, 4, 4);
  trigger.Template = Play("NOTE K Note C2");
  trigger.RestsAtZero = true;
  // The shift button and what the layer plays: a chord and a scale of their own.
  further(InputKind::Button, 7, 0).ShiftButton = true;
  ControlSlot& layerChord = further(InputKind::Button, 8, 5);
  layerChord.ShiftDefinition = kAm;
  CopyShiftTemplate(layerChord, records.ButtonTemplates);
  ControlSlot& layerScale = further(InputKind::Axis, 3, 6);
  layerScale.ShiftDefinition = kMinorScale;
  CopyShiftTemplate(layerScale, records.SliderTemplates);

  ASSERT_EQ(start(AtRest()), (Words{0x4001B0}));  // only the controller's middle
  button(0, true);
  button(5, true);
  button(6, true);
  button(6, false);  // latched
  move(2, 0);
  move(4, 65535);
  move(0, 65535);
  button(7, true);  // the shift layer plays
  button(8, true);
  EXPECT_EQ(move(3, 0), (Words{On(57, 6)}));

  services.sent.clear();
  JoyDevice(records, services, out, false, view);
  Words ended = services.sent;
  std::sort(ended.begin(), ended.end());
  Words expected{Off(64),    Off(60, 1), Off(64, 1), Off(67, 1), Off(64, 2), Off(60, 3),
                 Off(36, 4), Off(57, 5), Off(60, 5), Off(64, 5), Off(57, 6)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ended, expected);

  // What the capture tells of the unplug: every held button let go, the axes at rest.
  for (const unsigned b : {0u, 5u, 7u, 8u}) EXPECT_EQ(button(b, false), Words{}) << b;
  EXPECT_EQ(tell(AtRest()), (Words{0x4001B0}));  // the scale's middle degree is no note
  EXPECT_EQ(button(6, true), Words{});           // nothing the device tells starts a note
  EXPECT_EQ(move(2, 65535), Words{});

  // Plugged in again: its rest is silence, and it plays as before.
  EXPECT_EQ(start(AtRest()), Words{});
  EXPECT_EQ(button(0, true), (Words{On(64)}));
  EXPECT_EQ(move(2, 0), (Words{On(60, 3)}));
  EXPECT_EQ(button(6, true), (Words{On(64, 2)}));
  EXPECT_EQ(ReleaseHeld(records, services, out, view), 3);
}

}  // namespace
}  // namespace korvane
