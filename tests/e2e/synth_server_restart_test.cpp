// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synth across a JACK server that is killed and started again while it plays,
// in the window and in the rig: the loss is shown (the strip, the rig's standard error),
// the synth opens again by itself once a server is back, its ports connected to the
// playback as at first, and a press sounds again; no message box on the way.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayingFixture.h"
#include "support/JackAudioRecorder.h"
#include "support/ProgramRun.h"
#include "ui/StatusStrip.h"

namespace korvane::test {
namespace {

using namespace std::chrono_literals;

const QString kBuiltIn = QStringLiteral("Korvane synth (built-in)");
constexpr const char* kLeft = "Korvane:synth_left";
constexpr const char* kRight = "Korvane:synth_right";
constexpr const char* kSettings =
    "[Controllers]\n2=BUTTON Note 144 60 L B 0 T 127\n[Button1]\nb1ControllerID=0\n";

// Closes every modal box that opens, and keeps its text.
class BoxWatch {
 public:
  BoxWatch() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      texts.push_back(box->text().toStdString());
      box->close();
    });
    timer_.start();
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

// The synth's ports are connected to the system's playback: left to the first, right to
// the second.
bool PlaysToThePlayback(jack_client_t* client) {
  return RunUntil(
      [&] {
        jack_port_t* left = jack_port_by_name(client, kLeft);
        jack_port_t* right = jack_port_by_name(client, kRight);
        return left && right && jack_port_connected_to(left, "system:playback_1") &&
               jack_port_connected_to(right, "system:playback_2");
      },
      3000);
}

class SynthServerRestart : public PlayingTest {
 protected:
  SynthServerRestart() : PlayingTest(kSettings) {}

  void SetUp() override {
    PlayingTest::SetUp();
    if (HasFatalFailure()) return;
    recorder = std::make_unique<JackAudioRecorder>();
    ASSERT_TRUE(recorder->ok());
  }

  // The server killed: the test's own clients go with it (the program's keeper closes them
  // with its own, libjack frees them at the next opening otherwise), then it starts again.
  void restartServer(const std::function<void()>& whileDown = [] {}) {
    server.stop(SIGKILL);
    whileDown();
    recorder.reset();
    synth_.reset();
    ASSERT_TRUE(server.start());
    recorder = std::make_unique<JackAudioRecorder>();
    ASSERT_TRUE(recorder->ok());
  }

  // A press of the first button is heard, and its release ends it.
  void pressIsHeard(VirtualStick& stick) {
    ASSERT_TRUE(RunUntil([&] { return recorder->connectFrom(kLeft, kRight); }, 3000));
    recorder->listen(1e-3f);
    stick.setButton(0, true);
    EXPECT_TRUE(RunUntil([&] { return recorder->peak() > 0.005f; }, 3000))
        << "peak " << recorder->peak();
    stick.setButton(0, false);
    RunFor(50);
  }

  std::unique_ptr<JackAudioRecorder> recorder;
};

TEST_F(SynthServerRestart, TheWindowShowsTheLossAndTheSynthSoundsAgainWithoutABox) {
  VirtualStick stick;
  ASSERT_TRUE(stick.attach());
  const auto window = startPlaying(*services, records, kBuiltIn);
  ASSERT_TRUE(window);
  StatusStrip& strip = *ui(*window).Strip;
  BoxWatch boxes;
  pressIsHeard(stick);
  EXPECT_EQ(strip.outputText(), "Connected: " + kBuiltIn);

  restartServer([&] {
    EXPECT_TRUE(
        RunUntil([&] { return strip.outputText() == "Lost - reconnecting: " + kBuiltIn; }, 3000))
        << strip.outputText().toStdString();
    stick.setButton(0, true);  // played while lost: dropped without a word
    RunFor(100);
    stick.setButton(0, false);
  });
  const auto back = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunUntil([&] { return strip.outputText() == "Connected: " + kBuiltIn; }, 3000))
      << strip.outputText().toStdString();
  std::printf("the strip says Connected %lld ms after the server's start\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - back)
                                         .count()));
  EXPECT_TRUE(PlaysToThePlayback(recorder->client()));
  pressIsHeard(stick);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{});
}

// Choosing another output while the synth is lost closes it quietly.
TEST_F(SynthServerRestart, ALostSynthIsLeftForAnotherOutputWithoutABox) {
  VirtualStick stick;
  ASSERT_TRUE(stick.attach());
  const auto window = startPlaying(*services, records, kBuiltIn);
  ASSERT_TRUE(window);
  StatusStrip& strip = *ui(*window).Strip;
  BoxWatch boxes;
  stick.setButton(0, true);  // held as the server goes
  RunFor(50);
  server.stop(SIGKILL);
  ASSERT_TRUE(
      RunUntil([&] { return strip.outputText() == "Lost - reconnecting: " + kBuiltIn; }, 3000))
      << strip.outputText().toStdString();
  ASSERT_TRUE(chooseOutput(*window, QString()));  // None
  RunFor(100);
  EXPECT_EQ(ui(*window).MidiOut, 0u);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{});
  stick.setButton(0, false);
}

// The rig says it on its standard error, and its synth comes back the same way.
TEST_F(SynthServerRestart, TheRigSaysItAndItsSynthComesBack) {
  WriteFile(settings, kSettings);
  ProgramRun rig(KORVANE_PROGRAM, dir / "out.txt", dir / "err.txt");
  ASSERT_TRUE(rig.start(
      {"--no-window", "--settings", settings.string(), "--output", kBuiltIn.toStdString()}));
  ASSERT_TRUE(PlaysToThePlayback(recorder->client())) << ReadFile(dir / "err.txt");
  const auto says = [&](const std::string& line) {
    return RunUntil([&] { return ReadFile(dir / "err.txt").find(line) != std::string::npos; },
                    3000);
  };
  // Each state names the output.
  const std::string output = "korvane: output " + kBuiltIn.toStdString();
  restartServer([&] { EXPECT_TRUE(says(output + " lost - reconnecting\n")); });
  EXPECT_TRUE(says(output + " connected\n")) << ReadFile(dir / "err.txt");
  EXPECT_TRUE(PlaysToThePlayback(recorder->client()));
  rig.signal(SIGTERM);
  EXPECT_EQ(rig.waitForExit(), 0) << ReadFile(dir / "err.txt");
}

}  // namespace
}  // namespace korvane::test
