// SPDX-License-Identifier: GPL-3.0-or-later
// The window started from the command line with --output and --start: the output named
// opens instead of the remembered one and is not saved unless the user chooses one, and
// Start is pressed as soon as there is a pad to play.
#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace korvane::test {
namespace {

class StartOptions : public WindowTest {};

TEST_F(StartOptions, OpensTheNamedOutputAndStartsWhenThePadIsThere) {
  writeSettings("[Settings]\nPeriod=20\n[Output]\nKind=ALSA\nName=Synth A\n");
  window = std::make_unique<TJoyCntrl>(services, records, settings);
  window->openAtStart(OutputChoice{MidiOutKind::Alsa, "Synth C"});
  window->startAtOnce();
  TJoyCntrl& w = *window;
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_SOON(ui(w).MidiOut != 0);
  EXPECT_EQ(ui(w).OutPuts->currentText(), "Synth C");
  // No pad yet: nothing is captured, and Start waits up.
  QTest::qWait(700);
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_FALSE(ui(w).Start->isChecked());
  services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"}};
  EXPECT_SOON(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());
  // Stopped by the user, it stays stopped.
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Capturing);
  QTest::qWait(700);
  EXPECT_FALSE(ui(w).Capturing);
  w.close();
  // The output named on the command line is not remembered over the user's choice.
  EXPECT_NE(readSettings().find("Name=Synth A"), std::string::npos) << readSettings();
  EXPECT_EQ(readSettings().find("Synth C"), std::string::npos) << readSettings();
}

}  // namespace
}  // namespace korvane::test
