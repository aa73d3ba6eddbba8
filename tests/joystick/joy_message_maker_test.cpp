// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's rules on a clock of the test's own: when movement messages go out, and
// that every press and release is told in order.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "joystick/JoyMessageMaker.h"
#include "services/MultimediaServices.h"

namespace korvane::joystick {
namespace {

// Feeds hand-built input changes and made-up times to a JoyMessageMaker and checks the records it
// puts into a sink, so no thread, device or sleep is involved. A test starts the maker, usually
// throws away what the start told, passes each read as change() calls closed by endBatch(), then
// compares the records taken. Tests that care about pacing also look at dueNs(), the time the
// maker next wants to be woken. Times are in nanoseconds, so milliseconds are multiplied by this
// constant.
constexpr std::int64_t kMs = 1'000'000;

struct Recorder : JoyRecordSink {
  std::vector<JoyRecord> records;
  void put(const JoyRecord& record) override { records.push_back(record); }
  // Hands over the records and leaves the list empty, so each call sees just what was put since
  // the one before. Calling it and ignoring the result discards messages a test doesn't want to
  // compare.
  std::vector<JoyRecord> take() { return std::exchange(records, {}); }
};

// Axes 0 and 1 are the x and y of the classic movement message; higher ones are told singly. The
// cast is needed because braces refuse to narrow an int to a byte.
InputChange Axis(int index, int position) {
  return {InputKind::Axis, static_cast<std::uint8_t>(index), position};
}
InputChange Button(int index, bool down) {
  return {InputKind::Button, static_cast<std::uint8_t>(index), down ? 1 : 0};
}
// The bits are the hat's whole new state, not a single change: a direction missing from them
// counts as released, and 0 releases whatever was held.
InputChange Hat(int index, int bits) {
  return {InputKind::HatDirection, static_cast<std::uint8_t>(index), bits};
}
// A direction's number is its bit's place plus four for each hat before it: up 0, right 1, down 2,
// left 3 on hat 0, so left on hat 1 is 4 + 3 = 7.
constexpr int kUp = 1, kRight = 2, kDown = 4, kLeft = 8;  // SDL's hat bits

// An MM_JOYINPUT for a further button or hat direction, as (message, wParam, lParam).
struct Told {
  unsigned message;
  std::uint32_t wParam, lParam;
  // Lets EXPECT_EQ compare whole vectors, which checks the order and the number of messages at
  // once.
  bool operator==(const Told&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Told& t) {
  return os << std::hex << t.message << '/' << t.wParam << '/' << std::dec << t.lParam;
}
// The device's own word: here (the capture opened it) or gone (unplugged).
constexpr Told kDeviceHere{MM_JOYINPUT, JoyInputParam(JOYINPUT_DEVICE, 0), 1};
constexpr Told kDeviceGone{MM_JOYINPUT, JoyInputParam(JOYINPUT_DEVICE, 0), 0};
Told FurtherButton(unsigned index, bool down) {
  return {MM_JOYINPUT, JoyInputParam(JOYINPUT_BUTTON, index), down ? 1u : 0u};
}
Told HatDirection(unsigned index, bool down) {
  return {MM_JOYINPUT, JoyInputParam(JOYINPUT_HATDIRECTION, index), down ? 1u : 0u};
}
Told FurtherAxis(unsigned index, unsigned position) {
  return {MM_JOYINPUT, JoyInputParam(JOYINPUT_AXIS, index), position};
}
// The same, with another axis of the same movement after it.
Told FurtherAxisAndMore(unsigned index, unsigned position) {
  return {MM_JOYINPUT, JoyInputParam(JOYINPUT_AXIS, index), position | JOYINPUT_MORE};
}
std::vector<Told> Messages(const std::vector<JoyRecord>& records) {
  std::vector<Told> told;
  for (const JoyRecord& r : records) told.push_back({r.message, r.wParam, r.lParam});
  return told;
}

// A stick of six axes, fifteen buttons and a hat, at rest.
StickState Gamepad() {
  // The count leaves out x and y, so the stick has axes 0 to 5 and a change to axis 6 or above is
  // not told.
  StickState state;
  state.furtherAxisCount = 4;
  return state;
}

class MakerTest : public ::testing::Test {
 protected:
  // A capture with period `period` ms started at time 0 with the stick centred.
  void start(unsigned period, unsigned threshold = 0) {
    // Set before the start so that the threshold holds from the first read. The start's own
    // message goes out at time 0, which is where the first period begins.
    maker.setThreshold(threshold);
    maker.start(period, true, StickState{}, 0, out);
    out.take();
  }
  // One wake-up at `ms` that reads `changes`.
  void batch(std::int64_t ms, std::initializer_list<InputChange> changes) {
    // All changes of a read share one time, and endBatch() closes it. With no changes this is a
    // wake-up by the clock alone, which is how a held-back movement gets out.
    for (const auto& c : changes) maker.change(c, ms * kMs, out);
    maker.endBatch(ms * kMs, out);
  }
  JoyMessageMaker maker;
  Recorder out;
};

TEST_F(MakerTest, TheStartTellsHeldButtonsThenWhereTheStickIs) {
  maker.start(10, true, StickState{100, 200, JOY_BUTTON2}, 5 * kMs, out);
  const auto r = out.take();
  EXPECT_EQ(Messages(r), (std::vector<Told>{kDeviceHere,
                                            {MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON2, 0},
                                            {MM_JOY1MOVE, JOY_BUTTON2, 200u << 16 | 100u}}));
  EXPECT_EQ(r.back().atNs, 5 * kMs);
}

TEST_F(MakerTest, AMovementAfterRestGoesOutAtOnceAndSustainedMotionOncePerPeriod) {
  start(10);
  batch(25, {Axis(0, 1000)});  // rest since the start: at once
  auto r = out.take();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].atNs, 25 * kMs);

  // Moving on every millisecond: one message each period, each with the newest position.
  for (int ms = 26; ms <= 60; ++ms) batch(ms, {Axis(0, 1000 + ms), Axis(1, 2000 + ms)});
  r = out.take();
  ASSERT_EQ(r.size(), 3u);
  // The last message went out at 25, so with a period of 10 the next are due at 35, 45 and 55.
  const std::int64_t times[] = {35, 45, 55};
  for (std::size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].atNs, times[i] * kMs);
    // The position is the one read at that very millisecond, not the one first held back at the
    // start of the period: at 35 it is x 1035, y 2035.
    EXPECT_EQ(r[i].lParam, static_cast<std::uint32_t>(2000 + times[i]) << 16 | (1000 + times[i]));
  }
  // The stick stopped at 60: its last position is held back until the period is up, then
  // goes out, and nothing more follows.
  EXPECT_EQ(maker.dueNs(), 65 * kMs);
  batch(65, {});
  r = out.take();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].lParam, 2060u << 16 | 1060u);
  // Nothing is left to tell, so the maker asks for no further wake-up.
  EXPECT_EQ(maker.dueNs(), JoyMessageMaker::kNever);
}

TEST_F(MakerTest, TheThresholdCountsFromTheLastToldPositionAlsoForHeldMovements) {
  maker.setThreshold(600);
  maker.start(10, true, StickState{30000, 30000, 0}, 0, out);
  out.take();
  batch(20, {Axis(0, 30600)});  // exactly the threshold: not farther
  EXPECT_TRUE(out.take().empty());
  EXPECT_EQ(maker.dueNs(), JoyMessageMaker::kNever);
  // One past the threshold, and more than a period after the start's message, so it goes out at
  // once and makes 31 the next possible time.
  batch(21, {Axis(0, 30601)});
  ASSERT_EQ(out.take().size(), 1u);
  batch(22, {Axis(1, 29000)});  // held back for the period...
  EXPECT_EQ(maker.dueNs(), 31 * kMs);
  // 29000 was 1000 away from the told 30000, but 29500 is only 500 away. The held movement is
  // dropped, so the wake-up at 31 tells nothing.
  batch(25, {Axis(1, 29500)});  // ...and back within the threshold before it is up
  batch(31, {});
  EXPECT_TRUE(out.take().empty());
}

TEST_F(MakerTest, ButtonsAreToldAtOnceInOrderAndBeforeTheMovement) {
  struct Case {
    const char* what;
    std::vector<InputChange> changes;
    std::vector<std::pair<unsigned, std::uint32_t>> expected;  // message, wParam
  };
  const Case cases[] = {
      {"a tap within one read",
       {Button(0, true), Button(0, false)},
       {{MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1}, {MM_JOY1BUTTONUP, JOY_BUTTON1CHG}}},
      {"two taps within one read",
       {Button(1, true), Button(1, false), Button(1, true), Button(1, false)},
       {{MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON2},
        {MM_JOY1BUTTONUP, JOY_BUTTON2CHG},
        {MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON2},
        {MM_JOY1BUTTONUP, JOY_BUTTON2CHG}}},
      {"both pressed in one read: one message",
       {Button(0, true), Button(1, true)},
       {{MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON2CHG | JOY_BUTTON1 | JOY_BUTTON2}}},
      {"the movement after the buttons of its read",
       {Axis(0, 5000), Button(0, true)},
       {{MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1}, {MM_JOY1MOVE, JOY_BUTTON1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case restarts the same maker, which must forget the buttons held before: the third case
    // ends with both down, yet the fourth expects button 1 alone. The read at 2000 lies past the
    // period of 1000, so a movement isn't held back.
    start(1000);
    for (const auto& change : c.changes) maker.change(change, 2000 * kMs, out);
    maker.endBatch(2000 * kMs, out);
    const auto r = out.take();
    ASSERT_EQ(r.size(), c.expected.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].message, c.expected[i].first) << i;
      EXPECT_EQ(r[i].wParam, c.expected[i].second) << i;
    }
  }
}

TEST_F(MakerTest, OneButtonUpAndTheOtherDownInOneReadGiveTheReleaseFirst) {
  start(10);
  batch(20, {Button(0, true)});
  out.take();
  // The press is read first but told second. The release already shows button 2 as down, because
  // its plain bits are the state after the whole read.
  batch(30, {Button(1, true), Button(0, false)});
  const auto r = out.take();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(r[0].wParam, JOY_BUTTON1CHG | JOY_BUTTON2);
  EXPECT_EQ(r[1].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(r[1].wParam, JOY_BUTTON2CHG | JOY_BUTTON2);
}

TEST_F(MakerTest, WithoutChangedOnlyEveryPeriodTellsThePosition) {
  maker.start(20, false, StickState{}, 0, out);
  out.take();
  for (int ms = 1; ms <= 100; ++ms)
    if (maker.dueNs() <= ms * kMs) batch(ms, {});
  // The start's message at 0 was discarded; the rest fall due at 20, 40, 60, 80 and 100, though
  // the stick never moved.
  EXPECT_EQ(out.take().size(), 5u);
}

TEST_F(MakerTest, AStickSeenAnewIsComparedWithWhatWasTold) {
  start(10, 100);
  batch(20, {Button(0, true)});
  out.take();
  maker.resync(StickState{20000, 32768, JOY_BUTTON2}, 500 * kMs, out);
  EXPECT_EQ(Messages(out.take()),
            (std::vector<Told>{kDeviceHere,
                               {MM_JOY1BUTTONUP, JOY_BUTTON1CHG | JOY_BUTTON2, 0},
                               {MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON2, 0},
                               {MM_JOY1MOVE, JOY_BUTTON2, 32768u << 16 | 20000u}}));
  // Where the stick is goes out again even when it has not moved: the window hears of a
  // stick back at rest, not a movement.
  maker.resync(StickState{20000, 32768, JOY_BUTTON2}, 600 * kMs, out);
  EXPECT_EQ(Messages(out.take()),
            (std::vector<Told>{kDeviceHere, {MM_JOY1MOVE, JOY_BUTTON2, 32768u << 16 | 20000u}}));
}

// Unplugged, the stick is gone before SDL's releases of what it held and its axes back at
// rest, which go out at once whatever the period, and the buttons and the classic move in
// the usual order.
TEST_F(MakerTest, AnUnplugTellsTheDeviceGoneThenItsReleasesAndRest) {
  maker.start(10, true, Gamepad(), 0, out);
  batch(20, {Button(0, true), Button(7, true), Axis(0, 1000), Axis(3, 500), Axis(5, 65535)});
  out.take();
  for (const auto& c :
       {Button(0, false), Button(7, false), Axis(0, 32768), Axis(3, 32768), Axis(5, 32768)})
    maker.change(c, 21 * kMs, out);
  maker.unplugged(21 * kMs, out);
  EXPECT_EQ(Messages(out.take()), (std::vector<Told>{kDeviceGone,
                                                     {MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0},
                                                     FurtherButton(7, false),
                                                     {MM_JOY1MOVE, 0, 32768u << 16 | 32768u},
                                                     FurtherAxisAndMore(3, 32768),
                                                     FurtherAxis(5, 32768)}));
  EXPECT_EQ(maker.dueNs(), JoyMessageMaker::kNever);
}

TEST_F(MakerTest, FurtherButtonsAndHatDirectionsAreToldOneByOneReleasesFirst) {
  struct Case {
    const char* what;
    std::vector<InputChange> before;   // read and told earlier
    std::vector<InputChange> changes;  // one read
    std::vector<Told> expected;
  };
  // Classic button messages carry 0 in lParam, not the stick's position.
  const Told up1 = {MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0};
  const Told down1 = {MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0};
  const Case cases[] = {
      {"a press and its release within one read stay two",
       {},
       {Button(4, true), Button(4, false)},
       {FurtherButton(4, true), FurtherButton(4, false)}},
      {"presses of one read in the order of their numbers",
       {},
       {Button(14, true), Button(2, true)},
       {FurtherButton(2, true), FurtherButton(14, true)}},
      {"a diagonal presses two directions",
       {},
       {Hat(0, kUp | kRight)},
       {HatDirection(0, true), HatDirection(1, true)}},
      {"back to the middle releases both",
       {Hat(0, kDown | kLeft)},
       {Hat(0, 0)},
       {HatDirection(2, false), HatDirection(3, false)}},
      {"from up to right: up released before right pressed",
       {Hat(0, kUp)},
       {Hat(0, kRight)},
       {HatDirection(0, false), HatDirection(1, true)}},
      {"a tap of a hat direction within one read",
       {},
       {Hat(0, kDown), Hat(0, 0)},
       {HatDirection(2, true), HatDirection(2, false)}},
      {"the second hat's directions follow the first's",
       {},
       {Hat(1, kLeft)},
       {HatDirection(7, true)}},
      {"a further release before a classic press",
       {Button(5, true)},
       {Button(0, true), Button(5, false)},
       {FurtherButton(5, false), down1}},
      {"a classic release before a further press",
       {Button(0, true)},
       {Button(6, true), Button(0, false)},
       {up1, FurtherButton(6, true)}},
      {"a held direction told again is no change",
       {Hat(0, kUp)},
       {Hat(0, kUp | kRight)},
       {HatDirection(1, true)}},
      {"inputs past the last the engine has are not told",
       {},
       {Button(32, true), Hat(4, kUp), Axis(8, 0)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fresh state clears what the last case left held. Without it, the right direction held
    // after "from up to right" would add a release to the hat tap that follows.
    maker.start(1000, true, Gamepad(), 0, out);
    for (const auto& change : c.before) maker.change(change, 1000 * kMs, out);
    maker.endBatch(1000 * kMs, out);
    // Discards both the start's messages and those of the earlier read, leaving only what the
    // second read tells.
    out.take();
    for (const auto& change : c.changes) maker.change(change, 2000 * kMs, out);
    maker.endBatch(2000 * kMs, out);
    EXPECT_EQ(Messages(out.take()), c.expected);
  }
}

TEST_F(MakerTest, TheStartTellsHeldFurtherInputsThenEveryAxis) {
  StickState now = Gamepad();
  now.buttons = JOY_BUTTON1;
  now.further = std::uint64_t{1} << 9 | std::uint64_t{kLeft} << kHatBit0;
  now.furtherAxes = {0, 65535, 100, 200, 1, 2};  // the last two are not the stick's
  maker.start(10, true, now, 0, out);
  EXPECT_EQ(Messages(out.take()),
            (std::vector<Told>{kDeviceHere,
                               {MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0},
                               FurtherButton(9, true),
                               HatDirection(3, true),
                               {MM_JOY1MOVE, JOY_BUTTON1, 32768u << 16 | 32768u},
                               FurtherAxisAndMore(2, 0),
                               FurtherAxisAndMore(3, 65535),
                               FurtherAxisAndMore(4, 100),
                               FurtherAxis(5, 200)}));
}

// A stick's two further axes moved in one read reach the window as one movement, whatever
// their own periods say: the one not yet due goes along with the one that is.
TEST_F(MakerTest, AStickMovedDiagonallyIsToldAsOneMovement) {
  maker.start(10, true, Gamepad(), 0, out);
  out.take();
  batch(15, {Axis(2, 65535), Axis(3, 0)});
  EXPECT_EQ(Messages(out.take()),
            (std::vector<Told>{FurtherAxisAndMore(2, 65535), FurtherAxis(3, 0)}));
  // Axis 3 alone, then both within axis 3's period: axis 2 is due and takes axis 3 along.
  batch(30, {Axis(3, 1000)});
  EXPECT_EQ(Messages(out.take()), std::vector<Told>{FurtherAxis(3, 1000)});
  batch(32, {Axis(2, 0), Axis(3, 32768)});
  EXPECT_EQ(Messages(out.take()),
            (std::vector<Told>{FurtherAxisAndMore(2, 0), FurtherAxis(3, 32768)}));
  EXPECT_EQ(maker.dueNs(), JoyMessageMaker::kNever);
  // An axis of another stick that is not due waits for its own period.
  batch(40, {Axis(4, 5000)});
  EXPECT_EQ(Messages(out.take()), std::vector<Told>{FurtherAxis(4, 5000)});
  batch(45, {Axis(2, 100), Axis(4, 6000)});
  EXPECT_EQ(Messages(out.take()), std::vector<Told>{FurtherAxis(2, 100)});
  batch(50, {});
  EXPECT_EQ(Messages(out.take()), std::vector<Told>{FurtherAxis(4, 6000)});
  // The axes of two sticks told at one time are one movement too.
  batch(60, {Axis(2, 200), Axis(5, 8000)});
  EXPECT_EQ(Messages(out.take()),
            (std::vector<Told>{FurtherAxisAndMore(2, 200), FurtherAxis(5, 8000)}));
}

TEST_F(MakerTest, EachFurtherAxisHasItsOwnThresholdAndPeriod) {
  maker.setThreshold(600);
  maker.start(10, true, Gamepad(), 0, out);
  out.take();
  batch(20, {Axis(2, 32768 + 600), Axis(3, 32768 + 601)});  // only the second moved enough
  // 32768 + 601 = 33369; axis 2 moved exactly 600, which is not farther than the threshold.
  EXPECT_EQ(Messages(out.take()), std::vector<Told>{FurtherAxis(3, 33369)});

  // Axis 3 moves on every millisecond; axis 5 starts later, on its own schedule.
  for (int ms = 21; ms <= 40; ++ms) {
    if (ms < 25) {
      batch(ms, {Axis(3, ms * 1000)});
    } else {
      // Axis 3 was told at 20, so it is due again at 30 and 40. Axis 5 has rested since the start,
      // so it goes out at once at 25 with 60000 - 25000 = 35000, then at 35 with 25000. Its
      // position at 40, 20000, waits until 45.
      batch(ms, {Axis(3, ms * 1000), Axis(5, 60000 - ms * 1000)});
    }
  }
  EXPECT_EQ(Messages(out.take()),
            (std::vector<Told>{FurtherAxis(5, 35000), FurtherAxis(3, 30000), FurtherAxis(5, 25000),
                               FurtherAxis(3, 40000)}));
  // Both stopped at 40: each one's last position when its own period is up.
  EXPECT_EQ(maker.dueNs(), 45 * kMs);
  batch(45, {});
  EXPECT_EQ(Messages(out.take()), std::vector<Told>{FurtherAxis(5, 20000)});
  EXPECT_EQ(maker.dueNs(), JoyMessageMaker::kNever);  // axis 3 was told its last at 40
  // Axes 1 and 2 keep their classic message; an axis the stick lacks is never told.
  batch(100, {Axis(0, 0), Axis(7, 0)});
  // Only x changed, but the classic message carries both axes, so y is told again at its centre of
  // 32768.
  EXPECT_EQ(Messages(out.take()), (std::vector<Told>{{MM_JOY1MOVE, 0, 32768u << 16 | 0u}}));
}

TEST_F(MakerTest, AStickSeenAnewTellsWhatChangedOfItsFurtherInputs) {
  StickState before = Gamepad();
  before.further = std::uint64_t{1} << 3 | std::uint64_t{kUp} << kHatBit0;
  maker.start(10, true, before, 0, out);
  out.take();
  StickState after = Gamepad();
  after.further = std::uint64_t{1} << 4 | std::uint64_t{kUp} << kHatBit0;
  after.furtherAxes[1] = 1000;
  maker.resync(after, 500 * kMs, out);
  EXPECT_EQ(Messages(out.take()), (std::vector<Told>{kDeviceHere,
                                                     FurtherButton(3, false),
                                                     FurtherButton(4, true),
                                                     {MM_JOY1MOVE, 0, 32768u << 16 | 32768u},
                                                     FurtherAxisAndMore(2, 32768),
                                                     FurtherAxisAndMore(3, 1000),
                                                     FurtherAxisAndMore(4, 32768),
                                                     FurtherAxis(5, 32768)}));
}

}  // namespace
}  // namespace korvane::joystick
