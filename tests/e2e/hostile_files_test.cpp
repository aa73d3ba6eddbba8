// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile files beside the settings, through the whole program on the real services: a
// pad mapping file of 40,000 pads, one of 100 MB, a FIFO or a folder in its place, and a
// settings file of 10,000 sets. The window answers throughout (a timer on its thread keeps
// ticking), plays a press, tells a refused mapping file in the strip, lists the pads and
// the sets in its set-up window and closes; the rig plays and its stop ends what is held.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "PlayingFixture.h"
#include "host/Rig.h"
#include "support/Soon.h"
#include "ui/SetsBox.h"
#include "ui/SetupWindow.h"
#include "ui/StatusStrip.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n";
const Bytes kNoteOn{0x90, 0x3C, 0x7F}, kNoteOff{0x90, 0x3C, 0x00};

// A timer that ticks every 10 ms on this thread, the window's: the longest time between two
// ticks is the longest time the window did not answer.
class Pinger {
 public:
  Pinger() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = std::chrono::steady_clock::now();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    timer_.start();
  }
  double longestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

 private:
  QTimer timer_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longest_{};
};

// Runs `work` on this thread while a watchdog waits: work that hangs ends the run with a
// message after a generous bound rather than at the test's time limit.
void Bounded(const char* what, const std::function<void()>& work) {
  std::promise<void> ended;
  std::thread watchdog([what, done = ended.get_future()] {
    if (done.wait_for(20s) == std::future_status::ready) return;
    std::fprintf(stderr, "%s did not end within 20 s\n", what);
    std::abort();
  });
  work();
  ended.set_value();
  watchdog.join();
}

struct Hostile {
  const char* name;
  // Puts the hostile file in place, beside the settings or into their text.
  std::function<void(const fs::path& dir, std::string& settings)> make;
  bool refused;  // a mapping file that is refused
};

void PrintTo(const Hostile& hostile, std::ostream* os) {
  *os << hostile.name;
}

std::string ManyPads() {
  std::string text;
  char line[80];
  for (unsigned i = 0; i < 40000; ++i) {
    std::snprintf(line, sizeof line, "03000000%08x0000beef00000000,Pad,a:b0,platform:Linux,\n", i);
    text += line;
  }
  return text;
}

const Hostile kHostile[] = {
    {"ManyPads",
     [](const fs::path& dir, std::string&) { WriteFile(dir / "gamecontrollerdb.txt", ManyPads()); },
     true},
    {"HundredMegabytes",
     [](const fs::path& dir, std::string&) {
       WriteFile(dir / "gamecontrollerdb.txt", "");
       fs::resize_file(dir / "gamecontrollerdb.txt", std::uintmax_t{100} << 20);
     },
     true},
    {"Fifo",
     [](const fs::path& dir, std::string&) {
       ASSERT_EQ(::mkfifo((dir / "gamecontrollerdb.txt").c_str(), 0600), 0);
     },
     true},
    {"Folder",
     [](const fs::path& dir, std::string&) { fs::create_directory(dir / "gamecontrollerdb.txt"); },
     true},
    {"TenThousandSets",
     [](const fs::path&, std::string& settings) {
       settings += "[Sets]\nActive=Set 5000\n";
       // Each set's own button is one that the test does not press.
       for (int i = 0; i < 10000; ++i)
         settings += "\n[Set.Set " + std::to_string(i) + "]\nButton=Button" +
                     std::to_string(i % 20 + 10) +
                     "\nSettings/Resolution=10\nSettings/Period=10\nButton1/b1ControllerID=0\n"
                     "Button1/b1Channel=1\nHorisontalAxis/xControllerID=0\n";
     },
     false},
};

class HostileFiles : public PlayingTest, public ::testing::WithParamInterface<Hostile> {
 protected:
  HostileFiles() : PlayingTest(kSettings) {}
  void SetUp() override {
    PlayingTest::SetUp();
    std::string text = kSettings;
    GetParam().make(dir.path(), text);
    WriteFile(settings, text);
  }
};

TEST_P(HostileFiles, TheWindowAnswersThroughoutPlaysAndCloses) {
  VirtualStick pad(kXbox360Pad);
  ASSERT_TRUE(pad.attach());
  Pinger ping;
  auto mapped = CreateSystemServices(settings);  // the mapping file beside the settings
  std::unique_ptr<TJoyCntrl> window;
  Bounded("the window's start", [&] { window = startPlaying(*mapped, records); });
  ASSERT_TRUE(window);
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
  pad.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOff});

  QTest::mouseClick(ui(*window).Start, Qt::LeftButton);  // stopped: the strip tells why
  ASSERT_FALSE(ui(*window).Capturing);
  if (GetParam().refused) {
    EXPECT_SOON(ui(*window).Strip->padText().startsWith(
        "Pad mappings not read: " +
        QString::fromStdString((dir / "gamecontrollerdb.txt").string())));
  } else {
    EXPECT_SOON(ui(*window).Strip->padText().startsWith("Stopped: "));
    EXPECT_EQ(window->windowTitle(), "Korvane - Set 5000");
  }
  RunFor(600);  // the strip's looks at the pad, every half second
  // The set-up window lists the pads and the sets.
  QTest::mouseClick(ui(*window).JoySetup, Qt::LeftButton);
  auto* setup = window->findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(setup));
  if (!GetParam().refused) {
    auto* sets = setup->sets()->findChild<QComboBox*>("sets");
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->count(), 10000);
    EXPECT_EQ(sets->currentText(), "Set 5000");
  }
  RunFor(100);
  setup->close();
  Bounded("the window's close", [&] {
    window->close();
    window.reset();
    mapped.reset();
  });
  RunFor(30);  // a tick after the close: its time counts too
  std::printf("the window's thread answered within %.1f ms throughout\n", ping.longestMs());
#if !defined(__SANITIZE_ADDRESS__)  // instrumented, reading 10,000 sets alone takes 0.6 s
  EXPECT_LT(ping.longestMs(), 1000.0);
#endif
}

TEST_P(HostileFiles, TheRigPlaysAndItsStopEndsWhatIsHeld) {
  VirtualStick pad(kXbox360Pad);
  ASSERT_TRUE(pad.attach());
  auto mapped = CreateSystemServices(settings);
  Rig rig(*mapped, records, settings, {kTestSynth.toStdString(), true, {}});
  std::string error;
  int status = -1;
  Bounded("the rig's start", [&] { status = rig.begin(error); });
  ASSERT_EQ(status, 0) << error;
  ASSERT_TRUE(RunUntil([&] { return rig.capturing(); }));
  RunFor(100);  // whatever the resting places send
  arrived();
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
  Bounded("the rig's stop", [&] { rig.stop(); });
  const std::vector<Bytes> ended = next(1);
  ASSERT_FALSE(ended.empty());
  EXPECT_EQ(ended.front(), kNoteOff);
  if (GetParam().refused) {
    EXPECT_EQ(mapped->joyGetPadMappingsRefused().rfind("Pad mappings not read: ", 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(BesideTheSettings, HostileFiles, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
