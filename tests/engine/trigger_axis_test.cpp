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

}  // namespace
}  // namespace korvane
