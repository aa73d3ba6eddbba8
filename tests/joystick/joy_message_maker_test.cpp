// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's rules on a clock of the test's own: when movement messages go out, and
// that every press and release is told in order.
#include <gtest/gtest.h>

#include <vector>

#include "joystick/JoyMessageMaker.h"
#include "services/MultimediaServices.h"

namespace korvane::joystick {
namespace {

constexpr std::int64_t kMs = 1'000'000;

struct Recorder : JoyRecordSink {
  std::vector<JoyRecord> records;
  void put(const JoyRecord& record) override { records.push_back(record); }
  std::vector<JoyRecord> take() { return std::exchange(records, {}); }
};

InputChange Axis(int index, int position) {
  return {InputKind::Axis, static_cast<std::uint8_t>(index), position};
}
InputChange Button(int index, bool down) {
  return {InputKind::Button, static_cast<std::uint8_t>(index), down ? 1 : 0};
}

class MakerTest : public ::testing::Test {
 protected:
  // A capture with period `period` ms started at time 0 with the stick centred.
  void start(unsigned period, unsigned threshold = 0) {
    maker.setThreshold(threshold);
    maker.start(period, true, StickState{}, 0, out);
    out.take();
  }
  // One wake-up at `ms` that reads `changes`.
  void batch(std::int64_t ms, std::initializer_list<InputChange> changes) {
    for (const auto& c : changes) maker.change(c, ms * kMs, out);
    maker.endBatch(ms * kMs, out);
  }
  JoyMessageMaker maker;
  Recorder out;
};

TEST_F(MakerTest, TheStartTellsHeldButtonsThenWhereTheStickIs) {
  maker.start(10, true, StickState{100, 200, JOY_BUTTON2}, 5 * kMs, out);
  const auto r = out.take();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(r[0].wParam, JOY_BUTTON2CHG | JOY_BUTTON2);
  EXPECT_EQ(r[1].message, MM_JOY1MOVE);
  EXPECT_EQ(r[1].lParam, 200u << 16 | 100u);
  EXPECT_EQ(r[1].atNs, 5 * kMs);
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
  const std::int64_t times[] = {35, 45, 55};
  for (std::size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].atNs, times[i] * kMs);
    EXPECT_EQ(r[i].lParam, static_cast<std::uint32_t>(2000 + times[i]) << 16 | (1000 + times[i]));
  }
  // The stick stopped at 60: its last position is held back until the period is up, then
  // goes out, and nothing more follows.
  EXPECT_EQ(maker.dueNs(), 65 * kMs);
  batch(65, {});
  r = out.take();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].lParam, 2060u << 16 | 1060u);
  EXPECT_EQ(maker.dueNs(), JoyMessageMaker::kNever);
}

TEST_F(MakerTest, TheThresholdCountsFromTheLastToldPositionAlsoForHeldMovements) {
  maker.setThreshold(600);
  maker.start(10, true, StickState{30000, 30000, 0}, 0, out);
  out.take();
  batch(20, {Axis(0, 30600)});  // exactly the threshold: not farther
  EXPECT_TRUE(out.take().empty());
  EXPECT_EQ(maker.dueNs(), JoyMessageMaker::kNever);
  batch(21, {Axis(0, 30601)});
  ASSERT_EQ(out.take().size(), 1u);
  batch(22, {Axis(1, 29000)});  // held back for the period...
  EXPECT_EQ(maker.dueNs(), 31 * kMs);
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
      {"buttons beyond the second and hats are not told",
       {Button(2, true), {InputKind::Hat, 0, 1}},
       {}},
      {"the movement after the buttons of its read",
       {Axis(0, 5000), Button(0, true)},
       {{MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1}, {MM_JOY1MOVE, JOY_BUTTON1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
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
  EXPECT_EQ(out.take().size(), 5u);
}

TEST_F(MakerTest, AStickSeenAnewIsComparedWithWhatWasTold) {
  start(10, 100);
  batch(20, {Button(0, true)});
  out.take();
  maker.resync(StickState{20000, 32768, JOY_BUTTON2}, 500 * kMs, out);
  const auto r = out.take();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].message, MM_JOY1BUTTONUP);
  EXPECT_EQ(r[0].wParam, JOY_BUTTON1CHG | JOY_BUTTON2);
  EXPECT_EQ(r[1].message, MM_JOY1BUTTONDOWN);
  EXPECT_EQ(r[2].message, MM_JOY1MOVE);
  EXPECT_EQ(r[2].lParam, 32768u << 16 | 20000u);
}

}  // namespace
}  // namespace korvane::joystick
