// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QSpinBox>
#include <map>

#include "WindowFixture.h"
#include "ui/StatusStrip.h"

namespace korvane::test {
namespace {

constexpr const char* kDefinitions =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 100\n"
    "3=BUTTON Sustain 176 64 L B 0 T 127\n"
    "[Button1]\nb1ControllerID=1\n"
    "[Button2]\nb2ControllerID=0\n";

class StatusStripTest : public WindowTest {
 protected:
  TJoyCntrl& openPlaying() {
    services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"}};
    writeSettings(kDefinitions);
    TJoyCntrl& w = open();
    choose(ui(w).OutPuts, 1);
    click(ui(w).Start);
    EXPECT_TRUE(ui(w).Capturing);
    return w;
  }
  static StatusStrip& strip(TJoyCntrl& w) { return *ui(w).Strip; }
  // Waits for a part of the strip to read `expected`; a failure says what it read instead
  // (a timed-out QTRY_COMPARE only leaves the test under GoogleTest).
  static void expectSoon(const std::function<QString()>& part, const QString& expected) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return part() == expected; }))
        << part().toStdString() << " instead of " << expected.toStdString();
  }
};

// The strip lies below the fixed layout: the window grows at its bottom edge only.
TEST_F(StatusStripTest, TheStripLiesBelowTheControls) {
  TJoyCntrl& w = openPlaying();
  EXPECT_EQ(w.width(), 431);
  EXPECT_EQ(ui(w).Strip->geometry(), QRect(0, 360, 431, StatusStrip::kHeight));
  EXPECT_EQ(w.height(), 360 + StatusStrip::kHeight);
  for (const QWidget* control :
       {static_cast<QWidget*>(ui(w).OutPuts), static_cast<QWidget*>(ui(w).Period),
        static_cast<QWidget*>(ui(w).AboutButton)})
    EXPECT_LE(control->geometry().bottom(), 359);
  EXPECT_EQ(strip(w).padText(), "Playing: Pad A");
  EXPECT_EQ(strip(w).outputText(), "Connected: Synth A");
}

// A window widened by the player gives the strip the width, so that long names read whole;
// every control above keeps its place and size, the height stays, and the narrowest width
// is the first one, at which the parts have their first places again.
TEST_F(StatusStripTest, AWiderWindowGivesTheStripItsWidthAndMovesNoControl) {
  services.devices = {"FLUID Synth (51234) port 128:0"};
  services.joysticks = {{"Xbox 360 Wireless Receiver pad", 2, 2, {}, false, 0, "03000000a1"}};
  writeSettings(kDefinitions);
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  StatusStrip& line = strip(w);
  const QList<QLabel*> parts = line.findChildren<QLabel*>();
  auto cut = [&] {
    QStringList cut;
    for (const QLabel* part : parts)
      if (part->isVisible() && part->text() != part->toolTip()) cut << part->toolTip();
    return cut.join('|').toStdString();
  };
  EXPECT_EQ(cut(),
            "Playing: Xbox 360 Wireless Receiver pad|Connected: FLUID Synth (51234) port 128:0")
      << "both names are cut at the narrowest";
  std::map<const QWidget*, QRect> places;
  for (const QWidget* control : w.findChildren<QWidget*>())
    if (control != &line && !line.isAncestorOf(control)) places[control] = control->geometry();
  std::map<const QWidget*, QRect> narrowParts;
  for (const QLabel* part : parts) narrowParts[part] = part->geometry();

  const int height = w.height();
  w.resize(1000, height + 100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return line.width() == 1000; })) << line.width();
  EXPECT_EQ(w.height(), height);
  EXPECT_EQ(line.geometry(), QRect(0, 360, 1000, StatusStrip::kHeight));
  EXPECT_EQ(cut(), "");
  for (const auto& [control, place] : places)
    EXPECT_EQ(control->geometry(), place) << control->metaObject()->className();
  for (const QLabel* part : parts)
    EXPECT_LE(part->geometry().right(), 1000 - 4) << part->toolTip().toStdString();

  // A set's part beside the output's, then a failed Start's reason over the whole line.
  line.showSet("Second chorus");
  EXPECT_EQ(cut(), "");
  EXPECT_EQ(line.setText(), "Set: Second chorus");
  const QString why =
      "No joystick is connected: plug one in, or choose another in the set-up window";
  line.showStartFailure(why);
  EXPECT_EQ(cut(), "");
  line.showSet(QString());
  line.showPad("Playing: Xbox 360 Wireless Receiver pad", false);

  w.resize(200, height);
  ASSERT_TRUE(QTest::qWaitFor([&] { return line.width() == StatusStrip::kNarrowWidth; }))
      << line.width();
  EXPECT_EQ(w.width(), StatusStrip::kNarrowWidth);
  for (const QLabel* part : parts)
    EXPECT_EQ(part->geometry(), narrowParts[part]) << part->toolTip().toStdString();
  EXPECT_NE(cut(), "");
}

// Why Start failed stays in the strip, through the strip's own looks, until the next Start.
TEST_F(StatusStripTest, AFailedStartSaysWhyUntilTheNextStart) {
  writeSettings(kDefinitions);
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  EXPECT_EQ(strip(w).padText(), "No joystick connected");
  services.captureResult = JOYERR_UNPLUGGED;
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Capturing);
  const QString why = strip(w).padText();
  EXPECT_TRUE(why.startsWith("No joystick is connected")) << why.toStdString();

  services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"}};  // plugged in
  services.captureResult = JOYERR_NOERROR;
  QTest::qWait(700);  // past the strip's next look
  EXPECT_EQ(strip(w).padText(), why);

  click(ui(w).Start);
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_EQ(strip(w).padText(), "Playing: Pad A");
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_EQ(strip(w).padText(), "Stopped: Pad A");
}

// The output's state as the services give it; back from a loss, a held note ends there.
TEST_F(StatusStripTest, TheOutputStateFollowsTheServices) {
  TJoyCntrl& w = openPlaying();
  EXPECT_TRUE(services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON2, 0));
  settle();
  services.sent.clear();

  services.outputState = MidiOutState::Lost;
  expectSoon([&] { return strip(w).outputText(); }, "Lost - reconnecting: Synth A");
  services.outputState = MidiOutState::Connected;
  expectSoon([&] { return strip(w).outputText(); }, "Connected: Synth A");
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{0x003C90}) << "the held note ends";
  EXPECT_FALSE(records.b2Slot.Held);

  choose(ui(w).OutPuts, 0);
  EXPECT_EQ(strip(w).outputText(), "No output: choose one below");
}

// The last message in words, through the same throttle as the labels.
TEST_F(StatusStripTest, TheLastMessageFollowsAPress) {
  TJoyCntrl& w = openPlaying();
  EXPECT_TRUE(services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON2, 0));
  expectSoon([&] { return strip(w).messageText(); }, "Note C4 (60) on, ch 1");
  EXPECT_TRUE(services.post(MM_JOY1BUTTONUP, JOY_BUTTON2CHG, 0));
  expectSoon([&] { return strip(w).messageText(); }, "Note C4 (60) off, ch 1");
  click(ui(w).Panic);
  EXPECT_EQ(strip(w).messageText(), "Panic: all notes and sounds off");
}

// A NOTE definition's release ends its note with a note off (8n): the strip says the note
// ended instead of still saying it plays.
TEST_F(StatusStripTest, ANoteDefinitionsReleaseShowsItsNoteOff) {
  services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"}};
  writeSettings("[Controllers]\n1=NOTE Lead Note G4 Velocity 100\n[Button1]\nb1ControllerID=0\n");
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0));
  expectSoon([&] { return strip(w).messageText(); }, "Note G4 (67) on, ch 1");
  EXPECT_TRUE(services.post(MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0));
  expectSoon([&] { return strip(w).messageText(); }, "Note G4 (67) off, ch 1");
  EXPECT_EQ(services.sent.back(), 0x404380u);
}

// Start/Stop and Panic from the keyboard, also with the focus in a spin box, whose value the
// keys leave alone.
TEST_F(StatusStripTest, KeysStartStopAndPanicFromAnyControl) {
  services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"}};
  writeSettings(kDefinitions);
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  ui(w).Resolution->setFocus();
  const int resolution = ui(w).Resolution->value();
  QTest::keyClick(ui(w).Resolution, Qt::Key_F5);
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());
  QTest::keyClick(ui(w).Resolution, Qt::Key_F12);
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_EQ(services.sent.size(), 48u);
  QTest::keyClick(ui(w).XControllers, Qt::Key_F5);
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_EQ(ui(w).Resolution->value(), resolution);
  EXPECT_NE(ui(w).Start->toolTip().indexOf("F5"), -1);
  EXPECT_NE(ui(w).Panic->toolTip().indexOf("F12"), -1);
}

}  // namespace
}  // namespace korvane::test
