// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"

namespace korvane {
namespace {

// Modulation, 7 bits: half its span is 63.
constexpr std::string_view kModulation = "SLIDER Mod 176 1 L B 0 T 127";
// A place for the high bits, with a 7-bit range all the same.
constexpr std::string_view kNarrow14 = "SLIDER Narrow 176 H L B 0 T 127";
constexpr std::string_view kPitchBend = "SLIDER PB 224 L H B 0 T 16383";  // half span 8191

// A slot playing `line` with the range and centre bars where they are given.
ControlSlot AxisSlot(std::string_view line, int sensitivity = 10, int center = 5,
                     bool reverse = false) {
  ControlSlot slot = test::Slot(line);
  slot.Sensitivity = static_cast<std::uint8_t>(sensitivity);
  slot.Center = static_cast<std::uint8_t>(center);
  slot.Reverse = reverse;
  return slot;
}

struct Band {
  int first, last, value;
};

// Every position from 0 to 65535, grouped into runs of equal value.
std::vector<Band> Bands(const ControlSlot& slot, Axis axis = Axis::Horizontal) {
  std::vector<Band> bands;
  for (int pos = 0; pos <= 65535; ++pos) {
    const int v = AxisValue(static_cast<std::uint16_t>(pos), slot, axis);
    if (bands.empty() || bands.back().value != v) {
      bands.push_back({pos, pos, v});
    } else {
      bands.back().last = pos;
    }
  }
  return bands;
}

TEST(AxisValue, SevenBitDefaultsGiveThirteenBands) {
  const std::vector<std::tuple<int, int, int>> expected = {
      {0, 2047, 0},        {2048, 7167, 10},   {7168, 12287, 20},   {12288, 17407, 30},
      {17408, 22527, 40},  {22528, 27647, 50}, {27648, 37375, 60},  {37376, 42495, 70},
      {42496, 47615, 80},  {47616, 52735, 90}, {52736, 57855, 100}, {57856, 62975, 110},
      {62976, 65535, 120},
  };
  const auto bands = Bands(AxisSlot(kModulation));
  ASSERT_EQ(bands.size(), expected.size());
  for (std::size_t i = 0; i < bands.size(); ++i) {
    EXPECT_EQ(std::make_tuple(bands[i].first, bands[i].last, bands[i].value), expected[i])
        << "band " << i;
  }
}

TEST(AxisValue, ReverseMirrorsThePosition) {
  const ControlSlot forward = AxisSlot(kModulation);
  const ControlSlot reversed = AxisSlot(kModulation, 10, 5, true);
  for (int pos = 0; pos <= 65535; pos += 97) {
    EXPECT_EQ(AxisValue(static_cast<std::uint16_t>(pos), reversed, Axis::Horizontal),
              AxisValue(static_cast<std::uint16_t>(65535 - pos), forward, Axis::Horizontal));
  }
  EXPECT_EQ(AxisValue(0, reversed, Axis::Vertical), 120);
  EXPECT_EQ(AxisValue(65535, reversed, Axis::Vertical), 0);
}

TEST(AxisValue, RangeAndCentreShapeTheCurve) {
  const int ps[] = {0, 4, 13, 33, 53, 54, 63, 72, 73, 93, 113, 123, 127};
  const struct {
    int sensitivity, center;
    int values[13];
  } rows[] = {
      {10, 5, {0, 10, 10, 30, 50, 60, 60, 60, 70, 90, 110, 120, 120}},
      {5, 5, {30, 35, 35, 45, 55, 60, 60, 60, 65, 75, 85, 90, 90}},
      {0, 5, {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60}},
      {10, 0, {0, 0, 0, 0, 0, 0, 0, 5, 20, 60, 100, 120, 120}},
      {10, 3, {0, 0, 0, 0, 22, 34, 36, 38, 50, 78, 106, 120, 120}},
      {10, 7, {0, 12, 14, 42, 70, 82, 84, 86, 98, 126, 126, 126, 126}},
      {10, 10, {0, 15, 20, 60, 100, 115, 120, 125, 126, 126, 126, 126, 126}},
      {0, 0, {0, 0, 0, 0, 0, 0, 0, 5, 10, 30, 50, 60, 60}},
  };
  for (const auto& row : rows) {
    const ControlSlot slot = AxisSlot(kModulation, row.sensitivity, row.center);
    for (int i = 0; i < 13; ++i) {
      for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        EXPECT_EQ(AxisValue(static_cast<std::uint16_t>(ps[i] << 9), slot, axis), row.values[i])
            << "range " << row.sensitivity << " centre " << row.center << " p " << ps[i];
      }
    }
  }
}

TEST(AxisValue, EdgeCasesOfTheTemplate) {
  // A high place with a 7-bit range: the value tops out at 126 from position 532 on.
  const ControlSlot narrow14 = AxisSlot(kNarrow14);
  EXPECT_LT(AxisValue(531, narrow14, Axis::Horizontal), 126);
  for (int pos : {532, 1000, 40000, 65535}) {
    EXPECT_EQ(AxisValue(static_cast<std::uint16_t>(pos), narrow14, Axis::Horizontal), 126);
  }
  // A 14-bit range without a high place: p reaches only 127.
  std::set<int> values;
  for (const auto& band : Bands(AxisSlot("SLIDER Mod 176 1 L B 0 T 16383")))
    values.insert(band.value);
  EXPECT_EQ(*values.begin(), 0);
  EXPECT_EQ(*values.rbegin(), 130);
  // Range 0 at the centre: one value everywhere.
  EXPECT_EQ(Bands(AxisSlot(kPitchBend, 0, 5)).size(), 1u);
  EXPECT_EQ(AxisValue(12345, AxisSlot(kPitchBend, 0, 5), Axis::Horizontal), 1638 * 5);
}

TEST(AxisValue, NegativeHalfSpanClampsDifferentlyPerAxis) {
  const ControlSlot slot = AxisSlot("SLIDER Down 176 1 L B 5 T 0");  // half its span is -2
  ASSERT_EQ(slot.Template.HalfSpan, -2);
  for (int pos : {0, 30000, 65535}) {
    EXPECT_EQ(AxisValue(static_cast<std::uint16_t>(pos), slot, Axis::Horizontal), -4);
  }
  // Vertical: 0 where the formula is negative, 2 x HalfSpan elsewhere.
  EXPECT_EQ(AxisValue(0, slot, Axis::Vertical), -4);  // formula gives 0 (d = 2): not negative
  EXPECT_EQ(AxisValue(65535, slot, Axis::Vertical), -4);
  // Range 0, centre 10, HalfSpan -100: the formula gives -100 at position 0.
  const ControlSlot negative = AxisSlot("SLIDER Down 176 1 L B 200 T 0", 0, 10);
  ASSERT_EQ(negative.Template.HalfSpan, -100);
  EXPECT_EQ(AxisValue(0, negative, Axis::Vertical), 0);
  EXPECT_EQ(AxisValue(0, negative, Axis::Horizontal), -200);
}

TEST(AxisValue, HugeHalfSpanStaysDefined) {
  // Far past MIDI's range the formula wraps in 32 bits (the sanitizer run checks it is
  // defined), yet the limits still hold: 0 to the wrapped full span. When that span wrapped
  // below zero, the horizontal axis gives the span, the vertical one (whose second limit is
  // only tried when the first did not apply) 0 or the span. No definition line reaches most
  // of these halves (the reader's span is one 32-bit difference), so they are set on a
  // slot read from one.
  const auto huge = [](std::int32_t halfSpan, std::string_view line, int sensitivity, int center) {
    ControlSlot slot = AxisSlot(line, sensitivity, center);
    slot.Template.HalfSpan = halfSpan;
    return slot;
  };
  for (std::int32_t halfSpan : {INT32_MAX, INT32_MIN, INT32_MAX / 2 + 1, -1}) {
    const auto full = static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(halfSpan));
    for (int center : {0, 5, 10, 255}) {
      for (int pos : {0, 32768, 65535}) {
        for (const auto& [slot, axis] :
             {std::pair{huge(halfSpan, pos & 1 ? kNarrow14 : kModulation, 255, center),
                        Axis::Vertical},
              std::pair{huge(halfSpan, kNarrow14, 10, center), Axis::Horizontal}}) {
          const std::int32_t v = AxisValue(static_cast<std::uint16_t>(pos), slot, axis);
          if (full < 0) {
            EXPECT_TRUE(v == full || (axis == Axis::Vertical && v == 0))
                << halfSpan << " " << center << " " << pos << " " << v;
          } else {
            EXPECT_GE(v, 0) << halfSpan << " " << center << " " << pos;
            EXPECT_LE(v, full) << halfSpan << " " << center << " " << pos;
          }
        }
      }
    }
  }
}

class JoyMoveTest : public test::OpenOutputTest {
 protected:
  void SetUp() override {
    test::OpenOutputTest::SetUp();
    if (HasFatalFailure()) return;
    records.xSlot = AxisSlot(kModulation);
    records.ySlot = AxisSlot(kPitchBend);
    records.ySlot.Channel = 3;
  }
  void move(std::uint16_t x, std::uint16_t y, MidiOutHandle handle) {
    JoyMove(records, services, handle, static_cast<std::uint32_t>(y) << 16 | x, view);
  }
  void move(std::uint16_t x, std::uint16_t y) { move(x, y, out); }
};

TEST_F(JoyMoveTest, SendsBothAxesHorizontalFirst) {
  move(32768, 49152);
  // x: 60 at the middle, label -3; y: 12280 = 95 * 128 + 120, label 4089.
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x3C01B0, 0x5F78E3}));
  EXPECT_EQ(view.events, (std::vector<std::string>{"Test=-3", "Test1=4089"}));
  EXPECT_EQ(records.xLastValue, 60);
  EXPECT_EQ(records.yLastValue, 12280);
}

TEST_F(JoyMoveTest, FourteenBitValuesSplitIntoTwoPlaces) {
  const struct {
    std::uint16_t position;
    std::string label;
    std::uint8_t low, high;
  } cases[] = {
      {32, "-8181", 10, 0}, {32724, "-11", 116, 63},  {32728, "-1", 126, 63},
      {32804, "9", 8, 64},  {49152, "4089", 120, 95}, {65535, "8189", 124, 127},
      {0, "-8191", 0, 0},
  };
  records.xSlot.Stop = true;
  records.yLastValue = -1;
  for (const auto& c : cases) {
    move(0, c.position);
    EXPECT_EQ(view.test1, c.label);
    EXPECT_EQ(services.sent.back(), 0xE3u | c.low << 8 | c.high << 16) << c.position;
  }
}

TEST_F(JoyMoveTest, NoOutputMeansNothingAtAll) {
  move(65535, 65535, 0);
  EXPECT_EQ(services.offers, 0);
  EXPECT_TRUE(view.events.empty());
  EXPECT_EQ(records.xLastValue, 0);
  EXPECT_EQ(records.yLastValue, 0);
}

TEST_F(JoyMoveTest, StoppedAxesAreSkipped) {
  for (auto [xStop, yStop] : {std::pair{true, false}, {false, true}, {true, true}}) {
    services.sent.clear();
    view.events.clear();
    records.xLastValue = records.yLastValue = -1;
    records.xSlot.Stop = xStop;
    records.ySlot.Stop = yStop;
    move(65535, 65535);
    EXPECT_EQ(services.sent.size(), static_cast<std::size_t>(!xStop + !yStop));
    EXPECT_EQ(records.xLastValue, xStop ? -1 : 120);
    EXPECT_EQ(records.yLastValue, yStop ? -1 : 16380);
  }
}

TEST_F(JoyMoveTest, RepeatsAreDropped) {
  move(32768, 32768);
  move(30000, 32800);  // same bands on both axes
  EXPECT_EQ(services.sent.size(), 2u);
  EXPECT_EQ(view.events.size(), 2u);
  // The axis memory starts at 0, so a first value of 0 is neither sent nor shown.
  Records fresh;
  fresh.xSlot = AxisSlot(kModulation);
  fresh.ySlot.Stop = true;
  JoyMove(fresh, services, out, 0, view);
  EXPECT_EQ(services.sent.size(), 2u);
}

TEST_F(JoyMoveTest, WithoutALowPlaceTheValueReplacesTheFirstByte) {
  records.xSlot.Template = test::Definition("SLIDER NoLow 176 1 0 B 0 T 127");
  records.ySlot.Stop = true;
  move(65535, 0);
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{0x000178});  // status 120, data 1 and 0
  EXPECT_EQ(records.xSlot.Template.Bytes[0], 120);
}

TEST_F(JoyMoveTest, NegativeValuesWriteTheirLowBits) {
  records.xSlot.Template = test::Definition("SLIDER Down14 176 H L B 5 T 0");  // half span -2
  records.ySlot.Stop = true;
  move(0, 0);
  // -4 is ...11111100: bits 0-6 are 0x7C, bits 7-13 are 0x7F.
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{0x7C7FB0});
  EXPECT_EQ(view.test, "-2");
}

}  // namespace
}  // namespace korvane
