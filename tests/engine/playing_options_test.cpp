// SPDX-License-Identifier: GPL-3.0-or-later
// The playing options: response curves, latching buttons, rate-mode axes on a given clock,
// and split axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/PlayingOptions.h"

namespace korvane {
namespace {

using std::chrono::milliseconds;
using test::Slot;

// Every position is its own value: what the curve does to the travel shows unchanged.
constexpr std::string_view kWholeTravel = "SLIDER Wide 224 L H B 0 T 65535";

ControlSlot CurveSlot(CurveKind kind, int amount, std::string_view line = kWholeTravel) {
  ControlSlot slot = AxisDefaults();
  slot.Template = test::Definition(line);
  slot.FineSteps = true;
  slot.Curve = kind;
  slot.CurveAmount = static_cast<std::uint8_t>(amount);
  return slot;
}

std::int32_t At(std::uint16_t position, const ControlSlot& slot) {
  return AxisValue(position, slot, Axis::Horizontal);
}

// ---- Curves ----

TEST(Curves, KeepTheEndsAndShapeTheTravelBetween) {
  const struct {
    CurveKind kind;
    int amount;
    std::int32_t values[5];  // at 0, a quarter, the middle, three quarters, the end
  } cases[] = {
      {CurveKind::Linear, 100, {0, 16384, 32768, 49152, 65535}},
      {CurveKind::Exponential, 0, {0, 16384, 32768, 49152, 65535}},
      {CurveKind::Exponential, 50, {0, 4096, 16384, 36865, 65535}},  // the square
      {CurveKind::Exponential, 100, {0, 1024, 8192, 27649, 65535}},  // the cube
      {CurveKind::Logarithmic, 50, {0, 28672, 49152, 61439, 65535}},
      {CurveKind::Logarithmic, 100, {0, 37888, 57343, 64511, 65535}},
      {CurveKind::SCurve, 50, {0, 8192, 32768, 57344, 65535}},
      {CurveKind::SCurve, 100, {0, 4096, 32769, 61440, 65535}},
  };
  const std::uint16_t positions[] = {0, 16384, 32768, 49152, 65535};
  for (const auto& c : cases) {
    const ControlSlot slot = CurveSlot(c.kind, c.amount);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(At(positions[i], slot), c.values[i])
          << CurveName(c.kind) << " " << c.amount << " at " << positions[i];
    }
  }
}

TEST(Curves, RiseSteadilyFromBottomToTopWithEveryAmount) {
  for (const CurveKind kind : {CurveKind::Exponential, CurveKind::Logarithmic, CurveKind::SCurve}) {
    for (const int amount : {1, 25, 77, 100}) {
      const ControlSlot slot = CurveSlot(kind, amount, "SLIDER CC 176 74 L B 0 T 127");
      std::int32_t last = At(0, slot);
      EXPECT_EQ(last, 0);
      for (std::uint32_t pos = 1; pos <= 65535; ++pos) {
        const std::int32_t v = At(static_cast<std::uint16_t>(pos), slot);
        ASSERT_GE(v, last) << CurveName(kind) << " " << amount << " at " << pos;
        last = v;
      }
      EXPECT_EQ(last, 127) << CurveName(kind) << " " << amount;
    }
  }
}

TEST(Curves, WorkWithReverseRangeCentreDeadZoneAndSteps) {
  ControlSlot expo = CurveSlot(CurveKind::Exponential, 50);
  // Reversed, the stick's far end is the value's bottom and the curve still starts finely
  // there: the value, not the stick, follows the curve.
  expo.Reverse = true;
  EXPECT_EQ(At(65535, expo), 0);
  EXPECT_EQ(At(49151, expo), 4096);
  EXPECT_EQ(At(0, expo), 65535);
  expo.Reverse = false;

  // The dead zone sends the curve's value at the middle, and the travel beyond it starts
  // there without a jump.
  expo.DeadZone = 4000;
  EXPECT_EQ(At(32768, expo), 16384);
  EXPECT_EQ(At(32768 + 4000, expo), 16384);
  EXPECT_NEAR(At(32768 + 4001, expo), 16384, 2);
  EXPECT_NEAR(At(32768 - 4001, expo), 16384, 2);
  EXPECT_EQ(At(65535, expo), 65535);
  EXPECT_EQ(At(0, expo), 0);
  expo.DeadZone = 0;

  // Half the range around centre 5: the curve bends the positions, the range then sweeps
  // the middle half of the values.
  expo.Sensitivity = 5;
  EXPECT_EQ(At(0, expo), 16384);
  EXPECT_EQ(At(32768, expo), 24576);
  EXPECT_EQ(At(65535, expo), 49151);

  // In tenths (no fine steps), an S-curve on 0 to 127 keeps the stepped values' ends and middle.
  ControlSlot stepped = CurveSlot(CurveKind::SCurve, 100, "SLIDER CC 176 74 L B 0 T 127");
  stepped.FineSteps = false;
  ControlSlot straight = stepped;
  straight.Curve = CurveKind::Linear;
  for (const std::uint16_t pos : {0, 32768, 65535})
    EXPECT_EQ(At(pos, stepped), At(pos, straight)) << pos;
  EXPECT_LT(At(16384, stepped), At(16384, straight));
  EXPECT_GT(At(49152, stepped), At(49152, straight));
}

TEST(Curves, NamesReadInAnyCase) {
  EXPECT_EQ(CurveNamed("exponential"), CurveKind::Exponential);
  EXPECT_EQ(CurveNamed("SCURVE"), CurveKind::SCurve);
  EXPECT_EQ(CurveNamed("Logarithmic"), CurveKind::Logarithmic);
  EXPECT_EQ(CurveNamed("Linear"), CurveKind::Linear);
  EXPECT_EQ(CurveNamed("S-curve"), std::nullopt);
  EXPECT_EQ(CurveNamed(""), std::nullopt);
  for (const CurveKind kind :
       {CurveKind::Linear, CurveKind::Exponential, CurveKind::Logarithmic, CurveKind::SCurve})
    EXPECT_EQ(CurveNamed(CurveName(kind)), kind);
}

// ---- Toggle ----

constexpr std::uint32_t kNoteOn = 0x643C90, kNoteOff = 0x003C90;

class Toggle : public test::OpenOutputTest {
 protected:
  void press() { JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Press, view); }
  void release() { JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Release, view); }
  void SetUp() override {
    OpenOutputTest::SetUp();
    records.b1Slot = Slot("BUTTON Note 144 60 L B 0 T 100");
    records.b1Slot.Toggle = true;
  }
};

TEST_F(Toggle, TheFirstPressSendsItsPressTheSecondItsRelease) {
  std::vector<std::string> labels;
  for (int round = 0; round < 3; ++round) {
    press();
    labels.push_back(view.test);
    release();
    labels.push_back(view.test);
    press();
    labels.push_back(view.test);
    release();
    labels.push_back(view.test);
  }
  EXPECT_EQ(services.sent,
            (std::vector<std::uint32_t>{kNoteOn, kNoteOff, kNoteOn, kNoteOff, kNoteOn, kNoteOff}));
  // The label says what sounds: on from the first press to the second.
  EXPECT_EQ(labels, (std::vector<std::string>{"On", "On", "Off", "Off", "On", "On", "Off", "Off",
                                              "On", "On", "Off", "Off"}));
  EXPECT_FALSE(records.b1Slot.Held);
}

TEST_F(Toggle, EverythingThatStopsThePlayingEndsALatchedNote) {
  // ReleaseHeld stands for Stop, Panic, another output and the close; each case ends
  // the latch at another moment of the button's travel.
  const struct {
    const char* name;
    int pressesBefore;   // presses and releases before ReleaseHeld
    bool downAtTheStop;  // the button is held down when the playing stops
    std::vector<std::uint32_t> sent;
  } cases[] = {
      {"latched, button up", 1, false, {kNoteOn, kNoteOff}},
      {"latched, button still down", 1, true, {kNoteOn, kNoteOff}},
      {"ended by its press, button down", 2, true, {kNoteOn, kNoteOff}},
  };
  for (const auto& c : cases) {
    records.b1Slot.Held = records.b1Slot.HeldLatched = false;
    services.sent.clear();
    for (int i = 0; i < c.pressesBefore; ++i) {
      press();
      if (!(c.downAtTheStop && i + 1 == c.pressesBefore)) release();
    }
    ReleaseHeld(records, services, out, view);
    EXPECT_EQ(services.sent, c.sent) << c.name;
    EXPECT_FALSE(records.b1Slot.Held) << c.name;
    // Playing again, a press starts a new latch.
    press();
    release();
    EXPECT_EQ(services.sent.back(), kNoteOn) << c.name;
    ReleaseHeld(records, services, out, view);
    EXPECT_EQ(services.sent.back(), kNoteOff) << c.name;
  }
}

TEST_F(Toggle, ChangingTheOptionOrTheDefinitionWhileHeldLeavesNothingSounding) {
  // Toggle off while latched: the next press ends the latch as it began.
  press();
  release();
  records.b1Slot.Toggle = false;
  press();
  release();
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{kNoteOn, kNoteOff}));
  // Toggle on while a plain press is held: its release still ends it.
  services.sent.clear();
  press();
  records.b1Slot.Toggle = true;
  release();
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{kNoteOn, kNoteOff}));
  // Another note and channel chosen while latched: the latched one ends, on its channel.
  services.sent.clear();
  press();
  release();
  records.b1Slot.Template = test::Definition("BUTTON Note 144 64 L B 0 T 90");
  records.b1Slot.Channel = 3;
  press();
  release();
  press();
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{kNoteOn, kNoteOff, 0x5A4093}));
  ReleaseHeld(records, services, out, view);
  EXPECT_EQ(services.sent.back(), 0x004093u);
}

TEST_F(Toggle, LatchesAGateAndFurtherButtonsAndHatDirections) {
  records.b1Slot = Slot("BUTTON XGate 255");
  records.b1Slot.Toggle = true;
  records.xSlot.Stop = true;
  press();
  release();
  EXPECT_FALSE(records.xSlot.Stop);
  press();
  release();
  EXPECT_TRUE(records.xSlot.Stop);

  for (const InputKind kind : {InputKind::Button, InputKind::HatDirection}) {
    ControlSlot& slot = records.further(kind, 5)->Slot;
    slot = Slot("BUTTON Sustain 176 64 L B 0 T 127");
    slot.Toggle = true;
    services.sent.clear();
    for (int i = 0; i < 2; ++i) {
      JoyInputButton(records, services, out, kind, 5, ButtonEvent::Press, view);
      JoyInputButton(records, services, out, kind, 5, ButtonEvent::Release, view);
    }
    EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x7F40B0, 0x0040B0}));
    JoyInputButton(records, services, out, kind, 5, ButtonEvent::Press, view);
    EXPECT_EQ(ReleaseHeld(records, services, out, view), 1);
    EXPECT_EQ(services.sent.back(), 0x0040B0u);
  }
}

// ---- Rate mode ----

class RateAxis : public test::OpenOutputTest {
 protected:
  void SetUp() override {
    OpenOutputTest::SetUp();
    records.xSlot = CurveSlot(CurveKind::Linear, 0);
    records.xSlot.Rate = true;
    records.xSlot.RateTime = 2000;
  }
  void stick(std::uint16_t position) {
    JoyMove(records, services, out, position | 32768u << 16, view);
  }
  // Ticks every 10 ms from `from` to `to`, both included.
  void tick(int from, int to) {
    for (int t = from; t <= to; t += 10)
      TickRateAxes(records, services, out, milliseconds(t), view);
  }
  std::int32_t value() const { return records.xLastValue; }
};

TEST_F(RateAxis, TheDeflectionMovesTheValueAtASpeedThatGrowsWithIt) {
  tick(0, 0);  // the first tick sends where the value stands: the middle
  EXPECT_EQ(value(), 32768);
  const struct {
    std::uint16_t position;
    int ms;
    std::int32_t after;  // the value after `ms` at that deflection
  } steps[] = {
      // Right to the end (32767 of 32768): half the travel in half of RateTime, nearly.
      {65535, 1000, 65533},
      {0, 500, 65533 - 16384},      // the whole way left: a quarter in a quarter
      {16384, 1000, 49149 - 8192},  // half way: a quarter of the speed
      {32768, 5000, 40957},         // released: the value stays
      {40960, 2000, 40957 + 4096},  // a quarter of the way: a sixteenth of the speed
  };
  int now = 0;
  for (const auto& s : steps) {
    stick(s.position);
    tick(now + 10, now + s.ms);
    now += s.ms;
    EXPECT_EQ(value(), s.after) << s.position << " for " << s.ms << " ms";
  }
  // Nothing moves between ticks: a stick message only sets the speed.
  const std::size_t sent = services.sent.size();
  stick(65535);
  EXPECT_EQ(services.sent.size(), sent);
}

TEST_F(RateAxis, ClampsAtTheEndsAndSkipsALongPause) {
  tick(0, 0);
  stick(65535);
  tick(10, 3000);
  EXPECT_EQ(value(), 65535);
  const std::size_t atTop = services.sent.size();
  tick(3010, 3500);
  EXPECT_EQ(services.sent.size(), atTop);  // at the end it sends nothing more
  stick(0);
  tick(3510, 8000);
  EXPECT_EQ(value(), 0);
  // A timer held up for ten seconds moves the value by at most one step.
  stick(65535);
  TickRateAxes(records, services, out, milliseconds(18000), view);
  EXPECT_NEAR(value(), 65535 / 20, 2);
}

TEST_F(RateAxis, PausedOrRestedTheValueStays) {
  tick(0, 0);
  stick(65535);
  tick(10, 500);
  const std::int32_t moved = value();
  EXPECT_GT(moved, 32768);
  records.xSlot.Stop = true;  // its pause button, or the capture stopped
  tick(510, 2000);
  EXPECT_EQ(value(), moved);
  // The capture starts again with the stick still held as it stopped: it moves nothing
  // until the stick says where it is.
  records.xSlot.Stop = false;
  RestRateAxes(records);
  tick(2010, 4000);
  EXPECT_EQ(value(), moved);
  // Without an output nothing moves or goes out.
  stick(0);
  const std::size_t sent = services.sent.size();
  for (int t = 4010; t < 6000; t += 10) TickRateAxes(records, services, 0, milliseconds(t), view);
  EXPECT_EQ(services.sent.size(), sent);
}

TEST_F(RateAxis, FurtherAxesAndTheCurveAndReverse) {
  FurtherInput& axis = *records.further(InputKind::Axis, 4);
  axis.Slot = CurveSlot(CurveKind::Exponential, 50);
  axis.Slot.Rate = true;
  axis.Slot.Reverse = true;  // the stick pushed up moves the value down
  EXPECT_TRUE(AnyRateAxis(records));
  TickRateAxes(records, services, out, milliseconds(0), view);
  EXPECT_EQ(axis.LastValue, 16384);  // the middle of the travel, through the curve
  JoyAxisMove(records, services, out, 4, 0, view);
  for (int t = 10; t <= 2000; t += 10) TickRateAxes(records, services, out, milliseconds(t), view);
  EXPECT_EQ(axis.LastValue, 65535);
  EXPECT_EQ(view.events.back(), "Axis4=" + std::to_string(axis.LastValue - 32768));
}

// ---- Split ----

class SplitAxis : public test::OpenOutputTest {
 protected:
  void SetUp() override {
    OpenOutputTest::SetUp();
    records.SliderTemplates[0] = test::Definition("SLIDER Cutoff 176 74 L B 0 T 127");
    records.SliderTemplates[1] = test::Definition("SLIDER Resonance 176 71 L B 0 T 127");
    records.xSlot = AxisDefaults();
    records.xSlot.FineSteps = true;
    records.xSlot.SplitDefinition = 0;  // the left half: cutoff
    CopyTemplates(records, {1, -1, -1, -1});
  }
  void stick(std::uint16_t position) {
    JoyMove(records, services, out, position | 32768u << 16, view);
  }
};

TEST_F(SplitAxis, EachHalfPlaysItsOwnDefinitionFromTheCentreToItsEnd) {
  const struct {
    std::uint16_t position;
    std::vector<std::uint32_t> sent;
  } steps[] = {
      {32768, {}},                    // both at their bottom: nothing new
      {16384, {0x3F4AB0}},            // half left: cutoff half open
      {0, {0x7F4AB0}},                // the left end: cutoff at its top
      {49152, {0x004AB0, 0x4047B0}},  // across: cutoff back to its bottom, resonance up
      {65535, {0x7F47B0}},            // the right end: resonance at its top
      {32768, {0x0047B0}},            // the middle: resonance at its bottom
  };
  for (const auto& s : steps) {
    services.sent.clear();
    stick(s.position);
    EXPECT_EQ(services.sent, s.sent) << s.position;
  }
}

TEST_F(SplitAxis, ReverseSwapsTheHalvesAndTheDeadZoneRestsBoth) {
  records.xSlot.Reverse = true;
  records.xSlot.DeadZone = 2000;
  stick(0);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x7F47B0}));
  services.sent.clear();
  stick(32768 + 1500);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x0047B0}));
  services.sent.clear();
  stick(65535);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x7F4AB0}));
}

TEST_F(SplitAxis, WithRateModeTheHalvesFollowTheValue) {
  records.xSlot.Rate = true;
  TickRateAxes(records, services, out, milliseconds(0), view);
  EXPECT_TRUE(services.sent.empty());  // the value rests at the middle: both at the bottom
  stick(65535);
  for (int t = 10; t <= 2000; t += 10) TickRateAxes(records, services, out, milliseconds(t), view);
  EXPECT_EQ(services.sent.back(), 0x7F47B0u);
  stick(0);
  for (int t = 2010; t <= 6000; t += 10)
    TickRateAxes(records, services, out, milliseconds(t), view);
  EXPECT_EQ(services.sent.back(), 0x7F4AB0u);
  EXPECT_NE(std::find(services.sent.begin(), services.sent.end(), 0x0047B0u), services.sent.end());
}

TEST_F(SplitAxis, AFileWithoutTheOptionsPlaysAsBefore) {
  ControlSlot plain = AxisDefaults();
  EXPECT_EQ(plain.Curve, CurveKind::Linear);
  EXPECT_FALSE(plain.Rate || plain.Toggle);
  EXPECT_EQ(plain.SplitDefinition, -1);
  records.xSlot.SplitDefinition = -1;
  CopyTemplates(records, {0, -1, -1, -1});
  stick(0);
  stick(65535);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x7F4AB0}));  // 0 repeats the first value
}

}  // namespace
}  // namespace korvane
