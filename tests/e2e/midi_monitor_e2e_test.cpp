// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI monitor through the whole program: a PlayStation-type virtual pad, the real
// capture and services, the window, and each kind of output, a JACK synth that records
// what arrives or the built-in synth.
#include <gtest/gtest.h>

#include <QAction>

#include "PlayingFixture.h"
#include "ui/MidiMonitor.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[HorisontalAxis]\nxControllerID=0\nxChannel=3\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n";

class MonitorEndToEnd : public PlayingTest, public ::testing::WithParamInterface<bool> {
 protected:
  MonitorEndToEnd() : PlayingTest(kSettings) {}
  bool builtIn() const { return GetParam(); }

  // Waits until the monitor shows a line (past its time) that reads `expected`.
  static bool shows(const MidiMonitor& monitor, const QString& expected) {
    const bool found = RunUntil([&] {
      for (const QString& line : monitor.shownLines())
        if (line.section(" | ", 1) == expected) return true;
      return false;
    });
    EXPECT_TRUE(found) << expected.toStdString() << " not in\n"
                       << monitor.shownLines().join('\n').toStdString();
    return found;
  }

  VirtualStick pad{kDualShock4Pad};
};

// What the pad plays is in the monitor, in words with its channel and the name printed on
// the pad, whichever output plays it; on the JACK synth, the same messages arrive.
TEST_P(MonitorEndToEnd, WhatThePadPlaysIsShownByTheNamesOnThePad) {
  ASSERT_TRUE(pad.attach());
  for (const int stick : {0, 1, 2, 3}) pad.setAxis(stick, 32768);
  for (const int trigger : {4, 5}) pad.setAxis(trigger, 0);
  auto window = startPlaying(*services, records,
                             builtIn() ? QStringLiteral("Korvane synth (built-in)") : kTestSynth);
  ASSERT_TRUE(window);
  auto* open = window->findChild<QAction*>(QStringLiteral("MidiMonitorAction"));
  ASSERT_TRUE(open);
  open->trigger();
  auto* monitor = window->findChild<MidiMonitor*>();
  ASSERT_TRUE(monitor);

  pad.setButton(0, true);  // Cross
  EXPECT_TRUE(shows(*monitor, "1 | Note on C4 (60), velocity 127 | Cross | "));
  pad.setButton(0, false);
  EXPECT_TRUE(shows(*monitor, "1 | Note off C4 (60), velocity 0 (a note on) | Cross | "));
  pad.setAxis(0, 65535);
  EXPECT_TRUE(shows(*monitor, "3 | CC 1 Modulation = 120 | Left stick X | "));
  if (!builtIn()) {
    EXPECT_TRUE(await(3));
    const std::vector<Bytes> got = arrived();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], (Bytes{0x90, 60, 127}));
    EXPECT_EQ(got[1], (Bytes{0x90, 60, 0}));
    EXPECT_EQ(got.back(), (Bytes{0xB2, 1, 120}));
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, MonitorEndToEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BuiltInSynth" : "Jack"; });

}  // namespace
}  // namespace korvane::test
