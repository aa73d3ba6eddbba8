// SPDX-License-Identifier: GPL-3.0-or-later
// The strum through the joystick handlers: a held chord button chooses, the axis strums its
// notes in the order of the sweep with the sweep's velocity, and every note ends: at the
// chord's release, at the next strum when it rings, and when the playing ends.
#include <gtest/gtest.h>

#include <set>

#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/NoteDefinitions.h"
#include "engine/Strum.h"

namespace korvane {
namespace {

ControllerTemplate Play(std::string_view line) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_NE(ReadPlayDefinition(line, t, name), PlayMode::Message) << line;
  return t;
}

constexpr std::uint32_t On(int note, int velocity, int channel = 0) {
  return static_cast<std::uint32_t>((0x90 | channel) | note << 8 | velocity << 16);
}
constexpr std::uint32_t Off(int note, int channel = 0) {
  return static_cast<std::uint32_t>((0x80 | channel) | note << 8 | 64 << 16);
}
using Words = std::vector<std::uint32_t>;

// The test's clock for the sweep's speed.
std::int64_t gNowNs = 0;
std::int64_t TestNow() {
  return gNowNs;
}
constexpr std::int64_t kMs = 1'000'000;

class StrumTest : public test::OpenOutputTest {
 protected:
  static constexpr unsigned kAxis = 2, kChord = 5, kOther = 6;
  void SetUp() override {
    OpenOutputTest::SetUp();
    records.Strum.now = TestNow;
    gNowNs = 1000 * kMs;
    axis().Template = Play("STRUM S");
    button(kChord).Template = Play("CHORD C Root C4 Chord Major Play Strum");
    button(kOther).Template = Play("CHORD G Root G3 Chord Major Play Strum");
  }
  ControlSlot& axis() { return records.further(InputKind::Axis, kAxis)->Slot; }
  ControlSlot& button(unsigned index) { return records.further(InputKind::Button, index)->Slot; }
  Words press(unsigned index = kChord) { return step(index, ButtonEvent::Press); }
  Words release(unsigned index = kChord) { return step(index, ButtonEvent::Release); }
  Words step(unsigned index, ButtonEvent event) {
    services.sent.clear();
    JoyInputButton(records, services, out, InputKind::Button, index, event, view);
    return services.sent;
  }
  // The axis at `position`, `afterMs` after its last movement.
  Words move(std::uint16_t position, int afterMs = 10) {
    gNowNs += afterMs * kMs;
    services.sent.clear();
    JoyAxisMove(records, services, out, kAxis, position, view);
    return services.sent;
  }
  // A sweep from where the stick stands to `to`, in `steps` movements `ms` apart.
  Words sweep(std::uint16_t from, std::uint16_t to, int steps, int ms) {
    Words all;
    for (int i = 1; i <= steps; ++i) {
      const auto at = static_cast<std::uint16_t>(from + (int{to} - from) * i / steps);
      for (std::uint32_t w : move(at, ms)) all.push_back(w);
    }
    return all;
  }
};

TEST(SweepVelocityTest, TheFasterTheSweepTheLouder) {
  const struct {
    std::uint32_t distance;
    std::int64_t ms;
    int velocity;
  } cases[] = {
      {65536, 50, 127}, {65536, 25, 127}, {65536, 100, 64}, {32768, 50, 64},
      {6554, 50, 13},   {100, 1000, 1},   {0, 10, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SweepVelocity(c.distance, c.ms * kMs), c.velocity) << c.distance << " in " << c.ms;
}

TEST_F(StrumTest, TheChordSoundsNoteByNoteInTheOrderOfTheSweep) {
  move(0);                       // the stick at the top, before the chord is chosen
  EXPECT_TRUE(press().empty());  // choosing sounds nothing
  // Down: low to high, each as its place is crossed (C4 E4 G4 at 1/6, 3/6, 5/6).
  EXPECT_EQ(move(16384, 50), (Words{On(60, 32)}));  // a quarter of the travel in 50 ms
  EXPECT_EQ(move(65535), (Words{On(64, 127), On(67, 127)}));
  // Up: high to low, each string struck again; the whole travel in 100 ms.
  EXPECT_EQ(move(0, 100), (Words{Off(67), On(67, 63), Off(64), On(64, 63), Off(60), On(60, 63)}));
  // The release ends what sounds.
  const Words ended = release();
  EXPECT_EQ(std::set<std::uint32_t>(ended.begin(), ended.end()),
            (std::set<std::uint32_t>{Off(60), Off(64), Off(67)}));
  // No chord: the stick strums nothing.
  EXPECT_TRUE(move(65535).empty());
}

TEST_F(StrumTest, TheSweepsSpeedGivesTheVelocity) {
  move(0);
  press();
  const Words slow = sweep(0, 65535, 20, 50);  // a second over the travel
  const Words fast = sweep(65535, 0, 2, 10);   // 20 ms
  ASSERT_EQ(slow.size(), 3u);
  for (std::uint32_t w : slow) EXPECT_EQ(w >> 16, 6u);  // 3277 in 50 ms
  ASSERT_EQ(fast.size(), 6u);
  EXPECT_EQ(fast[1] >> 16, 127u);
  // A fixed velocity plays at any speed.
  axis().Template = Play("STRUM S Velocity 90");
  const Words fixed = sweep(0, 65535, 20, 50);
  EXPECT_EQ(fixed.back() >> 16, 90u);
}

TEST_F(StrumTest, AStickRestingOnAPlaceStrikesItOnce) {
  move(0);
  press();
  const std::uint16_t middle = StrumPlace(1, 3);
  EXPECT_EQ(move(middle + 3000), (Words{On(60, 127), On(64, 127)}));
  // Jitter within the margin around the place strikes nothing more.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(move(static_cast<std::uint16_t>(middle + (i % 2 ? 1500 : -1500))).empty()) << i;
  }
  EXPECT_EQ(move(middle - 4000).size(), 2u);  // past the margin: struck on the way back
}

TEST_F(StrumTest, StrokesChooseWhichWayStrikes) {
  axis().Template = Play("STRUM S Strokes Down");
  move(0);
  press();
  EXPECT_EQ(move(65535).size(), 3u);
  EXPECT_TRUE(move(0).empty());       // the stick going back passes over the strings
  EXPECT_EQ(move(65535).size(), 6u);  // and the next down stroke strikes them again
  axis().Template = Play("STRUM S Strokes Up");
  EXPECT_EQ(move(0).size(), 6u);
  EXPECT_TRUE(move(65535).empty());
}

TEST_F(StrumTest, AReversedAxisStrumsTheOtherWay) {
  axis().Reverse = true;
  move(0);  // reversed: the high end
  press();
  EXPECT_EQ(move(65535), (Words{On(67, 127), On(64, 127), On(60, 127)}));
}

TEST_F(StrumTest, ANewChordEndsTheOldOnesNotesAndItsReleaseGivesTheOldOneBack) {
  move(0);
  press(kChord);
  move(65535);
  const Words changed = press(kOther);  // as a fretting hand changes the chord
  EXPECT_EQ(std::set<std::uint32_t>(changed.begin(), changed.end()),
            (std::set<std::uint32_t>{Off(60), Off(64), Off(67)}));
  EXPECT_EQ(move(0), (Words{On(62, 127), On(59, 127), On(55, 127)}));
  EXPECT_EQ(release(kOther).size(), 3u);  // G's notes end with its release
  EXPECT_EQ(move(65535), (Words{On(60, 127), On(64, 127), On(67, 127)}));  // C is back
}

TEST_F(StrumTest, RingingNotesLastUntilTheNextStrum) {
  axis().Template = Play("STRUM S Ring");
  move(0);
  press(kChord);
  move(65535);
  EXPECT_TRUE(release(kChord).empty());  // the notes ring on
  EXPECT_TRUE(move(0).empty());          // without a chord the stick strums nothing
  press(kOther);
  EXPECT_EQ(move(65535), (Words{Off(60), Off(64), Off(67), On(55, 127), On(59, 127), On(62, 127)}));
  // Whatever rings ends with the playing.
  release(kOther);
  EXPECT_GE(ReleaseHeld(records, services, out, view), 1);
  EXPECT_EQ(axis().Playing.Count, 0);
}

TEST_F(StrumTest, EveryPathThatEndsThePlayingEndsTheStrum) {
  move(0);
  press(kChord);
  move(65535);
  services.sent.clear();
  EXPECT_GE(ReleaseHeld(records, services, out, view), 1);
  EXPECT_EQ(std::set<std::uint32_t>(services.sent.begin(), services.sent.end()),
            (std::set<std::uint32_t>{Off(60), Off(64), Off(67)}));
  EXPECT_EQ(records.Strum.count, 0);
  EXPECT_TRUE(release(kChord).empty());  // its own release comes later and plays nothing
}

TEST_F(StrumTest, WhereTheAxisRestsWhenItsDeviceOpensStrikesNothing) {
  move(0);
  press();
  JoyDevice(records, services, out, true, view);  // opened anew: the next position is its rest
  EXPECT_TRUE(move(65535).empty());
  EXPECT_EQ(move(0).size(), 3u);                   // a real sweep strikes
  JoyDevice(records, services, out, false, view);  // unplugged: everything ends
  EXPECT_EQ(axis().Playing.Count, 0);
  EXPECT_EQ(records.Strum.count, 0);
  EXPECT_TRUE(move(65535).empty());
}

TEST_F(StrumTest, TheChordOfTheDegreeAScaleAxisPointsAtIsStrummed) {
  ControlSlot& scale = records.further(InputKind::Axis, 3)->Slot;
  scale.Template = Play("SCALE P Root C4 Scale Major Octaves 1 Play Point");
  JoyAxisMove(records, services, out, 3, 9 * 65536 / 16, view);  // degree 4: G
  button(kChord).Template = Play("CHORD T Chord ScaleTriad Play Strum");
  move(0);
  press(kChord);
  EXPECT_EQ(move(65535), (Words{On(67, 127), On(71, 127), On(74, 127)}));
}

TEST_F(StrumTest, TheAxisPlaysOnItsOwnChannel) {
  axis().Channel = 3;
  button(kChord).Channel = 9;
  move(0);
  press(kChord);
  EXPECT_EQ(move(65535), (Words{On(60, 127, 3), On(64, 127, 3), On(67, 127, 3)}));
  EXPECT_EQ(release(kChord).size(), 3u);
  EXPECT_EQ(services.sent.front() & 0x0F, 3u);
}

}  // namespace
}  // namespace korvane
