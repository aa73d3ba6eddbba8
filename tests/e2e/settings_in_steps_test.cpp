// SPDX-License-Identifier: GPL-3.0-or-later
// Another editor saving the settings file in steps while the program plays (the section's
// header mistyped, the file empty, garbage, then the file as it was), through the real
// window, the real capture of an SDL virtual gamepad and a JACK synth: every input plays
// what it played before, throughout, and the close writes every choice back unchanged.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/JackReceiver.h"
#include "support/JackServer.h"
#include "support/TempDir.h"
#include "support/VirtualStick.h"
#include "support/WindowControls.h"
#include "system/SystemServices.h"
#include "ui/JoyCntrl.h"

namespace korvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=SLIDER PitchBend 224 L H B 0 T 16383\n"
    "3=BUTTON Note 144 60 L B 0 T 127\n"
    "4=BUTTON Sustain 176 64 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[HorisontalAxis]\nxControllerID=1\n"
    "[Button1]\nb1ControllerID=0\n"
    "[Axis3]\nControllerID=0\nChannel=3\n"
    "[Button15]\nControllerID=0\nChannel=5\n"
    "[Hat1]\nUpControllerID=1\nUpChannel=6\n";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsInSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    jack_set_error_function([](const char*) {});
    // This test is about the choices across reloads, not about a loaded machine's late
    // cycles: longer cycles (5.3 ms) keep a receiver that runs late from losing one of its
    // sixty messages (the JACK tests own that question). A period set for the run wins.
    ::setenv("KORVANE_TEST_JACK_PERIOD", "256", 0);
    ASSERT_TRUE(server.start());
    synth_ = std::make_unique<JackReceiver>("TestSynth", "midi_in");
    ASSERT_TRUE(synth_->ok());
    ASSERT_TRUE(sdl.ok());
    settings = dir / "korvane.ini";
    std::ofstream(settings, std::ios::binary) << kSettings;
  }

  // Opens the window, plays to the synth and starts; null when it could not.
  std::unique_ptr<TJoyCntrl> startPlaying() {
    auto window = std::make_unique<TJoyCntrl>(*services, records, settings);
    TJoyCntrl& w = *window;
    w.show();
    if (!QTest::qWaitFor([&] { return ui(w).OutPuts->count() > 1; })) return nullptr;
    const int entry = ui(w).OutPuts->findText(QStringLiteral("TestSynth:midi_in (JACK)"));
    if (entry <= 0) return nullptr;
    ui(w).OutPuts->showPopup();
    QAbstractItemView* view = ui(w).OutPuts->view();
    if (!QTest::qWaitForWindowExposed(view->window())) return nullptr;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(entry, 0)).center());
    if (!QTest::qWaitFor([&] { return ui(w).MidiOut != 0; })) return nullptr;
    QTest::mouseClick(ui(w).Start, Qt::LeftButton);
    if (!ui(w).Capturing) return nullptr;
    RunFor(100);  // whatever the inputs' resting places send
    synth_->clear();
    return window;
  }

  // Every input once, each waited for: the main axis and button, a further axis, a further
  // button and a hat direction.
  std::vector<Bytes> play(VirtualStick& pad) {
    std::vector<Bytes> all;
    auto step = [&](auto change) {
      change();
      RunUntil([&] { return !synth_->events().empty(); }, 3000);
      RunFor(20);
      for (const auto& e : synth_->events()) all.push_back(e.bytes);
      synth_->clear();
    };
    step([&] { pad.setX(65535); });
    step([&] { pad.setX(0); });
    step([&] { pad.setButton(0, true); });
    step([&] { pad.setButton(0, false); });
    step([&] { pad.setAxis(2, 65535); });
    step([&] { pad.setAxis(2, 0); });
    step([&] { pad.setButton(14, true); });
    step([&] { pad.setButton(14, false); });
    step([&] { pad.setHat(0, SDL_HAT_UP); });
    step([&] { pad.setHat(0, SDL_HAT_CENTERED); });
    return all;
  }

  JackServer server;  // first: it points this process's JACK clients at itself
  std::unique_ptr<JackReceiver> synth_;
  SdlJoysticks sdl;
  TempDir dir;
  std::filesystem::path settings;
  std::unique_ptr<MultimediaServices> services = CreateSystemServices();
  Records records;
};

TEST_F(SettingsInSteps, EveryInputPlaysOnAndEveryChoiceIsWrittenBack) {
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  {
    const auto first = startPlaying();  // a first run writes every key a close writes
    ASSERT_TRUE(first);
    first->close();
  }
  const std::string file = ReadFile(settings);
  records = Records{};
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  const std::vector<Bytes> played = play(pad);
  ASSERT_EQ(played.size(), 10u);
  EXPECT_EQ(played[0][0], 0xE0);  // pitch bend on the main axis
  EXPECT_EQ(played[2], (Bytes{0x90, 0x3C, 0x7F}));
  EXPECT_EQ(played[6], (Bytes{0x94, 0x3C, 0x7F}));
  EXPECT_EQ(played[8], (Bytes{0xB5, 0x40, 0x7F}));

  std::string mistyped = file;
  mistyped.replace(mistyped.find("[Controllers]"), 13, "[Contollers]");
  const std::string steps[] = {mistyped, "", std::string("\0\0\x89garbage\r\n\0", 12), mistyped};
  for (const std::string& step : steps) {
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << step;
    RunFor(600);  // the reload, its second read after a pause, and its result
    EXPECT_TRUE(RunUntil(
        [&] { return ui(*window).XControllers->currentText() == "PitchBend (missing)"; }, 5000))
        << ui(*window).XControllers->currentText().toStdString();
    EXPECT_EQ(play(pad), played);
  }
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << file;
  ASSERT_TRUE(
      RunUntil([&] { return ui(*window).XControllers->currentText() == "PitchBend"; }, 3000));
  EXPECT_EQ(ui(*window).b1Controllers->currentText(), "Note");
  EXPECT_EQ(records.furtherAxes[0].Controller, 0);
  EXPECT_EQ(records.furtherButtons[12].Controller, 0);
  EXPECT_EQ(records.hatDirections[0].Controller, 1);
  EXPECT_EQ(play(pad), played);
  window->close();
  EXPECT_EQ(ReadFile(settings), file);
}

}  // namespace
}  // namespace korvane::test
