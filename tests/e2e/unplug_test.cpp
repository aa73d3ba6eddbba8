// SPDX-License-Identifier: GPL-3.0-or-later
// A pad unplugged while every kind of input holds a note, through the real window, the
// capture of SDL's virtual pads of both makes and a JACK synth: everything it played ends,
// and the unplug itself starts nothing.
#include <gtest/gtest.h>

#include "PlayingFixture.h"
#include "support/UnplugScenario.h"

namespace korvane::test {
namespace {

class UnplugEndToEnd : public PlayingTest {
 protected:
  UnplugEndToEnd() : PlayingTest(kUnplugSettings) {}
};

TEST_F(UnplugEndToEnd, EverythingThePadPlayedEndsAndTheUnplugStartsNothing) {
  for (const UnplugPad& at : {kUnplugXbox, kUnplugPlayStation}) {
    SCOPED_TRACE(at.shape.name);
    records = Records{};
    auto pad = std::make_unique<VirtualStick>(at.shape);
    ASSERT_TRUE(pad->attach());
    RestTriggers(*pad, at);
    const auto window = startPlaying();
    ASSERT_TRUE(window);

    NoteAccount notes;
    HoldEveryInput(*pad, at, [] { RunFor(40); });
    ASSERT_TRUE(RunUntil(
        [&] {
          for (const Bytes& bytes : arrived()) notes.add(bytes);
          return notes.started() >= kHeldNotes;
        },
        3000));
    RunFor(50);
    for (const Bytes& bytes : arrived()) notes.add(bytes);
    EXPECT_EQ(notes.started(), kHeldNotes) << "held: " << notes.unbalanced();

    pad.reset();  // unplugged
    RunFor(300);
    for (const Bytes& bytes : arrived()) notes.add(bytes);
    EXPECT_EQ(notes.unbalanced(), "") << "still sounding";
    EXPECT_EQ(notes.started(), kHeldNotes) << "the unplug started a note";
    window->close();
  }
}

}  // namespace
}  // namespace korvane::test
