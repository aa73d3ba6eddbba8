// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionForm.h"

#include <gtest/gtest.h>

#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"

namespace korvane {
namespace {

// Holds the form of a definition against three things: the line it writes, the words that describe
// it and the MIDI messages that line really plays. The messages come from reading the line and
// driving the axis or button code with it, so a form is judged by its effect and not only by its
// text. Lines are also read back into forms, and those that fit no message type must survive as
// raw bytes that send the same. The remaining tests cover gates, which message types suit which
// kind, and names.
constexpr auto kSlider = DefinitionKind::Slider;
constexpr auto kButton = DefinitionKind::Button;

// What the definition sends on channel 2: a SLIDER with the stick at both ends (centre 5,
// range 10: 0 and 120 of 127, 16380 of 16383), a BUTTON pressed and released.
std::vector<std::uint32_t> SentOnChannel2(const std::string& line) {
  test::OpenOutput playing;
  // An output that does not open gives an empty list, which no row of the message table expects.
  if (!playing.open()) return {};
  auto& [services, view, records, out] = playing;
  ControllerTemplate t;
  std::string_view name;
  if (ReadDefinition(line, t, name) == DefinitionKind::Slider) {
    records.xSlot = AxisDefaults();
    // The vertical axis is stopped so that the messages recorded come from the horizontal one
    // alone.
    records.ySlot.Stop = true;
    records.xSlot.Template = t;
    // Channels count from 0 here: 1 is ORed into status 176 (0xB0) and gives the 0xB1 seen in the
    // expected messages.
    records.xSlot.Channel = 1;
    // No bound used here reaches -1, so the 0 at the first end counts as a new value and is sent.
    records.xLastValue = -1;
    // The two ends of the stick's travel, low end first; the expected lists depend on this order.
    JoyMove(records, services, out, 0, view);
    JoyMove(records, services, out, 65535, view);
  } else {
    records.b1Slot.Template = t;
    records.b1Slot.Channel = 1;
    // Press comes before release, so the message with T stands before the one with B.
    JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Press, view);
    JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Release, view);
  }
  return services.sent;
}

// One row carries a form through every step: to its line, its description, its messages and back
// again.
TEST(DefinitionForm, EachMessageTypeMakesItsLineItsWordsAndItsMidi) {
  const struct {
    DefinitionForm form;
    std::string line, words;
    // Each message is packed with the status in the lowest byte, then the first and the second
    // data byte: 0x7801B1 is status 0xB1, controller 1, value 0x78 = 120. For 14 bits, 16380 is
    // 127 * 128 + 124, hence 0x7F in the high part and 0x7C in the low one.
    std::vector<std::uint32_t> midi;
  } cases[] = {
      {{kSlider, "Modulation", MessageType::ControlChange, 1, 0, 127, ""},
       "SLIDER Modulation 176 1 L B 0 T 127",
       "CC 1 Modulation, 7-bit",
       {0x0001B1, 0x7801B1}},
      {{kSlider, "Mod14", MessageType::ControlChange14, 1, 0, 16383, ""},
       "SLIDER Mod14 176 1 H 176 33 L B 0 T 16383",
       "CC 1 Modulation, 14-bit",
       {0x0001B1, 0x0021B1, 0x7F01B1, 0x7C21B1}},
      {{kSlider, "Bend", MessageType::PitchBend, 0, 0, 16383, ""},
       "SLIDER Bend 224 L H B 0 T 16383",
       "Pitch bend, 14-bit",
       {0x0000E1, 0x7F7CE1}},
      {{kSlider, "Aftertouch", MessageType::ChannelPressure, 0, 0, 127, ""},
       "SLIDER Aftertouch 208 L B 0 T 127",
       "Channel pressure",
       {0x00D1, 0x78D1}},
      {{kSlider, "Poly", MessageType::PolyPressure, 60, 0, 127, ""},
       "SLIDER Poly 160 60 L B 0 T 127",
       "Poly pressure, note C4 (60)",
       {0x003CA1, 0x783CA1}},
      {{kSlider, "Twenty", MessageType::ControlChange, 20, 0, 127, ""},
       "SLIDER Twenty 176 20 L B 0 T 127",
       "CC 20, 7-bit",
       {0x0014B1, 0x7814B1}},
      {{kButton, "Sustain", MessageType::ControlChange, 64, 0, 127, ""},
       "BUTTON Sustain 176 64 L B 0 T 127",
       "CC 64 Sustain, 127 / 0",
       {0x7F40B1, 0x0040B1}},
      {{kButton, "C4", MessageType::Note, 60, 0, 127, ""},
       "BUTTON C4 144 60 L B 0 T 127",
       "Note C4 (60), velocity 127 / 0",
       {0x7F3C91, 0x003C91}},
      {{kButton, "Prog", MessageType::ProgramChange, 5, 0, 0, ""},
       "BUTTON Prog 192 5",
       "Program 5",
       {0x05C1, 0x05C1}},
      {{kButton, "Press", MessageType::ChannelPressure, 0, 10, 100, ""},
       "BUTTON Press 208 L B 10 T 100",
       "Channel pressure, 100 / 10",
       {0x64D1, 0x0AD1}},
      {{kButton, "Bank", MessageType::Raw, 0, 0, 127, "176 0 0 176 32 L"},
       "BUTTON Bank 176 0 0 176 32 L B 0 T 127",
       "Bytes 176 0 0 176 32 L",
       {0x0000B1, 0x7F20B1, 0x0000B1, 0x0020B1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DefinitionLine(c.form), c.line);
    EXPECT_EQ(Describe(c.form), c.words);
    EXPECT_EQ(SentOnChannel2(DefinitionLine(c.form)), c.midi);
    const auto back = FormOf(c.line);
    // The optional must hold a form before the checks below look into it.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, c.form.type);
    EXPECT_EQ(back->name, c.form.name);
    // Writing the form read back must give the same line, which also covers the number, bounds and
    // raw bytes that are not compared one by one.
    EXPECT_EQ(DefinitionLine(*back), c.line);
  }
}

TEST(DefinitionForm, ADefinitionNoFormFitsReadsAsRawBytesThatSendTheSame) {
  // Each value breaks the pattern of a typed form in its own way: a comma that ends it early, two
  // messages, a gate, a channel inside the status byte, bounds on a program change, two L places
  // or none.
  for (const std::string value :
       {"SLIDER Volume 176,7 L", "SLIDER Bank 176 0 0 176 7 L B 0 T 127 ; two messages",
        "BUTTON XGate 255", "SLIDER Odd 177 1 L B 0 T 127", "BUTTON Prog 192 5 B 1 T 2",
        "SLIDER Two 176 1 L 176 2 L B 0 T 127", "SLIDER NoL 176 7 B 0 T 127"}) {
    SCOPED_TRACE(value);
    const auto form = FormOf(value);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->type, MessageType::Raw);
    // The new line need not match the old text, only its messages.
    EXPECT_EQ(SentOnChannel2(DefinitionLine(*form)), SentOnChannel2(value));
  }
  // The raw text keeps the place letter L but leaves out the bounds, which the form holds
  // separately.
  EXPECT_EQ(FormOf("SLIDER Bank 176 0 0 176 7 L B 0 T 127")->raw, "176 0 0 176 7 L");
  EXPECT_FALSE(FormOf("slider x 1"));
  EXPECT_FALSE(FormOf(""));
}

TEST(DefinitionForm, GatesAreDescribedAsWhatTheyDo) {
  EXPECT_EQ(Describe(*FormOf("BUTTON XGate 255")), "Gate: the horizontal axis plays while held");
  EXPECT_EQ(Describe(*FormOf("BUTTON YGate 254 0")), "Gate: the vertical axis plays while held");
  // Only a button's first byte gates.
  EXPECT_EQ(Describe(*FormOf("SLIDER S 255")), "Bytes 255");
  // The digits 25 and 5 run together would read 255, so this shows that the gate is recognised by
  // the byte's value.
  EXPECT_EQ(Describe(*FormOf("BUTTON B 25 5")), "Bytes 25 5");
}

TEST(DefinitionForm, KindsKeepToTheirMessagesAndNamesStayOneToken) {
  EXPECT_FALSE(FitsKind(MessageType::PitchBend, kButton));
  EXPECT_FALSE(FitsKind(MessageType::ControlChange14, kButton));
  EXPECT_FALSE(FitsKind(MessageType::Note, kSlider));
  EXPECT_FALSE(FitsKind(MessageType::ProgramChange, kSlider));
  EXPECT_TRUE(FitsKind(MessageType::ControlChange, kButton));
  // A button's note line read back as a SLIDER is no note.
  EXPECT_EQ(FormOf("SLIDER N 144 60 L B 0 T 127")->type, MessageType::Raw);
  // Blank, comma, equals sign, semicolon and tab each become one underscore, so the comma and
  // blank in a row give two.
  EXPECT_EQ(NameToken("Mod wheel, fine=1;x\ty"), "Mod_wheel__fine_1_x_y");
  // The name goes in with its blank; unless the line is written with the cleaned name, "wheel"
  // would be read back as a message byte.
  DefinitionForm form{kSlider, "Mod wheel", MessageType::ControlChange, 1, 0, 127, ""};
  EXPECT_EQ(FormOf(DefinitionLine(form))->name, "Mod_wheel");
}

}  // namespace
}  // namespace korvane
