// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionCheck.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Pins the exact warning texts for definition values and for the entries of a section. Single
// values run through a table of Case rows and one helper that compares the complete list of
// warnings, so the wording, the number and the order all count. A value with nothing to report
// expects an empty list, which guards against false alarms. The last two tests stand apart because
// they need a value built to a set length and a list of keyed entries.
struct Case {
  // The text after the key's equals sign, comment included, as the reader would receive it.
  std::string value;
  // The texts in the order they must come out; an empty list means the definition passes without
  // remark.
  std::vector<std::string> warnings;
};

// Comparing whole vectors makes an extra, missing or reordered warning fail the row. EXPECT rather
// than ASSERT lets the later rows run after a failure, and the streamed value tells which row it
// was.
void ExpectWarnings(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(DefinitionWarnings(c.value), c.warnings) << c.value;
}

// These rows cover what the parsing drops or reads differently: characters that end the
// definition, keywords in the wrong case, tabs that join words, numbers out of range and bounds
// without a number.
TEST(DefinitionWarnings, NamesWhatTheReaderDoesSilently) {
  // One slip can bring several warnings, because the later checks work on what was really read. In
  // "SLIDER Volume 176 7 L,B 0 T 127" the comma is the 22nd character, counted from 1; the bounds
  // after it are lost, both stay 0, and so T equals B is reported too. In "BUTTON N 432 -1 +5 -0"
  // the bytes keep their low eight bits: 432 - 256 is 176 and -1 becomes 255. Status 176 takes two
  // data bytes, so the fourth byte, 0, stands where the next status byte belongs.
  ExpectWarnings({
      {"SLIDER Modulation 176 1 L B 0 T 127 ; wheel", {}},
      {"SLIDER Volume 176 7 L,B 0 T 127",
       {"the character \",\" at column 22 ends the definition: \",B 0 T 127\" is ignored",
        "T equals B (0): the SLIDER's value never moves"}},
      {"SLIDER Hex 176 7 L B 0 T 127 $7F",
       {"the character \"$\" at column 30 ends the definition: \"$7F\" is ignored"}},
      {"slider Foo 1", {"keyword \"slider\" must be upper case: the key is passed over"}},
      {"Button Foo 1", {"keyword \"Button\" must be upper case: the key is passed over"}},
      {"SLIDER\tFoo 1", {"a tab joins SLIDER to the next word: the key is passed over"}},
      {"SLIDERS Foo 1", {}},
      {"SLIDER N 176\t7 L T 127",
       {"a tab joins \"176\t7\" into one item",
        "\"176\t7\" is not a plain decimal number: it reads as 176",
        "the message of status byte 176 lacks 1 data byte: 0 is sent in its place"}},
      {"SLIDER N 176 1 0 176 2 0 176 3 0 176 4 L T 127",
       {"more than 11 byte positions: \"L\" and everything after it is dropped",
        "the value place at the 1st byte stands where a message's status byte belongs (a "
        "SLIDER without L has it there)"}},
      {"BUTTON N 432 -1 +5 -0",
       {"byte \"432\" is outside 0 to 255: it is sent as 176",
        "byte \"-1\" is outside 0 to 255: it is sent as 255",
        "data byte 255 (the 2nd byte) is above 127: MIDI reads it as a status byte",
        "the 4th byte, 0, stands where a message's status byte (128 to 239) belongs: it is no "
        "complete MIDI message"}},
      {"SLIDER N 176 12x L T 127", {"\"12x\" is not a plain decimal number: it reads as 12"}},
      {"SLIDER N 176 1 L B 0 T 9999999999",
       {"\"9999999999\" is out of range: it reads as 999999999",
        "the SLIDER sends 0 to 999999998, but a 7-bit value holds 0 to 127: values above it "
        "wrap round to 0"}},
      {"SLIDER N 176 1 L T 2147483648",
       {"\"2147483648\" is out of range: it reads as -2147483648",
        "B 0 is above T -2147483648: the SLIDER's value never moves"}},
      {"SLIDER N 176 1 L B 0 T",
       {"\"T\" has no number after it: the bound is 0",
        "T equals B (0): the SLIDER's value never moves"}},
      {"BUTTON N 144 l 60 h",
       {"\"l\" is a message byte 0: the items B, T, L and H are upper case",
        "\"h\" is a message byte 0: the items B, T, L and H are upper case",
        "the 4th byte, 0, stands where a message's status byte (128 to 239) belongs: it is no "
        "complete MIDI message"}},
      {"SLIDER N 224 Low High Top 16383", {}},
      {"", {}},
      {"; SLIDER commented out", {}},
  });
}

// The cases the reader accepts without a word although the definition cannot do what it
// seems to say.
TEST(DefinitionWarnings, NamesDefinitionsThatSendOtherThanTheySeem) {
  // A button sends T on press and B on release, each cut to eight bits: T 300 goes out as 300 -
  // 256 = 44 and B -1 as 255. A slider is counted as reaching T - 1, hence 0 to 254 for T 255. The
  // channel is ORed into the status byte as a number from 0, so 177 on channel 3 becomes 177 | 2 =
  // 179. The rows with an empty list mark the border of each rule, such as the gates 255 and 254
  // or two complete messages in one definition.
  ExpectWarnings({
      // A data byte above 127.
      {"BUTTON Hold 176 64 L B 0 T 200",
       {"T 200 is not a data byte (0 to 127): the button sends 200, which MIDI reads as a status "
        "byte"}},
      {"BUTTON Hold 176 64 L B -1 T 300",
       {"T 300 is not a data byte (0 to 127): the button sends 44",
        "B -1 is not a data byte (0 to 127): the button sends 255, which MIDI reads as a status "
        "byte"}},
      {"BUTTON Note 144 60 200",
       {"data byte 200 (the 3rd byte) is above 127: MIDI reads it as "
        "a status byte"}},
      {"SLIDER Wide 176 7 L B 0 T 255",
       {"the SLIDER sends 0 to 254, but a 7-bit value holds 0 to 127: values above it wrap round "
        "to 0"}},
      {"SLIDER Wide 224 L H B 0 T 32767",
       {"the SLIDER sends 0 to 32766, but a 14-bit value holds 0 to 16383: values above it wrap "
        "round to 0"}},
      // B above T, T equal to B.
      {"SLIDER Down 176 7 L B 127 T 0", {"B 127 is above T 0: the SLIDER's value never moves"}},
      {"SLIDER Flat 176 7 L B 5 T 5", {"T equals B (5): the SLIDER's value never moves"}},
      {"SLIDER Step 176 7 L B 5 T 6", {"T 6 is only 1 above B 5: the SLIDER's value never moves"}},
      {"SLIDER Huge 176 7 L B -2147483648 T 2147483647",
       {"T - B, 4294967295, is beyond 32 bits: the SLIDER's value never moves"}},
      {"BUTTON Same 176 64 L B 64 T 64",
       {"T equals B (64): press and release send the same "
        "value"}},
      {"BUTTON Upside 176 64 L B 127 T 0",
       {"B 127 is above T 0: the button sends 0 on press and 127 on release"}},
      // Buttons without a value place and gates take no bounds.
      {"BUTTON Stop 252",
       {"status byte 252 is a system message: the channel is ORed into it all "
        "the same"}},
      {"BUTTON XGate 255", {}},
      {"BUTTON YGate 254 1 2 3", {}},
      {"BUTTON Prog 192 5", {}},
      // An empty name.
      {"SLIDER",
       {"the name is empty: the lists show an empty entry",
        "there are no message bytes: it sends nothing"}},
      {"BUTTON ,176 64 L",
       {"the name is empty: the lists show an empty entry",
        "the character \",\" at column 8 ends the definition: \",176 64 L\" "
        "is ignored",
        "there are no message bytes: it sends nothing"}},
      // A status byte that already carries a channel.
      {"SLIDER Mod 177 1 L B 0 T 127",
       {"status byte 177 already carries channel 2: the window's channel is ORed into it (on "
        "channel 3 it is sent as 179); write 176"}},
      {"BUTTON Prog 193 5",
       {"status byte 193 already carries channel 2: the window's channel is ORed into it (on "
        "channel 3 it is sent as 195); write 192",
        "the message of status byte 193 lacks 1 data byte: 0 is sent in its place"}},
      // Several L or H places.
      {"SLIDER Two 176 1 L 176 2 L B 0 T 127",
       {"2 L places: only the last, the 6th byte, takes the value; the others send 0"}},
      {"SLIDER Two 224 H L H B 0 T 16383",
       {"2 H places: only the last, the 4th byte, takes the value; the others send 0",
        "the value place at the 4th byte stands where a message's status byte belongs"}},
      // Messages that are not complete MIDI messages.
      {"SLIDER Short 176 L B 0 T 127",
       {"the message of status byte 176 lacks 1 data byte: 0 is sent in its place"}},
      {"BUTTON Lone 144",
       {"the message of status byte 144 lacks 2 data bytes: 0 is sent in their "
        "places"}},
      {"SLIDER NoL 176 7 B 0 T 127",
       {"the value place at the 1st byte stands where a message's status byte belongs (a SLIDER "
        "without L has it there)"}},
      {"BUTTON Data 1 2 3",
       {"the 1st byte, 1, stands where a message's status byte (128 to 239) belongs: it is no "
        "complete MIDI message"}},
      {"SLIDER Bank 176 0 0 176 7 L B 0 T 127", {}},
      {"SLIDER Mod14 176 1 H 176 33 L B 0 T 16383", {}},
      {"BUTTON Pressure 208 L B 0 T 127", {}},
  });
}

// The cut is reported even when the lost characters lie in the comment after the semicolon, where
// they could not have changed the definition.
TEST(DefinitionWarnings, TellsWhereALongValueIsCut) {
  // The text up to the semicolon has 24 characters; 52 blanks bring it to 76 and the five digits
  // to 81. The cut after the 79th therefore falls inside the number and leaves "123".
  const std::string value = "SLIDER N 176 7 L T 127 ;" + std::string(52, ' ') + "12345";
  const auto warnings = DefinitionWarnings(value);
  // ASSERT stops the test here, since the next check indexes the first warning. Exactly one is
  // expected: the digits behind the semicolon must bring no warning of their own.
  ASSERT_EQ(warnings.size(), 1u);
  // The quoted end is the last ten characters that are read, here seven blanks and "123", so that
  // the user can find the place in a long line.
  EXPECT_EQ(warnings[0],
            "the value is 81 characters long: only the first 79 are read, up to \"       123\"");
}

// Checks on a section join two sorts of warning in one list: those about the key itself and those
// about the definition under it.
TEST(SectionWarnings, NamesKeysTheReaderNeverAsksForAndKeysGivenTwice) {
  // The entries are in file order, not key order, and the key "1" comes twice on purpose. The
  // definitions under the bad keys are sound, so a warning there can only come from the key.
  const std::vector<SectionEntry> entries = {
      {"1", "SLIDER Mod 176 1 L B 0 T 127"},   {"0", "SLIDER Zero 176 2 L B 0 T 127"},
      {"128", "SLIDER Far 176 3 L B 0 T 127"}, {"01", "SLIDER Lead 176 4 L B 0 T 127"},
      {"Pitch", "SLIDER P 224 L H T 16383"},   {"+5", "BUTTON Plus 176 64 L T 127"},
      {"1", "BUTTON Again 176 64 L T 127"},    {"127", "BUTTON Last 176 64 L T 200"},
  };
  // Shared by five keys that fail for different reasons: 0 and 128 lie just outside the range, 01
  // has a leading zero, +5 has a sign and Pitch is no number. The keys are compared as text, so 01
  // is not taken for 1.
  const std::string never =
      "the key is never read: definitions take the keys 1 to 127, written without sign or "
      "leading zeros";
  // The warnings keep the order of the entries. The first "1" is absent because it is the line
  // that counts; its repetition is reported. Key 127 is the last valid one, and its definition is
  // still checked, which brings the warning about T 200.
  const std::vector<KeyWarning> expected = {
      {"0", never},
      {"128", never},
      {"01", never},
      {"Pitch", never},
      {"+5", never},
      {"1", "the key is given twice: only its first line is read, this one is lost"},
      {"127",
       "T 200 is not a data byte (0 to 127): the button sends 200, which MIDI reads as a status "
       "byte"},
  };
  const auto warnings = SectionWarnings(entries);
  // The loop below indexes both lists by the same number, so a different length must end the test
  // first.
  ASSERT_EQ(warnings.size(), expected.size());
  // Key and message are compared separately, with the index streamed, so a failure shows which of
  // the two differs and at which entry.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(warnings[i].key, expected[i].key) << i;
    EXPECT_EQ(warnings[i].message, expected[i].message) << i;
  }
}

}  // namespace
}  // namespace korvane
