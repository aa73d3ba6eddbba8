// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on the real services: a jackd of the test's own, a JACK synth that
// records what arrives, SDL's virtual joysticks, and a settings file in a folder of its own.
// startPlaying() does what a musician does first: opens the main window, chooses the synth
// in the output list and presses Start.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/JackReceiver.h"
#include "support/JackServer.h"
#include "support/TempDir.h"
#include "support/VirtualStick.h"
#include "support/WindowControls.h"
#include "system/SystemServices.h"
#include "ui/JoyCntrl.h"

namespace korvane::test {

using Bytes = std::vector<std::uint8_t>;

inline const QString kTestSynth = QStringLiteral("TestSynth:midi_in (JACK)");

class PlayingTest : public ::testing::Test {
 protected:
  // `settingsText`: the settings file the window starts from. `jackPeriod`: the server's
  // frames per cycle, for a test whose question is exact messages rather than a loaded
  // machine's late cycles (the JACK tests own that); a period set for the run wins, and
  // nullptr keeps the server's own.
  explicit PlayingTest(std::string settingsText, const char* jackPeriod = nullptr)
      : settingsText_(std::move(settingsText)), jackPeriod_(jackPeriod) {}

  void SetUp() override {
    jack_set_error_function([](const char*) {});  // the wait for the server is noisy
    if (jackPeriod_) ::setenv("KORVANE_TEST_JACK_PERIOD", jackPeriod_, 0);
    ASSERT_TRUE(server.start());
    synth_ = std::make_unique<JackReceiver>("TestSynth", "midi_in");
    ASSERT_TRUE(synth().ok());
    ASSERT_TRUE(sdl.ok());
    settings = dir / "korvane.ini";
    WriteFile(settings, settingsText_);
  }

  // Opens the main window on `on` and `with`, chooses `output` in the output list as a user
  // does (opens the list and clicks the entry) and presses Start, then drops whatever the
  // inputs' resting places sent. Null, with the failure recorded, when a step failed.
  std::unique_ptr<TJoyCntrl> startPlaying(MultimediaServices& on, Records& with,
                                          const QString& output = kTestSynth) {
    auto window = std::make_unique<TJoyCntrl>(on, with, settings);
    TJoyCntrl& w = *window;
    w.show();
    const bool listed = QTest::qWaitFor([&] { return ui(w).OutPuts->findText(output) > 0; });
    EXPECT_TRUE(listed) << output.toStdString() << " is not in the output list";
    if (!listed || !chooseOutput(w, output)) return nullptr;
    const bool opened = QTest::qWaitFor([&] { return ui(w).MidiOut != 0; });
    EXPECT_TRUE(opened) << output.toStdString() << " did not open";
    if (!opened) return nullptr;
    QTest::mouseClick(ui(w).Start, Qt::LeftButton);
    EXPECT_TRUE(ui(w).Capturing) << "Start did not capture the joystick";
    if (!ui(w).Capturing) return nullptr;
    RunFor(100);  // whatever the inputs' resting places send
    arrived();
    return window;
  }
  std::unique_ptr<TJoyCntrl> startPlaying() { return startPlaying(*services, records); }

  // Chooses `entry` (empty: the first, None) in the output list as a user does; false, with
  // the failure recorded, when it could not.
  static bool chooseOutput(TJoyCntrl& w, const QString& entry) {
    const int index = entry.isEmpty() ? 0 : ui(w).OutPuts->findText(entry);
    EXPECT_GE(index, 0) << entry.toStdString();
    if (index < 0) return false;
    ui(w).OutPuts->showPopup();
    QAbstractItemView* view = ui(w).OutPuts->view();
    const bool exposed = QTest::qWaitForWindowExposed(view->window());
    EXPECT_TRUE(exposed) << "the output list did not open";
    if (!exposed) return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(index, 0)).center());
    const bool closed = QTest::qWaitFor([&] { return !view->isVisible(); });
    EXPECT_TRUE(closed) << "the output list stayed open";
    return closed;
  }

  // The bytes of every event that reached the synth since the last call.
  std::vector<Bytes> arrived() {
    std::vector<Bytes> bytes;
    for (const auto& e : synth().take()) bytes.push_back(e.bytes);
    return bytes;
  }
  // Waits, with the window's event loop running, until `count` events have arrived.
  bool await(std::size_t count) {
    return RunUntil([&] { return synth().events().size() >= count; }, 3000);
  }
  // The next `count` events, waited for with the window's event loop running.
  std::vector<Bytes> next(std::size_t count) {
    await(count);
    return arrived();
  }

  JackReceiver& synth() { return *synth_; }

  JackServer server;  // first: it points this process's JACK clients at itself
  std::unique_ptr<JackReceiver> synth_;
  SdlJoysticks sdl;
  TempDir dir;
  std::filesystem::path settings;
  std::unique_ptr<MultimediaServices> services = CreateSystemServices();
  Records records;

 private:
  std::string settingsText_;
  const char* jackPeriod_;
};

}  // namespace korvane::test
