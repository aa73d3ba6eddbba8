// SPDX-License-Identifier: GPL-3.0-or-later
// The strum and the arpeggio through the whole program: a virtual joystick, the real
// capture, the tempo clock's thread, the window and a JACK synth that records what arrives
// and when (by the server's frames). A strum's notes arrive in the order of the sweep with
// its speed's velocity; an arpeggio's steps arrive on the clock's grid, and every way of
// ending the playing ends it with no note left sounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "PlayingFixture.h"

namespace korvane::test {
namespace {

constexpr const char* kSetUp =
    "Settings/Resolution=10\nSettings/Period=10\nAxis3/ControllerID=0\n"
    "Button3/ControllerID=0\nButton4/ControllerID=1\n";
const std::string kSettings = std::string(
                                  "[Controllers]\n"
                                  "1=STRUM Strum\n"
                                  "2=CHORD C Root C4 Chord Major Play Strum\n"
                                  "3=ARPEGGIO Arp Root C4 Intervals 0 4 7\n"
                                  "[Settings]\nResolution=10\nPeriod=10\n"
                                  "[Axis3]\nControllerID=0\n"
                                  "[Button3]\nControllerID=0\n"
                                  "[Button4]\nControllerID=1\n"
                                  "[Tempo]\nBPM=120\n"
                                  "[Sets]\nActive=One\nNext=Button9\n"
                                  "[Set.One]\n") +
                              kSetUp + "[Set.Two]\n" + kSetUp;

constexpr int kStrumAxis = 2, kChord = 2, kArpeggio = 3, kNext = 8;
constexpr double kFramesPerMs = 48.0;  // the test server's 48 kHz

// The sweep's time as the engine reads it: the test's own steps, so that a quick sweep stays
// quick however late a loaded machine runs the window's thread.
std::int64_t gSweepNs = 0;
constexpr std::int64_t kMsNs = 1'000'000;

bool IsOn(const Bytes& b) {
  return b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] != 0;
}
bool IsOff(const Bytes& b) {
  return b.size() == 3 && ((b[0] & 0xF0) == 0x80 || ((b[0] & 0xF0) == 0x90 && b[2] == 0));
}

class StrumArpeggio : public PlayingTest {
 protected:
  StrumArpeggio() : PlayingTest(kSettings) {}
  void SetUp() override {
    PlayingTest::SetUp();
    ASSERT_TRUE(pad.attach());
  }
  // What arrived since the last call, with the server's frame it arrived at.
  std::vector<ReceivedEvent> received() { return synth().take(); }
  // Every note started among `events` ended there, or by a channel's All Notes Off.
  static bool NothingLeftSounding(const std::vector<Bytes>& events) {
    std::map<std::pair<int, int>, int> sounding;
    for (const Bytes& b : events) {
      if (IsOn(b)) ++sounding[{b[0] & 0x0F, b[1]}];
      if (IsOff(b) && sounding[{b[0] & 0x0F, b[1]}] > 0) --sounding[{b[0] & 0x0F, b[1]}];
      if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 123)
        for (auto& [key, count] : sounding)
          if (key.first == (b[0] & 0x0F)) count = 0;
    }
    return std::all_of(sounding.begin(), sounding.end(),
                       [](const auto& entry) { return entry.second == 0; });
  }

  VirtualStick pad{kGamepad};
};

TEST_F(StrumArpeggio, AStrumsNotesArriveInTheOrderOfTheSweepWithItsVelocity) {
  gSweepNs = 1000 * kMsNs;
  records.Strum.now = [] { return gSweepNs; };
  pad.setAxis(kStrumAxis, 0);
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  pad.setButton(kChord, true);
  RunFor(50);
  EXPECT_TRUE(arrived().empty());  // the chord button chooses and sounds nothing
  gSweepNs += 50 * kMsNs;
  // A quick sweep down: the whole travel in 40 ms.
  for (int i = 1; i <= 8; ++i) {
    pad.setAxis(kStrumAxis, static_cast<std::uint16_t>(65535 * i / 8));
    gSweepNs += 5 * kMsNs;
    RunFor(5);
  }
  const auto fast = next(3);
  ASSERT_EQ(fast.size(), 3u);
  EXPECT_EQ((std::vector<int>{fast[0][1], fast[1][1], fast[2][1]}), (std::vector<int>{60, 64, 67}));
  // Loud: the step that crossed a place covered an eighth of the travel or more in the
  // capture's period of 10 ms.
  for (const Bytes& b : fast) EXPECT_GT(b[2], 60) << "a quick sweep is loud";
  // A slow one up, over about a second: high to low, each struck again, quietly.
  for (int i = 19; i >= 0; --i) {
    pad.setAxis(kStrumAxis, static_cast<std::uint16_t>(65535 * i / 20));
    gSweepNs += 50 * kMsNs;
    RunFor(50);
  }
  const auto slow = next(6);
  std::vector<int> struck;
  for (const Bytes& b : slow) {
    if (IsOn(b)) {
      struck.push_back(b[1]);
      EXPECT_LT(b[2], 20) << "a slow sweep is soft";
      EXPECT_GE(b[2], 1);
    }
  }
  EXPECT_EQ(struck, (std::vector<int>{67, 64, 60}));
  std::printf("strum velocities: quick sweep %d %d %d, slow sweep %d %d %d\n", fast[0][2],
              fast[1][2], fast[2][2], slow[1][2], slow[3][2], slow[5][2]);
  // The chord's release ends every note.
  pad.setButton(kChord, false);
  EXPECT_TRUE(NothingLeftSounding([&] {
    std::vector<Bytes> all = fast;
    all.insert(all.end(), slow.begin(), slow.end());
    for (const Bytes& b : next(3)) all.push_back(b);
    return all;
  }()));
}

TEST_F(StrumArpeggio, AnArpeggioAt120BpmInSixteenthsArrivesEvery125Ms) {
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  received();
  pad.setButton(kArpeggio, true);
  RunFor(4100);  // 33 steps
  pad.setButton(kArpeggio, false);
  // Until the window took the release and its note off has come (a loaded machine may take
  // a while).
  std::vector<ReceivedEvent> events;
  std::vector<Bytes> bytes;
  RunUntil(
      [&] {
        for (ReceivedEvent& e : received()) {
          bytes.push_back(e.bytes);
          events.push_back(std::move(e));
        }
        return records.Arpeggio.count == 0 && NothingLeftSounding(bytes);
      },
      3000);
  std::vector<double> onsMs;
  std::vector<int> notes;
  for (const ReceivedEvent& e : events) {
    if (!IsOn(e.bytes)) continue;
    onsMs.push_back((static_cast<double>(e.cycle) + e.frame) / kFramesPerMs);
    notes.push_back(e.bytes[1]);
  }
  ASSERT_GE(onsMs.size(), 28u);
  EXPECT_LE(onsMs.size(), 35u);
  constexpr int kUp[] = {60, 64, 67};
  for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i], kUp[i % 3]) << i;
  std::vector<double> intervals, offBy;
  for (std::size_t i = 1; i < onsMs.size(); ++i) {
    intervals.push_back(onsMs[i] - onsMs[i - 1]);
    offBy.push_back(std::abs(intervals.back() - 125.0));
  }
  std::sort(intervals.begin(), intervals.end());
  std::sort(offBy.begin(), offBy.end());
  std::printf(
      "arpeggio at 120 BPM, 1/16: %zu intervals, off 125 ms by median %.2f ms, p99 %.2f ms, "
      "most %.2f ms\n",
      offBy.size(), offBy[offBy.size() / 2], offBy[offBy.size() * 99 / 100], offBy.back());
  // Far from the measured figures: this says the steps keep the grid at all, also on a
  // machine loaded enough to hold the window's thread up once or twice.
  EXPECT_NEAR(intervals[intervals.size() / 2], 125.0, 2.0);
  EXPECT_LE(offBy[offBy.size() * 9 / 10], 10.0);
  EXPECT_TRUE(NothingLeftSounding(bytes));
  RunFor(300);
  EXPECT_TRUE(received().empty()) << "the arpeggio went on after its release";
}

// Every way of ending the playing ends the arpeggio, with no note left sounding.
TEST_F(StrumArpeggio, StopPanicASetSwitchAndTheCloseEndTheArpeggio) {
  enum class End { Stop, Panic, SetSwitch, Close };
  const struct {
    End end;
    const char* name;
  } cases[] = {{End::Stop, "Stop"},
               {End::Panic, "Panic"},
               {End::SetSwitch, "a set switch"},
               {End::Close, "the close"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(settings, kSettings);
    const auto services = CreateSystemServices();
    Records records;
    auto window = startPlaying(*services, records);
    ASSERT_TRUE(window);
    pad.setButton(kArpeggio, true);
    ASSERT_TRUE(await(4));  // two steps
    switch (c.end) {
      case End::Stop:
        QTest::mouseClick(ui(*window).Start, Qt::LeftButton);
        break;
      case End::Panic:
        QTest::mouseClick(ui(*window).Panic, Qt::LeftButton);
        break;
      case End::SetSwitch:
        pad.setButton(kNext, true);
        RunFor(40);
        pad.setButton(kNext, false);
        ASSERT_TRUE(RunUntil([&] { return window->windowTitle() == "Korvane - Two"; }));
        break;
      case End::Close:
        window->close();
        break;
    }
    RunFor(400);  // three steps' time: nothing more may start
    std::vector<Bytes> all = arrived();
    EXPECT_TRUE(NothingLeftSounding(all));
    int starts = 0;
    for (const Bytes& b : all) starts += IsOn(b);
    EXPECT_LE(starts, 3) << "the arpeggio went on";
    RunFor(300);
    const std::vector<Bytes> after = arrived();
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), IsOn)) << "a step after the end";
    window.reset();
    pad.setButton(kArpeggio, false);
    RunFor(30);
    arrived();
  }
}

}  // namespace
}  // namespace korvane::test
