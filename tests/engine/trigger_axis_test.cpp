// SPDX-License-Identifier: GPL-3.0-or-later
// A pad's trigger: an axis that rests at position 0, not in the middle. At rest it sends
// the bottom of its definition, fully pressed the top; its dead zone is measured from rest
// and its status text counts from the value at rest.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/NoteDefinitions.h"

namespace korvane {
namespace {

ControlSlot Trigger(std::string_view line, bool fine = true, std::uint16_t zone = 0,
                    bool reverse = false) {
  ControlSlot slot = test::Slot(line);
  slot.Sensitivity = 10;
  slot.Center = 5;
  slot.FineSteps = fine;
  slot.DeadZone = zone;
  slot.Reverse = reverse;
  slot.RestsAtZero = true;
  return slot;
}

std::int32_t At(int position, const ControlSlot& slot) {
  return AxisValue(static_cast<std::uint16_t>(position), slot, Axis::Horizontal);
}

TEST(TriggerAxis, RestSendsTheBottomAndFullPressTheTopWithEveryValueBetween) {
  const struct {
    const char* line;
    bool reverse;
    std::uint16_t zone;
    std::int32_t rest, full;
  } cases[] = {
      {"SLIDER Mod 176 1 L B 0 T 127", false, 0, 0, 127},
      {"SLIDER Mod 176 1 L B 0 T 127", true, 0, 127, 0},
      {"SLIDER Mod 176 1 L B 0 T 127", false, 3000, 0, 127},
      {"SLIDER PB 224 L H B 0 T 16383", false, 0, 0, 16383},
      {"SLIDER Vol 176 7 L B 20 T 100", false, 1000, 20, 100},
  };
  for (const auto& c : cases) {
    const ControlSlot slot = Trigger(c.line, true, c.zone, c.reverse);
    SCOPED_TRACE(std::string(c.line) + " zone " + std::to_string(c.zone));
    EXPECT_EQ(At(0, slot), c.rest);
    EXPECT_EQ(At(65535, slot), c.full);
    std::set<std::int32_t> values;
    std::int32_t last = c.rest;
    for (int pos = 0; pos <= 65535; ++pos) {
      const std::int32_t v = At(pos, slot);
      ASSERT_TRUE(c.reverse ? v <= last : v >= last) << pos;  // monotonic, no jump back
      last = v;
      values.insert(v);
    }
    if (std::abs(c.full - c.rest) < 200) {
      EXPECT_EQ(values.size(), static_cast<std::size_t>(std::abs(c.full - c.rest)) + 1);
    }
  }
}

TEST(TriggerAxis, TheDeadZoneIsMeasuredFromRest) {
  const ControlSlot slot = Trigger("SLIDER Mod 176 1 L B 0 T 127", true, 4000);
  for (int pos = 0; pos <= 4000; ++pos) ASSERT_EQ(At(pos, slot), 0) << pos;
  EXPECT_LE(At(4600, slot), 2);  // the travel beyond starts at rest, without a jump
  EXPECT_GT(At(4600, slot), 0);
  // The middle of the travel is no zone for a trigger: it sends about half.
  EXPECT_NEAR(At(32768, slot), 60, 3);
  // A stick's zone, for comparison, lies around the middle.
  ControlSlot stick = slot;
  stick.RestsAtZero = false;
  EXPECT_EQ(At(32768 + 3000, stick), 64);
  EXPECT_LT(At(2000, stick), 10);
}

using TriggerJoyMove = test::OpenOutputTest;

TEST_F(TriggerJoyMove, AFurtherTriggerSendsBottomAndTopAndCountsFromRest) {
  FurtherInput& trigger = *records.further(InputKind::Axis, 4);
  trigger.Slot = Trigger("SLIDER Mod 176 1 L B 0 T 127");
  trigger.Slot.Channel = 1;
  trigger.LastValue = -1;
  JoyAxisMove(records, services, out, 4, 65535, view);
  JoyAxisMove(records, services, out, 4, 0, view);
  JoyAxisMove(records, services, out, 4, 32768, view);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x7F01B1, 0x0001B1, 0x4001B1}));
  EXPECT_EQ(view.events, (std::vector<std::string>{"Axis4=127", "Axis4=0", "Axis4=64"}));
}

// A trigger's dead zone is measured from rest whatever it plays: a scale's degrees and a
// note's threshold lie beyond it, rest is silence, and letting go ends what was played.
TEST_F(TriggerJoyMove, ANotePlayingTriggersDeadZoneIsMeasuredFromRest) {
  constexpr auto On = [](int note, int velocity = 100) {
    return static_cast<std::uint32_t>(0x91 | note << 8 | velocity << 16);
  };
  constexpr auto Off = [](int note) {
    return static_cast<std::uint32_t>(0x81 | note << 8 | 64 << 16);
  };
  const struct {
    const char* line;
    std::uint16_t zone;
    bool reverse;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint32_t>>> steps;
  } cases[] = {
      // 4000 is 6 % of the travel: 7 % pressed is the root, the rest shared by the degrees.
      {"SCALE S Octaves 1",
       4000,
       false,
       {{0, {}}, {3000, {}}, {4600, {On(60)}}, {65535, {Off(60), On(72)}}, {0, {Off(72)}}}},
      {"SCALE S Octaves 1", 0, false, {{0, {}}, {1, {On(60)}}, {0, {Off(60)}}}},
      {"SCALE S Octaves 1",
       4000,
       true,
       {{0, {}}, {4600, {On(72)}}, {65535, {Off(72), On(60)}}, {2000, {Off(60)}}}},
      // Threshold 10 beyond a zone of 10 %: 15 % pressed is 6 % of the rest, 20 % is 11 %.
      {"NOTE K Note C2 Threshold 10",
       6554,
       false,
       {{0, {}}, {9830, {}}, {13107, {On(36)}}, {6000, {Off(36)}}}},
      {"NOTE K Note C2 Velocity Depth Threshold 10",
       6554,
       false,
       {{65535, {On(36, 127)}}, {0, {Off(36)}}}},
      // Reversed, a trigger still rests at rest.
      {"NOTE K Note C2 Threshold 10", 0, true, {{0, {}}, {65535, {On(36)}}, {0, {Off(36)}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " zone " + std::to_string(c.zone) +
                 (c.reverse ? " reversed" : ""));
    records = Records{};
    ControlSlot& trigger = records.further(InputKind::Axis, 4)->Slot;
    trigger = Trigger("SLIDER Mod 176 1 L B 0 T 127", true, c.zone, c.reverse);
    trigger.Channel = 1;
    std::string_view name;
    ASSERT_NE(ReadPlayDefinition(c.line, trigger.Template, name), PlayMode::Message);
    for (const auto& [position, words] : c.steps) {
      services.sent.clear();
      JoyAxisMove(records, services, out, 4, position, view);
      EXPECT_EQ(services.sent, words) << "at " << position;
    }
  }
}

}  // namespace
}  // namespace korvane
