// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Definition.h"
#include "OpenOutput.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"

namespace korvane {
namespace {

using test::Slot;

class ButtonTest : public test::OpenOutputTest {
 protected:
  void event(std::uint32_t wParam, ButtonEvent e, MidiOutHandle handle) {
    JoyButton(records, services, handle, wParam, e, view);
  }
  void event(std::uint32_t wParam, ButtonEvent e) { event(wParam, e, out); }
};

TEST_F(ButtonTest, MessageButtonsSendTopOnPressAndBottomOnRelease) {
  const struct {
    const char* line;
    std::uint32_t pressed, released;
  } cases[] = {
      {"BUTTON Note 144 60 L B 0 T 127", 0x7F3C90, 0x003C90},
      {"BUTTON Note 144 60 L B 0 T 200", 0xC83C90, 0x003C90},  // whole byte, not masked to 7 bits
      {"BUTTON Note 144 60 L B -1 T 300", 0x2C3C90, 0xFF3C90},
  };
  for (const auto& c : cases) {
    records.b1Slot = Slot(c.line);
    services.sent.clear();
    event(JOY_BUTTON1CHG | JOY_BUTTON1, ButtonEvent::Press);
    EXPECT_EQ(view.test, "On");
    event(JOY_BUTTON1CHG, ButtonEvent::Release);
    EXPECT_EQ(view.test, "Off");
    EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{c.pressed, c.released})) << c.line;
  }
}

TEST_F(ButtonTest, WithoutALowPlaceTheBytesGoOutUnchanged) {
  records.b2Slot = Slot("BUTTON Program 192 5 B 0 T 127", 9);
  event(JOY_BUTTON2CHG, ButtonEvent::Press);
  event(JOY_BUTTON2CHG, ButtonEvent::Release);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x05C9, 0x05C9}));
  EXPECT_EQ(view.events, (std::vector<std::string>{"Test1=On", "Test1=Off"}));
}

TEST_F(ButtonTest, GatesRunTheirAxisWhileHeldAndSendNothing) {
  const struct {
    const char* line;
    std::uint32_t changed;
    Axis axis;
    std::vector<std::string> events;
  } cases[] = {
      {"BUTTON XGate 255 B 0 T 127",
       JOY_BUTTON1CHG,
       Axis::Horizontal,
       {"xPause=up", "Test=On", "xPause=down", "Test=Off"}},
      {"BUTTON YGate 254 B 0 T 127",
       JOY_BUTTON2CHG,
       Axis::Vertical,
       {"yPause=up", "Test1=On", "yPause=down", "Test1=Off"}},
      {"BUTTON XGate 255 B 0 T 127",
       JOY_BUTTON2CHG,
       Axis::Horizontal,
       {"xPause=up", "Test1=On", "xPause=down", "Test1=Off"}},
  };
  for (const auto& c : cases) {
    records = Records{};
    records.b1Slot = records.b2Slot = Slot(c.line);
    records.axisSlot(c.axis).Stop = true;
    view.events.clear();
    event(c.changed, ButtonEvent::Press);
    EXPECT_FALSE(records.axisSlot(c.axis).Stop);
    event(c.changed, ButtonEvent::Release);
    EXPECT_TRUE(records.axisSlot(c.axis).Stop);
    EXPECT_EQ(view.events, c.events);
  }
  EXPECT_EQ(services.offers, 0);
}

// A definition or channel chosen while the button is held: the release undoes what the
// press did (no note left sounding, no gate left open) and the next press plays the new.
TEST_F(ButtonTest, AReleaseUndoesItsPressWhateverChangedMeanwhile) {
  const ControlSlot note60 = Slot("BUTTON Note 144 60 L B 0 T 100");
  const ControlSlot note62 = Slot("BUTTON Note 144 62 L B 0 T 90");
  const ControlSlot gate = Slot("BUTTON XGate 255");
  ASSERT_EQ(gate.Template.Bytes[0], kHorizontalGate);
  const ControlSlot note60Channel3 = Slot("BUTTON Note 144 60 L B 0 T 100", 2);
  const struct {
    const char* what;
    ControlSlot before, after;
    std::vector<std::uint32_t> sent;  // press, release, press again
  } cases[] = {
      {"another note", note60, note62, {0x643C90, 0x003C90, 0x5A3E90}},
      {"another channel", note60, note60Channel3, {0x643C90, 0x003C90, 0x643C92}},
      {"a gate instead of a note", note60, gate, {0x643C90, 0x003C90}},
      {"a note instead of a gate", gate, note62, {0x5A3E90}},
  };
  for (const auto& c : cases) {
    records = Records{};
    records.xSlot.Stop = true;
    records.b1Slot = c.before;
    services.sent.clear();
    event(JOY_BUTTON1CHG, ButtonEvent::Press);
    // What the list, channel buttons or a reload do: the template and channel replaced.
    records.b1Slot.Template = c.after.Template;
    records.b1Slot.Channel = c.after.Channel;
    event(JOY_BUTTON1CHG, ButtonEvent::Release);
    EXPECT_TRUE(records.xSlot.Stop) << c.what;  // stopped before; a gate the press opened shut
    event(JOY_BUTTON1CHG, ButtonEvent::Press);
    EXPECT_EQ(services.sent, c.sent) << c.what;
  }
}

TEST_F(ButtonTest, BothChangeBitsHandleButtonOneCompletelyFirst) {
  records.b1Slot = Slot("BUTTON Note 144 60 L B 0 T 100");
  records.b2Slot = Slot("BUTTON YGate 254");
  records.ySlot.Stop = true;
  event(JOY_BUTTON1CHG | JOY_BUTTON2CHG | JOY_BUTTON1 | JOY_BUTTON2, ButtonEvent::Press);
  EXPECT_EQ(view.events, (std::vector<std::string>{"Test=On", "yPause=up", "Test1=On"}));
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{0x643C90});
  EXPECT_FALSE(records.ySlot.Stop);
}

TEST_F(ButtonTest, NothingHappensWithoutAnOutputOrAChangeBit) {
  records.b1Slot = Slot("BUTTON XGate 255");
  records.xSlot.Stop = true;
  event(JOY_BUTTON1CHG | JOY_BUTTON2CHG, ButtonEvent::Press, 0);
  event(JOY_BUTTON1 | JOY_BUTTON2 | 0x0C00, ButtonEvent::Press);  // buttons 3 and 4 are not ours
  EXPECT_TRUE(records.xSlot.Stop);
  EXPECT_TRUE(view.events.empty());
  EXPECT_EQ(services.offers, 0);
}

TEST_F(ButtonTest, AnEmptyTemplateSendsNothingButShowsTheState) {
  event(JOY_BUTTON1CHG, ButtonEvent::Press);
  EXPECT_EQ(services.offers, 0);
  EXPECT_EQ(view.test, "On");
}

// Whatever ends the playing releases each held input as its own release would: note off on
// the channel of the press, a gate closed; inputs not held send nothing.
TEST_F(ButtonTest, ReleaseHeldEndsEachHeldInputAsItsReleaseWould) {
  records.b1Slot = Slot("BUTTON Note 144 60 L B 0 T 100", 0);
  records.b2Slot = Slot("BUTTON YGate 254");
  ASSERT_EQ(records.b2Slot.Template.Bytes[0], kVerticalGate);
  FurtherInput& button5 = *records.further(InputKind::Button, 4);
  button5.Slot = Slot("BUTTON Note 144 64 L B 0 T 90", 2);
  FurtherInput& hatUp = *records.further(InputKind::HatDirection, 0);
  hatUp.Slot = Slot("BUTTON Sustain 176 64 L B 0 T 127", 1);
  FurtherInput& button6 = *records.further(InputKind::Button, 5);  // not held
  button6.Slot = Slot("BUTTON Note 144 67 L B 0 T 90");

  event(JOY_BUTTON1CHG | JOY_BUTTON2CHG, ButtonEvent::Press);
  JoyInputButton(records, services, out, InputKind::Button, 4, ButtonEvent::Press, view);
  JoyInputButton(records, services, out, InputKind::HatDirection, 0, ButtonEvent::Press, view);
  records.b1Slot.Channel = 5;  // changed while held: the note off goes where the note went
  services.sent.clear();
  view.events.clear();

  EXPECT_EQ(ReleaseHeld(records, services, out, view), 4);
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x003C90, 0x004092, 0x0040B1}));
  EXPECT_TRUE(records.ySlot.Stop) << "the gate closed: its axis is paused again";
  EXPECT_EQ(view.events, (std::vector<std::string>{"Test=Off", "yPause=down", "Test1=Off",
                                                   "Button4=Off", "Hat0=Off"}));
  // Released once: a second call, or the physical release arriving later, adds no new press.
  services.sent.clear();
  EXPECT_EQ(ReleaseHeld(records, services, out, view), 0);
  EXPECT_TRUE(services.sent.empty());
}

// Panic: the 16 controller resets first, as they always went; then the held notes' own
// note offs; then All Notes Off and All Sound Off on every channel.
TEST_F(ButtonTest, PanicResetsThenReleasesThenSilencesEveryChannel) {
  records.b1Slot = Slot("BUTTON Note 144 60 L B 0 T 100", 3);
  event(JOY_BUTTON1CHG | JOY_BUTTON1, ButtonEvent::Press);
  services.sent.clear();
  services.refuseMessages = 2;  // a busy output delays, loses nothing

  EXPECT_EQ(SendPanic(records, services, out, view), 48);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t c = 0; c < 16; ++c) expected.push_back(0x79B0 + c);
  expected.push_back(0x003C93);
  for (std::uint32_t c = 0; c < 16; ++c) {
    expected.push_back(0x7BB0 + c);
    expected.push_back(0x78B0 + c);
  }
  EXPECT_EQ(services.sent, expected);
  EXPECT_FALSE(records.b1Slot.Held);
}

}  // namespace
}  // namespace korvane
