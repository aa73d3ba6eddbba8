// SPDX-License-Identifier: GPL-3.0-or-later
// Another editor saving the settings file in steps while the program plays (the section's
// header mistyped, the file empty, garbage, then the file as it was), through the real
// window, the real capture of an SDL virtual gamepad and a JACK synth: every input plays
// what it played before, throughout, and the close writes every choice back unchanged.
#include <gtest/gtest.h>

#include <QComboBox>
#include <string>
#include <vector>

#include "PlayingFixture.h"

namespace korvane::test {
namespace {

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

class SettingsInSteps : public PlayingTest {
 protected:
  // This test is about the choices across reloads, not about a loaded machine's late
  // cycles: longer cycles (5.3 ms) keep a receiver that runs late from losing one of its
  // sixty messages.
  SettingsInSteps() : PlayingTest(kSettings, "256") {}

  // Every input once, each waited for: the main axis and button, a further axis, a further
  // button and a hat direction.
  std::vector<Bytes> play(VirtualStick& pad) {
    std::vector<Bytes> all;
    auto step = [&](auto change) {
      change();
      await(1);
      RunFor(20);
      for (Bytes& bytes : arrived()) all.push_back(std::move(bytes));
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
    WriteFile(settings, step);
    RunFor(600);  // the reload, its second read after a pause, and its result
    EXPECT_TRUE(RunUntil(
        [&] { return ui(*window).XControllers->currentText() == "PitchBend (missing)"; }, 5000))
        << ui(*window).XControllers->currentText().toStdString();
    EXPECT_EQ(play(pad), played);
  }
  WriteFile(settings, file);
  ASSERT_TRUE(
      RunUntil([&] { return ui(*window).XControllers->currentText() == "PitchBend"; }, 3000));
  EXPECT_EQ(ui(*window).b1Controllers->currentText(), "Note");
  EXPECT_EQ(records.furtherAxes[0].Definition, 0);
  EXPECT_EQ(records.furtherButtons[12].Definition, 0);
  EXPECT_EQ(records.hatDirections[0].Definition, 1);
  EXPECT_EQ(play(pad), played);
  window->close();
  EXPECT_EQ(ReadFile(settings), file);
}

}  // namespace
}  // namespace korvane::test
