// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/JackReceiver.h"
#include "support/JackServer.h"
#include "support/VirtualStick.h"
#include "support/WindowControls.h"
#include "system/SystemServices.h"
#include "ui/JoyCntrl.h"

namespace korvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kSettings =
    "; a musician's settings\n"
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=SLIDER PitchBend 224 L H B 0 T 16383\n"
    "3=BUTTON Note 144 60 L B 0 T 127\n"
    "4=BUTTON Sustain 176 64 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[VerticalAxis]\nyControllerID=1\nyReverse=0\n"
    "[Button2]\nb2ControllerID=1\nb2Channel=2\n";

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    jack_set_error_function([](const char*) {});  // the wait for the server is noisy
    ASSERT_TRUE(server.start());
    synth_ = std::make_unique<JackReceiver>("TestSynth", "midi_in");
    ASSERT_TRUE(synth().ok());
    ASSERT_TRUE(sdl.ok());
    ASSERT_TRUE(stick.attach());
    stick.setX(32768);
    stick.setY(32768);
    dir = std::filesystem::temp_directory_path() / ("korvane-e2e-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    settings = dir / "korvane.ini";
    std::ofstream(settings) << kSettings;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The bytes of every event that reached the synth since the last call.
  std::vector<Bytes> arrived() {
    std::vector<Bytes> bytes;
    for (const auto& e : synth().events()) bytes.push_back(e.bytes);
    synth().clear();
    return bytes;
  }
  // Waits, with the window's event loop running, until `count` events have arrived.
  bool await(std::size_t count) {
    return RunUntil([&] { return synth().events().size() >= count; }, 3000);
  }

  JackReceiver& synth() { return *synth_; }

  JackServer server;  // first: it points this process's JACK clients at itself
  std::unique_ptr<JackReceiver> synth_;
  SdlJoysticks sdl;
  VirtualStick stick;
  std::filesystem::path dir, settings;
};

TEST_F(EndToEnd, TheStickAndButtonsPlayTheSynth) {
  const auto services = CreateSystemServices();
  Records records;
  auto window = std::make_unique<TJoyCntrl>(*services, records, settings);
  TJoyCntrl& w = *window;
  w.show();
  QTRY_VERIFY(ui(w).OutPuts->count() > 1);  // initialised, devices listed

  const int synthEntry = ui(w).OutPuts->findText(QStringLiteral("TestSynth:midi_in (JACK)"));
  ASSERT_GT(synthEntry, 0) << "the synth's port is not in the list";
  ui(w).OutPuts->showPopup();
  QAbstractItemView* view = ui(w).OutPuts->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(synthEntry, 0)).center());
  QTRY_VERIFY(ui(w).MidiOut != 0);

  QTest::mouseClick(ui(w).Start, Qt::LeftButton);
  ASSERT_TRUE(ui(w).Capturing);
  RunFor(100);  // whatever the stick's resting place sends
  arrived();

  stick.setX(65535);  // modulation at its top band: 120
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0xB0, 0x01, 0x78})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test->text() == "57"; }))
      << ui(w).Test->text().toStdString();

  stick.setY(49152);  // pitch bend 12280: LSB 120, MSB 95
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0xE0, 0x78, 0x5F})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test1->text() == "4089"; }))
      << ui(w).Test1->text().toStdString();

  stick.setButton(0, true);
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test->text() == "On"; }))
      << ui(w).Test->text().toStdString();
  stick.setButton(0, false);
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x00})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test->text() == "Off"; }))
      << ui(w).Test->text().toStdString();

  stick.setButton(1, true);  // sustain on channel 2
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0xB1, 0x40, 0x7F})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test1->text() == "On"; }))
      << ui(w).Test1->text().toStdString();

  // Closing releases the capture, resets the output (every note off) and saves.
  w.close();
  ASSERT_TRUE(await(32));
  const auto reset = arrived();
  EXPECT_EQ(reset.size(), 32u);
  window.reset();
  std::ifstream in(settings);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(
      saved.rfind("; a musician's settings\n[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n",
                  0),
      0u);
  for (const char* key :
       {"Period=10", "yControllerID=1", "b2Channel=2", "b1ControllerID=0", "yReverse=0"}) {
    EXPECT_NE(saved.find(key), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace korvane::test
