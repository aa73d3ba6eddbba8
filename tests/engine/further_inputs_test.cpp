// SPDX-License-Identifier: GPL-3.0-or-later
// Axes, buttons and hat directions beyond the main window's two axes and two buttons.
#include <gtest/gtest.h>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"

namespace korvane {
namespace {

using test::Definition;

class FurtherInputsTest : public test::OpenOutputTest {
 protected:
  void SetUp() override {
    test::OpenOutputTest::SetUp();
    if (HasFatalFailure()) return;
    records.SliderTemplates[0] = Definition("SLIDER Mod 176 1 L B 0 T 127");
    records.SliderTemplates[1] = Definition("SLIDER PB 224 L H B 0 T 16383");
    records.ButtonTemplates[0] = Definition("BUTTON Note 144 60 L B 0 T 100");
    records.ButtonTemplates[1] = Definition("BUTTON XGate 255");
    records.ButtonTemplates[2] = Definition("BUTTON YGate 254");
  }
  // Chooses definition `index` for a further input on `channel` (1 to 16), as Start does.
  FurtherInput& choose(InputKind kind, unsigned number, int index, int channel) {
    FurtherInput& input = *records.further(kind, number);
    input.Definition = static_cast<std::int16_t>(index);
    input.Slot.Channel = static_cast<std::uint8_t>(channel - 1);
    CopyTemplates(records, {-1, -1, -1, -1});
    return input;
  }
  void axis(unsigned number, std::uint16_t position, MidiOutHandle handle) {
    JoyAxisMove(records, services, handle, number, position, view);
  }
  void axis(unsigned number, std::uint16_t position) { axis(number, position, out); }
  void button(InputKind kind, unsigned number, ButtonEvent event) {
    JoyInputButton(records, services, out, kind, number, event, view);
  }
};

TEST_F(FurtherInputsTest, EachAxisSendsItsDefinitionOnItsChannelWithItsOwnMemory) {
  choose(InputKind::Axis, 2, 0, 3);
  FurtherInput& trigger = choose(InputKind::Axis, 5, 1, 16);
  trigger.Slot.FineSteps = true;
  axis(2, 65535);
  axis(5, 65535);
  axis(2, 65000);  // the same band: a repeat of axis 2's value
  axis(5, 32768);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x7801B2, 0x7F7FEF, 0x4000EF}));
  EXPECT_EQ(view.events, (std::vector<std::string>{"Axis2=57", "Axis5=8191", "Axis5=0"}));
  EXPECT_EQ(trigger.LastValue, 8192);
}

TEST_F(FurtherInputsTest, AxesKeepTheirRulesAndTheirBounds) {
  FurtherInput& a = choose(InputKind::Axis, 7, 0, 1);
  a.Slot.Stop = true;
  axis(7, 65535);
  a.Slot.Stop = false;
  axis(7, 0, 0);                                                    // no output
  for (unsigned number : {0u, 1u, 8u, 1000u}) axis(number, 65535);  // not further axes
  EXPECT_TRUE(services.sent.empty());
  EXPECT_TRUE(view.events.empty());
  axis(7, 0);
  a.Slot.Reverse = true;
  axis(7, 0);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x7801B0}));  // 0 repeats the memory
  EXPECT_EQ(view.events, (std::vector<std::string>{"Axis7=57"}));
}

TEST_F(FurtherInputsTest, ButtonsAndHatDirectionsPressAndRelease) {
  choose(InputKind::Button, 14, 0, 2);
  choose(InputKind::HatDirection, 4 * 1 + static_cast<int>(HatDirection::Left), 0, 10);
  button(InputKind::Button, 14, ButtonEvent::Press);
  button(InputKind::HatDirection, 7, ButtonEvent::Press);
  button(InputKind::HatDirection, 7, ButtonEvent::Release);
  button(InputKind::Button, 14, ButtonEvent::Release);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x643C91, 0x643C99, 0x003C99, 0x003C91}));
  EXPECT_EQ(view.events,
            (std::vector<std::string>{"Button14=On", "Hat7=On", "Hat7=Off", "Button14=Off"}));
}

TEST_F(FurtherInputsTest, AnyButtonOrHatDirectionGatesAnAxis) {
  const struct {
    InputKind kind;
    unsigned number;
    int definition;
    Axis axis;
  } cases[] = {
      {InputKind::Button, 6, 1, Axis::Horizontal},
      {InputKind::Button, 31, 2, Axis::Vertical},
      {InputKind::HatDirection, 0, 1, Axis::Horizontal},
  };
  for (const auto& c : cases) {
    choose(c.kind, c.number, c.definition, 1);
    records.axisSlot(c.axis).Stop = true;
    view.events.clear();
    button(c.kind, c.number, ButtonEvent::Press);
    EXPECT_FALSE(records.axisSlot(c.axis).Stop);
    button(c.kind, c.number, ButtonEvent::Release);
    EXPECT_TRUE(records.axisSlot(c.axis).Stop);
    const std::string pause = c.axis == Axis::Horizontal ? "xPause" : "yPause";
    const std::string label =
        (c.kind == InputKind::Button ? "Button" : "Hat") + std::to_string(c.number);
    EXPECT_EQ(view.events, (std::vector<std::string>{pause + "=up", label + "=On", pause + "=down",
                                                     label + "=Off"}));
  }
  EXPECT_EQ(services.offers, 0);
}

TEST_F(FurtherInputsTest, NothingIsChosenAtFirstSoNothingIsSent) {
  CopyTemplates(records, {-1, -1, -1, -1});
  for (unsigned b = 2; b < kButtonCount; ++b) button(InputKind::Button, b, ButtonEvent::Press);
  for (unsigned h = 0; h < kHatDirectionCount; ++h)
    button(InputKind::HatDirection, h, ButtonEvent::Press);
  for (unsigned a = 2; a < kAxisCount; ++a) axis(a, 65535);
  EXPECT_EQ(services.offers, 0);
  // Numbers the window's own inputs have, axes given as buttons, and numbers past the last
  // are not further inputs.
  view.events.clear();
  for (unsigned b : {0u, 1u, 32u}) button(InputKind::Button, b, ButtonEvent::Press);
  button(InputKind::HatDirection, kHatDirectionCount, ButtonEvent::Press);
  button(InputKind::Axis, 3, ButtonEvent::Press);
  EXPECT_TRUE(view.events.empty());
}

TEST_F(FurtherInputsTest, StartCopiesTheChosenDefinitionsAndPausesByEachAxisOwnButton) {
  FurtherInput& held = choose(InputKind::Axis, 3, 1, 1);
  FurtherInput& free = choose(InputKind::Axis, 4, 0, 1);
  held.PauseDown = true;
  ApplyFurtherStopRule(records, true);
  EXPECT_TRUE(held.Slot.Stop);
  EXPECT_FALSE(free.Slot.Stop);
  ApplyFurtherStopRule(records, false);
  EXPECT_TRUE(free.Slot.Stop);
  // A new choice takes effect at the next copy; -1 leaves the slot empty.
  free.Definition = -1;
  held.Definition = 0;
  held.Slot.Template.Bytes[2] = 99;  // a value written since the last copy
  CopyTemplates(records, {-1, -1, -1, -1});
  EXPECT_EQ(free.Slot.Template.ByteCount, 0);
  EXPECT_EQ(held.Slot.Template.Bytes[0], 176);
  EXPECT_EQ(held.Slot.Template.Bytes[2], 0);
}

}  // namespace
}  // namespace korvane
