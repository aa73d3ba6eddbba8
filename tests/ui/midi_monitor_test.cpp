// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QScrollBar>

#include "WindowFixture.h"
#include "ui/MidiMonitor.h"

namespace korvane::test {
namespace {

constexpr const char* kDefinitions =
    "[Controllers]\n"
    "1=SLIDER Cutoff 176 74 L B 0 T 127\n"
    "2=SLIDER PitchBend 224 L H B 0 T 16383\n"
    "3=BUTTON Note 144 60 L B 0 T 100\n"
    "4=NOTE Lead Note D4 Velocity 90\n"
    "[HorisontalAxis]\nxChannel=2\nxControllerID=0\n"
    "[VerticalAxis]\nyChannel=1\nyControllerID=1\n"
    "[Button1]\nb1Channel=10\nb1ControllerID=0\n"
    "[Button2]\nb2Channel=1\nb2ControllerID=1\n";

class MidiMonitorTest : public WindowTest {
 protected:
  void TearDown() override {
    monitor_ = nullptr;
    WindowTest::TearDown();
  }
  // The window, playing an Xbox-type pad, and its monitor opened by the window's action.
  MidiMonitor& openPlaying() {
    RecordingServices::Joystick pad;
    pad.name = "Pad A";
    pad.axes = 6;
    pad.buttons = 11;
    pad.padMake = PadMake::Xbox360;
    pad.guid = "03000000a1";
    services.joysticks = {pad};
    writeSettings(kDefinitions);
    TJoyCntrl& w = open();
    choose(ui(w).OutPuts, 1);
    click(ui(w).Start);
    EXPECT_TRUE(ui(w).Capturing);
    // The action is in the window's context menu too, and its key opens the monitor.
    EXPECT_EQ(w.contextMenuPolicy(), Qt::ActionsContextMenu);
    const auto* action = w.findChild<QAction*>("MidiMonitorAction");
    EXPECT_TRUE(action && w.actions().contains(action));
    QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier);
    EXPECT_SOON(w.findChild<MidiMonitor*>() != nullptr);
    monitor_ = w.findChild<MidiMonitor*>();
    EXPECT_TRUE(monitor_ && monitor_->isVisible());
    return *monitor_;
  }
  // Waits until a line after the first `after` reads `expected` (past its time).
  static void expectShown(const MidiMonitor& monitor, int after, const QString& expected) {
    const auto found = [&] {
      const QStringList lines = monitor.shownLines();
      for (int i = after; i < lines.size(); ++i)
        if (lines[i].section(" | ", 1) == expected) return true;
      return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(found)) << monitor.shownLines().join('\n').toStdString();
  }

 private:
  MidiMonitor* monitor_ = nullptr;
};

// What the pad plays reaches the monitor in words, with its channel and the pad's own name
// of the input, each message of a press and a release, whatever its kind.
TEST_F(MidiMonitorTest, EachMessageInWordsWithItsChannelAndInput) {
  MidiMonitor& monitor = openPlaying();
  struct Case {
    unsigned message;
    std::uint32_t wParam, lParam;
    const char* line;
  } cases[] = {
      {MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0,
       "10 | Note on C4 (60), velocity 100 | A | "},
      {MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0, "10 | Note off C4 (60), velocity 0 (a note on) | A | "},
      {MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON2, 0,
       "1 | Note on D4 (62), velocity 90 | B | "},
      {MM_JOY1BUTTONUP, JOY_BUTTON2CHG, 0, "1 | Note off D4 (62), velocity 64 | B | "},
      {MM_JOY1MOVE, 0, 65535u | 32768u << 16, "2 | CC 74 Cutoff = 120 | Left stick X | "},
      // The stick's Y is up at 0: the bend goes up, then down to its bottom.
      {MM_JOY1MOVE, 0, 65535u | 0u << 16, "1 | Pitch bend +8188 | Left stick Y | "},
      {MM_JOY1MOVE, 0, 65535u | 65535u << 16, "1 | Pitch bend -8192 | Left stick Y | "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const int before = static_cast<int>(monitor.shownLines().size());
    ASSERT_TRUE(services.post(c.message, c.wParam, c.lParam));
    expectShown(monitor, before, c.line);
  }
  // Every line has its time of day.
  for (const QString& line : monitor.shownLines())
    EXPECT_TRUE(QTime::fromString(line.section(" | ", 0, 0), "HH:mm:ss.zzz").isValid())
        << line.toStdString();
}

// Panic's messages are shown as Panic's, all 48 of them.
TEST_F(MidiMonitorTest, PanicsMessagesAreShownAsPanics) {
  MidiMonitor& monitor = openPlaying();
  click(ui(*window).Panic);
  expectShown(monitor, 0, "16 | CC 120 = 0 | Panic | ");
  int panics = 0;
  for (const QString& line : monitor.shownLines()) panics += line.contains("| Panic |");
  EXPECT_EQ(panics, 48);
}

// A monitor on a ring of its own, fed directly: the bounds and the buttons.
class MonitorOnItsOwn : public ::testing::Test {
 protected:
  void send(int count) {
    for (int i = 0; i < count; ++i, ++sent_)
      ring.push(0xB0 | (std::uint32_t{7} << 8) | (std::uint32_t(sent_ % 128) << 16),
                SentOrigin::Other, nullptr, 0);
  }
  QString message(int row) const {
    return monitor.rows()
        .data(monitor.rows().index(row, MonitorRows::Message), Qt::DisplayRole)
        .toString();
  }
  int shown() const { return monitor.rows().rowCount(); }
  void restart() { sent_ = 0; }  // the next message's value is 0

  SentRing ring;
  MidiMonitor monitor{ring, {}};

 private:
  int sent_ = 0;
};

// More than the monitor shows, between two looks or over many: it shows its last 500 rows,
// and says how many messages it did not show.
TEST_F(MonitorOnItsOwn, ShowsItsLastRowsAndSaysWhatItDidNotShow) {
  struct Case {
    std::vector<int> batches;  // sent before each look
    const char* first;         // the first row's message
    const char* last;
  } cases[] = {
      {{10}, "CC 7 Volume = 0", "CC 7 Volume = 9"},
      // 300 + 300 shown, the oldest 100 scrolled away.
      {{300, 300}, "CC 7 Volume = 100", "CC 7 Volume = 87"},
      // 600 at once: more than the ring holds; the last 499 shown below the count.
      {{600}, "\u2026 101 messages not shown", "CC 7 Volume = 87"},
      // 510 at once: the ring holds them, the rows do not.
      {{510}, "\u2026 11 messages not shown", "CC 7 Volume = 125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    monitor.clearButton()->click();
    for (int batch : c.batches) {
      send(batch);
      monitor.take();
    }
    int total = 0;
    for (int batch : c.batches) total += batch;
    EXPECT_EQ(shown(), std::min(total, MonitorRows::kRows));
    EXPECT_EQ(message(0), c.first);
    EXPECT_EQ(message(shown() - 1), c.last);
    restart();
  }
}

// Pause holds the list still and counts what it does not show; Clear empties it.
TEST_F(MonitorOnItsOwn, PauseCountsAndClearEmpties) {
  send(3);
  monitor.take();
  ASSERT_EQ(shown(), 3);
  monitor.pauseButton()->click();
  EXPECT_TRUE(monitor.paused());
  send(700);  // more than the ring holds: counted all the same
  monitor.take();
  EXPECT_EQ(shown(), 3);
  monitor.pauseButton()->click();
  EXPECT_FALSE(monitor.paused());
  ASSERT_EQ(shown(), 4);
  EXPECT_EQ(message(3), "\u2026 700 messages not shown");
  send(2);
  monitor.take();
  EXPECT_EQ(shown(), 6);
  monitor.clearButton()->click();
  EXPECT_EQ(shown(), 0);
  send(1);
  monitor.take();
  EXPECT_EQ(shown(), 1);
}

// The newest row stays in sight unless the player scrolled up.
TEST_F(MonitorOnItsOwn, FollowsTheNewestUnlessScrolledUp) {
  monitor.resize(500, 300);
  monitor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&monitor));
  QScrollBar* bar = monitor.view()->verticalScrollBar();
  send(200);
  monitor.take();
  EXPECT_SOON(bar->maximum() > 0 && bar->value() == bar->maximum());
  bar->setValue(0);  // scrolled up to read
  send(50);
  monitor.take();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), 0);
  bar->setValue(bar->maximum());  // back at the bottom: it follows again
  send(50);
  monitor.take();
  EXPECT_SOON(bar->value() == bar->maximum());
  EXPECT_EQ(monitor.view()->rowAt(monitor.view()->viewport()->height() - 2), shown() - 1);
}

}  // namespace
}  // namespace korvane::test
