// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI monitor's ring: every message the output took, in order, with the input that
// sent it, whatever the definition plays; Panic's as Panic's; one ring listens at a time.
#include <gtest/gtest.h>

#include "OpenOutput.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/DefinitionReader.h"
#include "engine/NoteDefinitions.h"
#include "engine/StatusView.h"
#include "support/TemplateScenarios.h"

namespace korvane {
namespace {

using test::OpenOutputTest;

// What the ring holds from `first` on: each word with the input it names (or -1).
struct Heard {
  std::uint32_t word;
  SentOrigin origin;
  int input;  // kind * 100 + index, -1 for none
  bool operator==(const Heard&) const = default;
};

std::vector<Heard> HeardFrom(const SentRing& ring, const Records& records,
                             std::uint64_t first = 0) {
  std::vector<Heard> heard;
  for (std::uint64_t n = std::max(first, ring.oldest()); n < ring.written(); ++n) {
    const SentMessage& sent = ring.at(n);
    const auto input = InputOfSlot(records, sent.from);
    heard.push_back(
        {sent.word, sent.origin,
         input ? static_cast<int>(input->kind) * 100 + static_cast<int>(input->index) : -1});
  }
  return heard;
}

std::vector<Heard> AllFrom(const std::vector<std::uint32_t>& words, SentOrigin origin, int input) {
  std::vector<Heard> heard;
  for (const std::uint32_t word : words) heard.push_back({word, origin, input});
  return heard;
}

constexpr int Input(InputKind kind, unsigned index) {
  return static_cast<int>(kind) * 100 + static_cast<int>(index);
}

// The shared table of templates: every message of each, not only the first of a template
// the status strip tells, with the input whose slot sent it.
TEST(SentRing, EveryMessageOfEachTemplateWithItsInput) {
  for (const test::TemplateScenario& scenario : test::TemplateScenarios()) {
    SCOPED_TRACE(scenario.what);
    test::OpenOutput output;
    ASSERT_TRUE(output.open());
    SentRing ring;
    test::Play(scenario, output.services, output.out);
    // Play's records are its own: only the order and the words are compared here.
    ASSERT_EQ(ring.written(), output.services.sent.size());
    for (std::uint64_t n = 0; n < ring.written(); ++n) {
      EXPECT_EQ(ring.at(n).word, output.services.sent[n]);
      EXPECT_EQ(ring.at(n).origin, SentOrigin::Input);
      EXPECT_NE(ring.at(n).from, nullptr);
    }
  }
}

class SentRingTest : public OpenOutputTest {
 protected:
  void define(ControlSlot& slot, std::string_view line, std::uint8_t channel) {
    std::string_view name;
    if (ReadPlayDefinition(line, slot.Template, name) == PlayMode::Message)
      ReadDefinition(line, slot.Template, name);
    slot.Channel = channel;
  }
  SentRing ring;
};

// A chord's every note, on and off; a further button's and a hat's; the main axes' apart.
TEST_F(SentRingTest, NotesOfAChordAndEveryKindOfInput) {
  define(records.b1Slot, "CHORD Triad Root C4 Chord Major Velocity 100", 2);
  define(records.further(InputKind::Button, 5)->Slot, "BUTTON Note 144 62 L B 0 T 90", 0);
  define(records.further(InputKind::HatDirection, 2)->Slot, "BUTTON Sus 176 64 L B 0 T 127", 1);
  define(records.xSlot, "SLIDER Mod 176 1 L B 0 T 127", 0);
  define(records.ySlot, "SLIDER Vol 176 7 L B 0 T 127", 0);
  records.xSlot.Sensitivity = records.ySlot.Sensitivity = 10;
  records.xLastValue = records.yLastValue = -1;

  JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON1, ButtonEvent::Press, view);
  JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Release, view);
  ASSERT_EQ(services.sent.size(), 6u);  // three notes on, three off
  EXPECT_EQ(HeardFrom(ring, records),
            AllFrom(services.sent, SentOrigin::Input, Input(InputKind::Button, 0)));

  const std::uint64_t mark = ring.written();
  services.sent.clear();
  JoyInputButton(records, services, out, InputKind::Button, 5, ButtonEvent::Press, view);
  JoyInputButton(records, services, out, InputKind::HatDirection, 2, ButtonEvent::Press, view);
  JoyMove(records, services, out, 0u | 65535u << 16, view);
  ASSERT_EQ(services.sent.size(), 4u);
  EXPECT_EQ(HeardFrom(ring, records, mark),
            (std::vector<Heard>{
                {services.sent[0], SentOrigin::Input, Input(InputKind::Button, 5)},
                {services.sent[1], SentOrigin::Input, Input(InputKind::HatDirection, 2)},
                {services.sent[2], SentOrigin::Input, Input(InputKind::Axis, 0)},
                {services.sent[3], SentOrigin::Input, Input(InputKind::Axis, 1)},
            }));
}

// Panic's own messages are Panic's; a held note it ends is the button's that held it.
TEST_F(SentRingTest, PanicsMessagesAndTheNotesItEnds) {
  define(records.b2Slot, "BUTTON Note 144 60 L B 0 T 100", 0);
  JoyButton(records, services, out, JOY_BUTTON2CHG | JOY_BUTTON2, ButtonEvent::Press, view);
  const std::uint64_t mark = ring.written();
  services.sent.clear();
  SendPanic(records, services, out, view);
  ASSERT_EQ(services.sent.size(), 16u + 1u + 32u);
  std::vector<Heard> expected = AllFrom(services.sent, SentOrigin::Panic, -1);
  expected[16] = {services.sent[16], SentOrigin::Input, Input(InputKind::Button, 1)};
  EXPECT_EQ(HeardFrom(ring, records, mark), expected);
}

// A scale's note that a stop ends is its axis's, as the note on was.
TEST_F(SentRingTest, AnAxisNoteEndedByTheStopIsTheAxiss) {
  define(records.further(InputKind::Axis, 3)->Slot,
         "SCALE Up Root C4 Scale Major Octaves 1 Velocity 90", 0);
  JoyAxisMove(records, services, out, 3, 65535, view);
  ASSERT_EQ(services.sent.size(), 1u);
  ReleaseHeld(records, services, out, view);
  ASSERT_EQ(services.sent.size(), 2u);
  EXPECT_EQ(HeardFrom(ring, records),
            AllFrom(services.sent, SentOrigin::Input, Input(InputKind::Axis, 3)));
}

// A refused message is not in the ring: it never went out.
TEST_F(SentRingTest, WhatTheOutputRefusedIsNotThere) {
  define(records.b1Slot, "BUTTON Both 192 5 176 7 100", 0);
  services.rejected = {0x05C0};
  JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON1, ButtonEvent::Press, view);
  ASSERT_EQ(services.sent, (std::vector<std::uint32_t>{0x6407B0}));
  EXPECT_EQ(HeardFrom(ring, records),
            (std::vector<Heard>{{0x6407B0, SentOrigin::Input, Input(InputKind::Button, 0)}}));
}

// The first ring made on a thread listens until it goes; one made meanwhile hears nothing,
// and nothing is written anywhere once none listens.
TEST_F(SentRingTest, OneRingListensAtATime) {
  define(records.b1Slot, "BUTTON Sus 176 64 L B 0 T 127", 0);
  const auto press = [this] {
    JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON1, ButtonEvent::Press, view);
  };
  {
    SentRing second;
    press();
    EXPECT_EQ(ring.written(), 1u);
    EXPECT_EQ(second.written(), 0u);
  }
  press();
  EXPECT_EQ(ring.written(), 2u);
}

// The ring keeps the last kCapacity; the oldest number held moves on past them.
TEST(SentRing, KeepsItsLastMessages) {
  SentRing ring;
  for (std::uint32_t i = 0; i < SentRing::kCapacity + 10; ++i)
    ring.push(i, SentOrigin::Other, nullptr, i);
  EXPECT_EQ(ring.written(), SentRing::kCapacity + 10);
  EXPECT_EQ(ring.oldest(), 10u);
  EXPECT_EQ(ring.at(ring.oldest()).word, 10u);
  EXPECT_EQ(ring.at(ring.written() - 1).word, SentRing::kCapacity + 9);
}

}  // namespace
}  // namespace korvane
