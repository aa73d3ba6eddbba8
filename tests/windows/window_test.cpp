// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on Windows, under Xvfb on wine64: the real window on Qt's windows
// platform, the real services, an SDL virtual joystick and the recording driver behind
// Wine's winmm. Chosen in the output list as a user chooses it, Start, the stick and a
// button, then Panic: the driver gets the very bytes that the Linux build sends to JACK
// for them (tests/e2e/end_to_end_test.cpp).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "RecordingDriver.h"
#include "support/TempDir.h"
#include "support/VirtualStick.h"
#include "support/WindowControls.h"
#include "system/SystemServices.h"
#include "ui/JoyCntrl.h"

namespace korvane::test {
namespace {

using Words = std::vector<Bytes>;

constexpr const char* kSettings =
    "[Controllers]\r\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\r\n"
    "2=SLIDER PitchBend 224 L H B 0 T 16383\r\n"
    "3=BUTTON Note 144 60 L B 0 T 127\r\n"
    "4=BUTTON Sustain 176 64 L B 0 T 127\r\n"
    "[Settings]\r\nResolution=10\r\nPeriod=10\r\n"
    "[VerticalAxis]\r\nyControllerID=1\r\nyReverse=0\r\n"
    "[Button2]\r\nb2ControllerID=1\r\nb2Channel=2\r\n";

// Controller `number` with value 0 on every channel, in channel order.
Words OnEveryChannel(std::initializer_list<std::uint8_t> numbers) {
  Words words;
  for (std::uint8_t c = 0; c < 16; ++c)
    for (const std::uint8_t number : numbers) words.push_back({std::uint8_t(0xB0 | c), number, 0});
  return words;
}

class WindowOnWine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine passes the X display on to its programs.
    if (QGuiApplication::platformName() != QLatin1String("windows") ||
        qEnvironmentVariableIsEmpty("DISPLAY"))
      GTEST_SKIP() << "needs Qt's windows platform on an X display (scripts/windows-test)";
    ASSERT_TRUE(driver.ok());
    ASSERT_TRUE(sdl.ok());
    WriteFile(settings, kSettings);
    ASSERT_TRUE(stick.attach());
    stick.setX(32768);
    stick.setY(32768);
  }
  void TearDown() override { stick.detach(); }

  // Waits, with the window's event loop running, until the device got `count` messages.
  Words next(unsigned device, std::size_t count) {
    RunUntil([&] { return driver.messages(device).size() >= count; }, 3000);
    RunFor(50);  // nothing more follows
    const Words words = driver.messages(device);
    driver.clear();
    return words;
  }

  RecordingDriver driver;  // first: winmm takes its devices when the services first ask
  SdlJoysticks sdl;
  TempDir dir;
  std::filesystem::path settings = dir / "korvane.ini";
  std::unique_ptr<MultimediaServices> services = CreateSystemServices();
  Records records;
  VirtualStick stick;
};

TEST_F(WindowOnWine, TheChosenDeviceGetsThePlayingAndThePanic) {
  TJoyCntrl w(*services, records, settings);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QString entry = QStringLiteral("Korvane Recorder 2");
  const int index = ui(w).OutPuts->findText(entry);
  ASSERT_GT(index, 0);
  // Chosen as a user chooses: the list opened and the entry clicked.
  ui(w).OutPuts->showPopup();
  QAbstractItemView* view = ui(w).OutPuts->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(index, 0)).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui(w).MidiOut != 0; }));
  EXPECT_EQ(driver.count(1, 'o'), 1u);
  EXPECT_EQ(driver.count(0, 'o'), 0u);

  QTest::mouseClick(ui(w).Start, Qt::LeftButton);
  ASSERT_TRUE(ui(w).Capturing);
  RunFor(100);  // whatever the inputs' resting places send
  driver.clear();

  stick.setX(65535);  // modulation at its top band: 120
  EXPECT_EQ(next(1, 1), Words{Bytes({0xB0, 0x01, 0x78})});
  stick.setY(49152);  // pitch bend 12280: LSB 120, MSB 95
  EXPECT_EQ(next(1, 1), Words{Bytes({0xE0, 0x78, 0x5F})});
  stick.setButton(0, true);  // the note, held
  EXPECT_EQ(next(1, 1), Words{Bytes({0x90, 0x3C, 0x7F})});

  // Panic: the 16 resets of all controllers, the held note's end, then All Notes Off and
  // All Sound Off on every channel.
  QTest::mouseClick(ui(w).Panic, Qt::LeftButton);
  Words panic = OnEveryChannel({121});
  panic.push_back({0x90, 0x3C, 0x00});
  for (const Bytes& b : OnEveryChannel({123, 120})) panic.push_back(b);
  EXPECT_EQ(next(1, panic.size()), panic);
  EXPECT_TRUE(driver.messages(0).empty());

  // The close resets the output (the driver's own reset: winmm's midiOutReset) and closes it.
  stick.setButton(0, false);
  RunFor(50);
  driver.clear();
  w.close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return driver.count(1, 'c') == 1; }));
  EXPECT_EQ(driver.count(1, 'r'), 1u);
  EXPECT_EQ(driver.openHandles(1), 0u);
  // The close saved the choices, in the file's own line ends.
  const std::string saved = ReadFile(settings);
  EXPECT_EQ(saved.rfind("[Controllers]\r\n1=SLIDER Modulation 176 1 L B 0 T 127\r\n", 0), 0u);
  EXPECT_NE(saved.find("\r\nPeriod=10\r\n"), std::string::npos) << saved;
  EXPECT_EQ(
      saved.find("[Output]\r\nKind=WinMM\r\nName=Korvane Recorder 2\r\n") != std::string::npos,
      true)
      << saved;
}

}  // namespace
}  // namespace korvane::test
