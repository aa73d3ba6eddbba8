// SPDX-License-Identifier: GPL-3.0-or-later
// The note-playing definitions through the real program, from a settings file written by
// hand: a stick plays a pentatonic scale by its direction, the shoulders shift it by
// octaves, a button plays a chord and a trigger a note as loud as it is pressed deep, and
// Stop ends every note they hold.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "PlayingFixture.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Sustain 176 64 L B 0 T 127\n"
    "3=SCALE Penta Root C4 Scale MajorPentatonic Octaves 2 Velocity 100 Pick Angle\n"
    "4=SHIFT Up Octave 1\n"
    "5=SHIFT Down Octave -1\n"
    "6=CHORD CMajor Root C4 Chord Major Velocity 90\n"
    "7=NOTE Kick Note C2 Velocity Depth Threshold 10\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    // Axis list: Modulation 0, Penta 1, Kick 2. Button list: Sustain 0, Up 1, Down 2,
    // CMajor 3, Kick 4.
    "[Axis3]\nControllerID=1\nChannel=2\n"
    "[Axis6]\nControllerID=2\n"
    "[Button3]\nControllerID=3\n"
    "[Button5]\nControllerID=2\n"
    "[Button6]\nControllerID=1\n";

class NotePlaying : public PlayingTest {
 protected:
  NotePlaying() : PlayingTest(kSettings, "256") {}
};

Bytes On(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel = 0) {
  return {static_cast<std::uint8_t>(0x90 | channel), note, velocity};
}
Bytes Off(std::uint8_t note, std::uint8_t channel = 0) {
  return {static_cast<std::uint8_t>(0x80 | channel), note, 64};
}
using Events = std::vector<Bytes>;

TEST_F(NotePlaying, AStickPlaysTheScaleShiftedByTheShouldersAndAButtonItsChord) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  pad.setAxis(5, 0);  // the trigger at rest
  auto window = startPlaying();
  ASSERT_TRUE(window);

  // The right stick (axes 2 and 3), on channel 2: up is the root, each direction a degree;
  // the previous note ends as the next starts.
  pad.setAxis(3, 0);
  EXPECT_EQ(next(1), (Events{On(60, 100, 1)}));
  pad.setAxis(2, 65535);  // up and right: the second degree
  EXPECT_EQ(next(2), (Events{Off(60, 1), On(62, 100, 1)}));
  // The right shoulder shifts the next note an octave up; the sounding one stays.
  pad.setButton(5, true);
  RunFor(50);
  pad.setButton(5, false);
  RunFor(50);
  EXPECT_EQ(arrived(), Events{});
  pad.setAxis(3, 32768);  // right: the fourth degree, G, an octave up
  EXPECT_EQ(next(2), (Events{Off(62, 1), On(79, 100, 1)}));

  // Button 3 plays the chord, shifted too; its release ends every note of it.
  pad.setButton(2, true);
  EXPECT_EQ(next(3), (Events{On(72, 90), On(76, 90), On(79, 90)}));
  pad.setButton(2, false);
  EXPECT_EQ(next(3), (Events{Off(72), Off(76), Off(79)}));
  pad.setButton(4, true);  // the left shoulder: back down
  RunFor(50);
  pad.setButton(4, false);
  RunFor(50);
  pad.setButton(2, true);
  EXPECT_EQ(next(3), (Events{On(60, 90), On(64, 90), On(67, 90)}));
  pad.setButton(2, false);
  EXPECT_EQ(next(3), (Events{Off(60), Off(64), Off(67)}));

  // The trigger: a full press is the loudest, and its release below the threshold ends it.
  pad.setAxis(5, 65535);
  EXPECT_EQ(next(1), (Events{On(36, 127)}));
  pad.setAxis(5, 0);
  EXPECT_EQ(next(1), (Events{Off(36)}));

  // The stick back in the middle is silence.
  pad.setAxis(2, 32768);
  EXPECT_EQ(next(1), (Events{Off(79, 1)}));

  // Stop ends what the stick, the chord and the trigger hold.
  pad.setAxis(3, 65535);  // down: the sixth degree, D5
  pad.setButton(2, true);
  pad.setAxis(5, 65535);
  ASSERT_TRUE(await(5));
  arrived();
  QTest::mouseClick(ui(*window).Start, Qt::LeftButton);
  auto ended = next(5);
  std::sort(ended.begin(), ended.end());
  EXPECT_EQ(ended, (Events{Off(36), Off(60), Off(64), Off(67), Off(74, 1)}));
  RunFor(50);
  pad.setButton(2, false);
  RunFor(50);
  EXPECT_EQ(arrived(), Events{});
}

// The right stick moved diagonally, both axes in one read of the pad: only the degree it
// ends at sounds, never one that its first axis alone would point at.
TEST_F(NotePlaying, ADiagonalMovementPlaysOnlyTheDegreeTheStickEndsAt) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  pad.setAxis(5, 0);
  auto window = startPlaying();
  ASSERT_TRUE(window);
  // Pointing at degree `d` of the scale's 11, fully deflected; SDL reads both at once.
  auto point = [&](int d) {
    const double turn = 2 * std::numbers::pi * d / 11;
    SDL_LockJoysticks();
    pad.setAxis(2, static_cast<int>(std::lround(32768 + 32767 * std::sin(turn))));
    pad.setAxis(3, static_cast<int>(std::lround(32768 - 32767 * std::cos(turn))));
    SDL_UnlockJoysticks();
  };
  point(0);
  EXPECT_EQ(next(1), (Events{On(60, 100, 1)}));
  const struct {
    int degree, note, from;
  } moves[] = {{2, 64, 60}, {5, 72, 64}, {1, 62, 72}, {8, 79, 62}, {3, 67, 79}};
  for (const auto& m : moves) {
    point(m.degree);
    EXPECT_EQ(next(2), (Events{Off(m.from, 1), On(m.note, 100, 1)})) << "to degree " << m.degree;
    RunFor(50);
    EXPECT_EQ(arrived(), Events{}) << "to degree " << m.degree;
  }
}

}  // namespace
}  // namespace korvane::test
