// SPDX-License-Identifier: GPL-3.0-or-later
// The axis curve at full resolution, and the dead zone around the middle.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"

namespace korvane {
namespace {

// A slot playing `line` at full resolution, with the range and centre bars where given.
ControlSlot FineSlot(std::string_view line, int range = 10, int center = 5, bool reverse = false) {
  ControlSlot slot = test::Slot(line);
  slot.Sensitivity = static_cast<std::uint8_t>(range);
  slot.Center = static_cast<std::uint8_t>(center);
  slot.Reverse = reverse;
  slot.FineSteps = true;
  return slot;
}

// Pitch bend from `bottom` to `top`, with the value's high bits in the third byte or (no
// high place) only its low bits in the second.
ControlSlot Fine(std::int32_t bottom, std::int32_t top, bool highPlace, int range = 10,
                 int center = 5, bool reverse = false) {
  const std::string line = std::string("SLIDER PB 224 L ") + (highPlace ? "H" : "0") + " B " +
                           std::to_string(bottom) + " T " + std::to_string(top);
  return FineSlot(line, range, center, reverse);
}

std::vector<std::int32_t> Curve(const ControlSlot& slot) {
  std::vector<std::int32_t> values(65536);
  for (int pos = 0; pos <= 65535; ++pos)
    values[pos] = AxisValue(static_cast<std::uint16_t>(pos), slot, Axis::Horizontal);
  return values;
}

TEST(FineSteps, EveryValueFromBottomToTopOnAnEqualShareOfTheTravel) {
  const struct {
    std::int32_t bottom, top;
    bool highPlace, reverse;
    int share;  // positions per value
  } cases[] = {
      {0, 127, false, false, 512}, {0, 127, false, true, 512}, {0, 16383, true, false, 4},
      {0, 16383, true, true, 4},   {10, 20, false, false, 0},  {-8192, 8191, true, false, 4},
      {0, 65535, true, false, 1},
  };
  for (const auto& c : cases) {
    const auto curve = Curve(Fine(c.bottom, c.top, c.highPlace, 10, 5, c.reverse));
    EXPECT_EQ(curve.front(), c.reverse ? c.top : c.bottom) << c.top;
    EXPECT_EQ(curve.back(), c.reverse ? c.bottom : c.top) << c.top;
    std::vector<int> hits(static_cast<std::size_t>(c.top - c.bottom + 1));
    for (std::size_t i = 0; i < curve.size(); ++i) {
      if (i > 0 && (c.reverse ? curve[i] > curve[i - 1] : curve[i] < curve[i - 1]))
        FAIL() << "not monotonic at " << i << " for T " << c.top;
      ++hits.at(static_cast<std::size_t>(curve[i] - c.bottom));
    }
    for (std::size_t v = 0; v < hits.size(); ++v) {
      EXPECT_GT(hits[v], 0) << "value " << c.bottom + static_cast<int>(v) << " never sent";
      if (c.share) {
        EXPECT_EQ(hits[v], c.share) << "value " << c.bottom + static_cast<int>(v);
      }
    }
  }
}

TEST(FineSteps, RangeAndCentreShapeTheCurveAsTheSteppedOneDoes) {
  // Values at positions 0, 16384, 32768, 49152 and 65535 of B 0 T 127; the stepped
  // curve's values at the same places are in the comments.
  const std::uint16_t positions[] = {0, 16384, 32768, 49152, 65535};
  const struct {
    int range, center;
    std::int32_t values[5];
  } rows[] = {
      {10, 5, {0, 32, 64, 96, 127}},     // stepped 0 30 60 90 120
      {5, 5, {32, 48, 64, 80, 95}},      // stepped 30 45 60 75 90
      {0, 5, {64, 64, 64, 64, 64}},      // stepped 60 everywhere
      {10, 0, {0, 0, 0, 64, 127}},       // stepped 0 0 0 60 120
      {10, 10, {0, 64, 127, 127, 127}},  // stepped 0 60 120 126 126
      {10, 3, {0, 0, 38, 83, 127}},      // stepped 0 0 36 80 120
      {0, 0, {0, 0, 0, 32, 63}},         // stepped 0 0 0 30 60
  };
  for (const auto& row : rows) {
    for (bool reverse : {false, true}) {
      const ControlSlot slot = Fine(0, 127, false, row.range, row.center, reverse);
      for (int i = 0; i < 5; ++i) {
        // Reversed, the travel is met from the other end.
        const std::uint16_t pos =
            reverse ? static_cast<std::uint16_t>(65535 - positions[i]) : positions[i];
        EXPECT_EQ(AxisValue(pos, slot, Axis::Vertical), row.values[i])
            << "range " << row.range << " centre " << row.center << " at " << positions[i]
            << (reverse ? " reversed" : "");
      }
    }
  }
}

TEST(FineSteps, StayMonotonicForEveryRangeAndCentre) {
  for (int range = 0; range <= 10; ++range) {
    for (int center = 0; center <= 10; ++center) {
      const auto curve = Curve(Fine(0, 16383, true, range, center));
      for (std::size_t i = 1; i < curve.size(); ++i) {
        ASSERT_GE(curve[i], curve[i - 1]) << "range " << range << " centre " << center;
        ASSERT_LE(curve[i] - curve[i - 1], 2) << "range " << range << " centre " << center;
      }
    }
  }
}

TEST(FineSteps, ExtremeDefinitionsStayInsideTheirBounds) {
  // Far past MIDI's range: no overflow (the sanitizer run checks), values within B..T,
  // and a definition with T below B sends B.
  const struct {
    std::int32_t bottom, top;
  } cases[] = {{INT32_MIN, INT32_MAX}, {0, INT32_MAX}, {INT32_MIN, 0}, {5, 0}, {7, 7}};
  for (const auto& c : cases) {
    for (int center : {0, 5, 10, 255}) {
      for (int range : {0, 10, 255}) {
        for (int pos : {0, 1, 32767, 32768, 65535}) {
          ControlSlot slot = Fine(c.bottom, c.top, true, range, center);
          slot.DeadZone = static_cast<std::uint16_t>(pos);
          const std::int32_t v = AxisValue(static_cast<std::uint16_t>(pos), slot, Axis::Vertical);
          EXPECT_GE(v, c.bottom);
          EXPECT_LE(v, std::max(c.bottom, c.top));
        }
      }
    }
  }
}

TEST(DeadZone, PositionsInsideSendExactlyTheCentreValue) {
  const struct {
    ControlSlot slot;
    std::uint16_t zone;
    std::int32_t center, low, high;
  } cases[] = {
      {Fine(0, 16383, true), 1500, 8192, 0, 16383},
      {Fine(0, 16383, true, 10, 5, true), 1500, 8192, 16383, 0},
      {Fine(0, 127, false), 3000, 64, 0, 127},
      {Fine(0, 127, false, 10, 7), 800, 89, 0, 127},
      {[] {  // stepped, 7 bits: the middle band's 60
         ControlSlot s = Fine(0, 127, false);
         s.FineSteps = false;
         return s;
       }(),
       3000, 60, 0, 120},
  };
  for (const auto& c : cases) {
    ControlSlot slot = c.slot;
    slot.DeadZone = c.zone;
    for (int pos = 32768 - c.zone; pos <= 32768 + c.zone; ++pos)
      ASSERT_EQ(AxisValue(static_cast<std::uint16_t>(pos), slot, Axis::Horizontal), c.center)
          << pos;
    // Outside it the curve goes on from the centre value, without a jump, to both ends.
    const std::int32_t below = AxisValue(32767 - c.zone, slot, Axis::Horizontal);
    const std::int32_t above = AxisValue(32769 + c.zone, slot, Axis::Horizontal);
    EXPECT_LE(std::abs(below - c.center), 10);
    EXPECT_LE(std::abs(above - c.center), 10);
    EXPECT_LE((below - c.center) * (above - c.center), 0);  // the centre lies between
    EXPECT_EQ(AxisValue(0, slot, Axis::Horizontal), c.low);
    EXPECT_EQ(AxisValue(65535, slot, Axis::Horizontal), c.high);
  }
}

TEST(DeadZone, KeepsTheFineCurveWholeAndMonotonic) {
  for (int zone : {1, 600, 32766, 32767, 32768, 65535}) {
    ControlSlot slot = Fine(0, 127, false);
    slot.DeadZone = static_cast<std::uint16_t>(zone);
    const auto curve = Curve(slot);
    std::set<std::int32_t> values(curve.begin(), curve.end());
    for (std::size_t i = 1; i < curve.size(); ++i) ASSERT_GE(curve[i], curve[i - 1]) << zone;
    if (zone < 32000) {
      EXPECT_EQ(values.size(), 128u) << zone;
    } else if (zone >= 32768) {
      EXPECT_EQ(values, std::set<std::int32_t>{64}) << zone;
    }
  }
}

using FineStepsJoyMove = test::OpenOutputTest;

TEST_F(FineStepsJoyMove, PitchBendRestsOnItsCentreAndCountsFromIt) {
  records.xSlot = Fine(0, 16383, true);
  records.xSlot.DeadZone = 400;
  records.ySlot = FineSlot("SLIDER Mod 176 1 L B 0 T 127");
  JoyMove(records, services, out, 32600u | 65535u << 16, view);
  JoyMove(records, services, out, 65535u | 0u << 16, view);
  // 8192 is LSB 0, MSB 64; 16383 is 127, 127.
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x4000E0, 0x7F01B0, 0x7F7FE0, 0x0001B0}));
  EXPECT_EQ(view.events,
            (std::vector<std::string>{"Test=0", "Test1=63", "Test=8191", "Test1=-64"}));
}

}  // namespace
}  // namespace korvane
