// SPDX-License-Identifier: GPL-3.0-or-later
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QWindow>

#include "WindowFixture.h"
#include "support/Soon.h"
#include "ui/StatusStrip.h"

namespace korvane::test {
namespace {

constexpr const char* kDefinitions =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=SLIDER PitchBend 224 L H B 0 T 16383\n"
    "3=BUTTON Sustain 176 64 L B 0 T 127\n"
    "4=BUTTON XGate 255\n"
    "5=SLIDER Volume 176 7 L B 0 T 127\n";

std::vector<QString> Entries(const QComboBox* list) {
  std::vector<QString> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i));
  return entries;
}

QRadioButton* Entry(ChannelGroup* group, int index) {
  return group->findChildren<QRadioButton*>().at(index);
}

class MainWindow : public WindowTest {
 protected:
  // Settings with definitions, the window open and device 1 ("Synth A") chosen.
  TJoyCntrl& openWithOutput(const std::string& extra = "") {
    writeSettings(kDefinitions + extra);
    TJoyCntrl& w = open();
    choose(ui(w).OutPuts, 1);
    EXPECT_NE(ui(w).MidiOut, 0u);
    services.calls.clear();
    return w;
  }
};

TEST_F(MainWindow, InitFillsTheListsAndOpensNothing) {
  writeSettings(kDefinitions);
  TJoyCntrl& w = open();
  EXPECT_EQ(Entries(ui(w).XControllers),
            (std::vector<QString>{"Modulation", "PitchBend", "Volume"}));
  EXPECT_EQ(Entries(ui(w).YControllers), Entries(ui(w).XControllers));
  EXPECT_EQ(Entries(ui(w).b1Controllers), (std::vector<QString>{"Sustain", "XGate"}));
  EXPECT_EQ(Entries(ui(w).b2Controllers), Entries(ui(w).b1Controllers));
  EXPECT_EQ(Entries(ui(w).OutPuts),
            (std::vector<QString>{"None", "Synth A", "Synth B", "Synth C"}));
  EXPECT_EQ(ui(w).OutPuts->currentIndex(), 0);
  EXPECT_EQ(ui(w).MidiOut, 0u);
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_EQ(services.count("midiOutOpen"), 0);
  EXPECT_EQ(services.count("joy"), 0);
  // Selecting from the load copies no template: the slots stay empty until Start.
  EXPECT_EQ(ui(w).XControllers->currentIndex(), 0);
  EXPECT_EQ(records.xSlot.Template.ByteCount, 0);
  EXPECT_EQ(QApplication::focusWidget(), ui(w).OutPuts);
}

TEST_F(MainWindow, SecondActivationAddsNothing) {
  TJoyCntrl& w = openWithOutput();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  EXPECT_SOON(!w.isActiveWindow());
  QApplication::setActiveWindow(&w);
  EXPECT_SOON(w.isActiveWindow());
  EXPECT_EQ(ui(w).OutPuts->count(), 4);
  EXPECT_EQ(ui(w).XControllers->count(), 3);
  EXPECT_EQ(ui(w).b2Controllers->count(), 2);
  EXPECT_NE(ui(w).MidiOut, 0u);  // the open output stays open
}

TEST_F(MainWindow, ControlsBehaveAsTheHandlersExpect) {
  TJoyCntrl& w = openWithOutput();
  // Speed buttons never take the focus.
  for (auto* b : {ui(w).Start, ui(w).OnTop, ui(w).xPause, ui(w).yPause})
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  // Spin edits refuse typing and step by 10 within 10 to 1000.
  ui(w).Period->setFocus();
  QTest::keyClicks(ui(w).Period, "55");
  EXPECT_EQ(ui(w).Period->value(), 50);
  QTest::keyClick(ui(w).Period, Qt::Key_Up);
  EXPECT_EQ(ui(w).Period->value(), 60);
  EXPECT_EQ(records.PeriodValue, 60);
  for (int i = 0; i < 200; ++i) QTest::keyClick(ui(w).Period, Qt::Key_Up);
  EXPECT_EQ(ui(w).Period->value(), 1000);
  // A channel entry set from code runs the handler, but only when the selection changes.
  ui(w).YChan->setSelectedIndex(6);
  EXPECT_EQ(records.ySlot.Channel, 6);
  records.ySlot.Channel = 99;
  ui(w).YChan->setSelectedIndex(6);
  EXPECT_EQ(records.ySlot.Channel, 99);
  // Clicking the "9" entry of b2Chan.
  click(Entry(ui(w).b2Chan, 8));
  EXPECT_EQ(records.b2Slot.Channel, 8);
  // Rev boxes, by the user and from code.
  click(ui(w).yRev);
  EXPECT_EQ(records.ySlot.Reverse, ui(w).yRev->isChecked());
  ui(w).xRev->setChecked(true);
  EXPECT_TRUE(records.xSlot.Reverse);
  // Scroll bars: the user's actions reach the slot, setting from code does not.
  ui(w).XCenter->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(records.xSlot.Center, ui(w).XCenter->value());
  records.xSlot.Center = 42;
  ui(w).XCenter->setValue(2);
  EXPECT_EQ(records.xSlot.Center, 42);
}

TEST_F(MainWindow, DraggedThumbReportsEveryStep) {
  TJoyCntrl& w = openWithOutput();
  std::vector<int> seen;
  QObject::connect(ui(w).XCenter, &QScrollBar::actionTriggered,
                   [&] { seen.push_back(records.xSlot.Center); });
  ui(w).XCenter->setSliderDown(true);
  for (int position : {6, 7, 8}) {
    ui(w).XCenter->setSliderPosition(position);  // what a drag does, step by step
  }
  ui(w).XCenter->setSliderDown(false);
  EXPECT_EQ(records.xSlot.Center, 8);
  EXPECT_EQ(services.offers, 0);  // nothing is sent until the stick moves
}

TEST_F(MainWindow, StartWithNoneOnlyRaisesStart) {
  writeSettings(kDefinitions);
  TJoyCntrl& w = open();
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Start->isChecked());
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_EQ(services.count("joy"), 0);
  EXPECT_EQ(records.xSlot.Template.ByteCount, 0);
}

TEST_F(MainWindow, StartWithoutAJoystick) {
  TJoyCntrl& w = openWithOutput();
  services.captureResult = JOYERR_UNPLUGGED;
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_FALSE(ui(w).Start->isChecked());
  EXPECT_TRUE(records.xSlot.Stop);
  EXPECT_TRUE(records.ySlot.Stop);
  EXPECT_EQ(records.xSlot.Template.ByteCount, 3);         // copied all the same
  EXPECT_EQ(services.count("joySetThreshold(0,10)"), 1);  // the threshold is set all the same
}

// The capture is asked for the chosen joystick by its number now, and released by that
// number; while the chosen joystick is not connected, the first one there plays in its
// place, and the strip says so.
TEST_F(MainWindow, TheCaptureIsOfTheChosenJoystick) {
  services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"},
                        {"Pad B", 6, 15, {}, false, 1, "03000000b2"}};
  TJoyCntrl& w = openWithOutput("[Joystick]\nGUID=03000000b2\nName=Pad B\n");
  const std::string handle = std::to_string(w.nativeHandle());
  click(ui(w).Start);
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_EQ(services.count("joySetCapture(" + handle + ",1,50,1)"), 1);
  EXPECT_EQ(services.count("joySetThreshold(1,10)"), 1);
  EXPECT_EQ(ui(w).Strip->padText(), "Playing: Pad B");
  click(ui(w).Start);
  EXPECT_EQ(services.calls.back(), "joyReleaseCapture(1)");

  services.joysticks.pop_back();  // unplugged
  EXPECT_SOON_EQ(ui(w).Strip->padText(),
                 QString("Stopped: Pad A (remembered Pad B is not plugged in)"));
  services.calls.clear();
  click(ui(w).Start);
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());
  EXPECT_EQ(services.count("joySetCapture(" + handle + ",0,50,1)"), 1);
  EXPECT_EQ(ui(w).Strip->padText(), "Playing: Pad A (remembered Pad B is not plugged in)");

  services.joysticks.clear();  // none at all: nothing is captured
  click(ui(w).Start);
  services.calls.clear();
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_EQ(services.count("joySetCapture("), 0);
  EXPECT_TRUE(ui(w).Strip->padText().startsWith("No joystick is connected"));
}

// A pad plugged in while the one that played is gone plays on without a Start; the
// remembered pad back while another plays waits for the next Start, and the file keeps
// the remembered pad, since the player chose no other.
TEST_F(MainWindow, AnotherPadPlaysInTheRememberedOnesPlace) {
  services.joysticks = {{"Pad B", 6, 15, {}, false, 0, "03000000b2"}};
  TJoyCntrl& w = openWithOutput("[Joystick]\nGUID=03000000b2\nName=Pad B\n");
  const std::string handle = std::to_string(w.nativeHandle());
  click(ui(w).Start);
  EXPECT_EQ(ui(w).Strip->padText(), "Playing: Pad B");

  services.joysticks = {};  // Pad B unplugged: the capture waits for it
  EXPECT_SOON_EQ(ui(w).Strip->padText(), QString("Pad B unplugged - waiting for it"));
  services.calls.clear();
  services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"}};
  EXPECT_SOON_EQ(ui(w).Strip->padText(),
                 QString("Playing: Pad A (remembered Pad B is not plugged in)"));
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());
  EXPECT_EQ(services.count("joySetCapture(" + handle + ",0,50,1)"), 1);

  services.joysticks.push_back({"Pad B", 6, 15, {}, false, 1, "03000000b2"});
  EXPECT_SOON_EQ(ui(w).Strip->padText(),
                 QString("Playing: Pad A (Pad B is back: it plays at the next Start)"));
  EXPECT_EQ(services.count("joySetCapture("), 1);  // not under the player's hands
  click(ui(w).Start);
  click(ui(w).Start);
  EXPECT_EQ(services.calls.back(), "joySetThreshold(1,10)");
  EXPECT_EQ(ui(w).Strip->padText(), "Playing: Pad B");

  services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"}};
  EXPECT_SOON(ui(w).Strip->padText().startsWith("Playing: Pad A"));
  EXPECT_TRUE(w.close());
  EXPECT_NE(readSettings().find("GUID=03000000b2\nName=Pad B\n"), std::string::npos)
      << readSettings();
}

TEST_F(MainWindow, StartAndStop) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());
  EXPECT_FALSE(records.xSlot.Stop);
  EXPECT_FALSE(records.ySlot.Stop);
  EXPECT_EQ(services.calls[0], "joySetCapture(" + std::to_string(w.nativeHandle()) + ",0,50,1)");
  EXPECT_EQ(services.calls[1], "joySetThreshold(0,10)");

  // Stop: both axes stop whatever the pause buttons show; the templates are copied again.
  records.xSlot.Template.Bytes[2] = 77;
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_FALSE(ui(w).Start->isChecked());
  EXPECT_EQ(services.calls.back(), "joyReleaseCapture(0)");
  EXPECT_TRUE(records.xSlot.Stop);
  EXPECT_TRUE(records.ySlot.Stop);
  EXPECT_EQ(records.xSlot.Template.Bytes[2], 0);
}

TEST_F(MainWindow, PauseWhileStoppedTakesEffectAtTheNextStart) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).xPause);
  EXPECT_TRUE(ui(w).xPause->isChecked());
  EXPECT_TRUE(records.xSlot.Stop);
  click(ui(w).xPause);
  EXPECT_TRUE(records.xSlot.Stop);  // stopped capture: still stopped
  click(ui(w).yPause);
  click(ui(w).Start);
  EXPECT_FALSE(records.xSlot.Stop);
  EXPECT_TRUE(records.ySlot.Stop);
  click(ui(w).yPause);
  EXPECT_FALSE(records.ySlot.Stop);
}

TEST_F(MainWindow, ListChangeWhileCapturingCopiesAtOnce) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  records.xLastValue = 60;
  choose(ui(w).XControllers, 2);
  EXPECT_EQ(records.xSlot.Template.Bytes[1], 7);  // Volume
  EXPECT_EQ(records.xLastValue, 60);
  // The same value as before is dropped, even with the new definition.
  services.post(MM_JOY1MOVE, 0, 32768 | 32768u << 16);
  settle();
  EXPECT_EQ(services.sent.size(), 1u);  // only the vertical axis (reversed by default) went out
}

TEST_F(MainWindow, PeriodChangedWhileCapturingRenewsTheCapture) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  services.calls.clear();
  ui(w).Period->setFocus();
  QTest::keyClick(ui(w).Period, Qt::Key_Up);
  EXPECT_EQ(records.PeriodValue, 60);
  EXPECT_EQ(services.calls, (std::vector<std::string>{
                                "joyReleaseCapture(0)",
                                "joySetCapture(" + std::to_string(w.nativeHandle()) + ",0,60,1)",
                                "joySetThreshold(0,10)"}));
  EXPECT_TRUE(ui(w).Capturing);

  click(ui(w).Start);  // stop
  services.calls.clear();
  QTest::keyClick(ui(w).Period, Qt::Key_Up);
  EXPECT_EQ(records.PeriodValue, 70);
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(MainWindow, OnTopWhileStoppedStartsTheCapture) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  click(ui(w).Start);  // stopped: both axes stopped
  choose(ui(w).XControllers, 2);
  services.calls.clear();
  click(ui(w).OnTop);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(ui(w).Capturing);
  // Playing, as Start's lamp and the strip say.
  EXPECT_TRUE(ui(w).Start->isChecked());
  EXPECT_TRUE(ui(w).Strip->padText().startsWith("Playing: "))
      << ui(w).Strip->padText().toStdString();
  EXPECT_TRUE(records.xSlot.Stop);  // the axes stay as the last Start/Stop left them
  EXPECT_EQ(services.calls[0], "joyReleaseCapture(0)");
  EXPECT_EQ(services.calls[1], "joySetCapture(" + std::to_string(w.nativeHandle()) + ",0,50,1)");
  EXPECT_EQ(services.captureHandle, w.nativeHandle());
  EXPECT_EQ(ui(w).OutPuts->currentIndex(), 1);  // the lists keep their selections
  EXPECT_EQ(ui(w).XControllers->currentIndex(), 2);
  EXPECT_EQ(services.count("midiOut"), 0);
}

TEST_F(MainWindow, StartAndOnTopFormAGroup) {
  TJoyCntrl& w = openWithOutput();
  services.captureResult = JOYERR_UNPLUGGED;
  click(ui(w).OnTop);
  EXPECT_TRUE(ui(w).OnTop->isChecked());
  EXPECT_FALSE(ui(w).Capturing);

  // Start while on top: Start goes down, On Top up, the window stays on top.
  services.captureResult = JOYERR_NOERROR;
  click(ui(w).Start);
  EXPECT_TRUE(ui(w).Start->isChecked());
  EXPECT_FALSE(ui(w).OnTop->isChecked());
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // On Top down again: the window is already on top; the capture is requested again and
  // goes on, as Start's lamp still says.
  services.calls.clear();
  click(ui(w).OnTop);
  EXPECT_TRUE(ui(w).OnTop->isChecked());
  EXPECT_TRUE(ui(w).Start->isChecked());
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_EQ(services.count("joySetCapture"), 1);

  // On Top up: back to the normal style, the capture requested once more.
  click(ui(w).OnTop);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_EQ(services.count("joySetCapture"), 2);

  // The next Start stops, as its lamp said playing.
  EXPECT_TRUE(ui(w).Start->isChecked());
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_FALSE(ui(w).Start->isChecked());
}

// The resets as they always went, then All Notes Off and All Sound Off on every channel.
std::vector<std::uint32_t> PanicMessages() {
  std::vector<std::uint32_t> words;
  for (std::uint32_t c = 0; c < 16; ++c) words.push_back(0x79B0 + c);
  for (std::uint32_t c = 0; c < 16; ++c) {
    words.push_back(0x7BB0 + c);
    words.push_back(0x78B0 + c);
  }
  return words;
}

TEST_F(MainWindow, PanicWithoutAnOutputSendsNothing) {
  writeSettings(kDefinitions);
  TJoyCntrl& w = open();
  click(ui(w).Panic);
  EXPECT_EQ(services.offers, 0);
  EXPECT_FALSE(ui(w).Capturing);
}

// Stopped, Panic still silences the open output (a note left sounding by anything must be
// stoppable) and leaves the capture stopped.
TEST_F(MainWindow, PanicWhileStoppedSilencesAndStaysStopped) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Panic);
  EXPECT_EQ(services.sent, PanicMessages());
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_EQ(services.count("joy"), 0);
}

TEST_F(MainWindow, PanicWhileCapturingResetsSilencesThenStops) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  services.refuseMessages = 3;  // a busy output delays the first, loses nothing
  click(ui(w).Panic);
  EXPECT_EQ(services.sent, PanicMessages());
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_FALSE(ui(w).Start->isChecked());
}

TEST_F(MainWindow, PanicWithADeadOutputEndsAfterTheBound) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  services.refuseAllMessages = true;
  click(ui(w).Panic);
  EXPECT_TRUE(services.sent.empty());
  EXPECT_FALSE(ui(w).Capturing);
}

TEST_F(MainWindow, OpenFailureShowsOneBoxAndReturnsToNone) {
  writeSettings(kDefinitions);
  TJoyCntrl& w = open();
  services.openResult = MMSYSERR_ALLOCATED;
  services.errorTexts[MMSYSERR_ALLOCATED] = "The device is in use.";
  BoxAnswerer answerer;
  choose(ui(w).OutPuts, 2);
  EXPECT_EQ(answerer.boxes, std::vector<std::string>{"MidiOutPut error: |The device is in use."});
  EXPECT_EQ(ui(w).OutPuts->currentIndex(), 0);
  EXPECT_EQ(ui(w).MidiOut, 0u);
  EXPECT_EQ(services.count("joyReleaseCapture"), 0);  // "None" was not chosen by the user
  EXPECT_EQ(services.count("midiOutOpen"), 1);
}

TEST_F(MainWindow, OpenFailureWhileCapturingKeepsTheCapture) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  services.openResult = 300;  // no text for it
  BoxAnswerer answerer;
  choose(ui(w).OutPuts, 2);
  EXPECT_EQ(answerer.boxes, std::vector<std::string>{"MidiOutPut error: |Unknown Error 012C"});
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());
  services.openResult = MMSYSERR_NOERROR;
  choose(ui(w).OutPuts, 3);
  services.post(MM_JOY1MOVE, 0, 65535);  // sent at once, without a click on Start
  settle();
  EXPECT_FALSE(services.sent.empty());
}

TEST_F(MainWindow, ASecondDeviceClosesTheFirstBeforeOpening) {
  TJoyCntrl& w = openWithOutput();
  choose(ui(w).OutPuts, 3);
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"midiOutReset(0)", "midiOutClose(0)", "midiOutOpen(2)"}));
  EXPECT_EQ(services.openOutputs.size(), 1u);
}

TEST_F(MainWindow, ResetAndCloseFailuresAreShownAndTheOutputIsGone) {
  TJoyCntrl& w = openWithOutput();
  services.resetResult = MMSYSERR_NODRIVER;
  services.closeResult = MMSYSERR_INVALHANDLE;
  services.errorTexts[MMSYSERR_NODRIVER] = "No driver.";
  BoxAnswerer answerer;
  choose(ui(w).OutPuts, 0);
  EXPECT_EQ(answerer.boxes, (std::vector<std::string>{"midiOutReset|No driver.",
                                                      "midiOutClose|Unknown Error 0005"}));
  EXPECT_EQ(ui(w).MidiOut, 0u);
}

TEST_F(MainWindow, NoneStopsTheCapture) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  choose(ui(w).OutPuts, 0);
  EXPECT_EQ(services.calls.back(), "joyReleaseCapture(0)");
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_FALSE(ui(w).Start->isChecked());
  EXPECT_EQ(ui(w).MidiOut, 0u);
}

TEST_F(MainWindow, JoystickMessagesFlowThroughTheEventQueue) {
  TJoyCntrl& w =
      openWithOutput("[VerticalAxis]\nyControllerID=1\nyReverse=0\n[Button1]\nb1Channel=3\n");
  click(ui(w).Start);
  services.post(MM_JOY1MOVE, 0, 0 | 49152u << 16);
  EXPECT_TRUE(services.sent.empty());  // queued, not handled inside the post
  settle();
  EXPECT_EQ(services.sent, (std::vector<std::uint32_t>{0x5F78E0}));  // x 0 repeats the start value
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test1->text() == "4089"; }))
      << ui(w).Test1->text().toStdString();
  services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0);
  settle();
  EXPECT_EQ(services.sent.back(), 0x7F40B2u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test->text() == "On"; }))
      << ui(w).Test->text().toStdString();
  services.post(MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0);
  settle();
  EXPECT_EQ(services.sent.back(), 0x0040B2u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test->text() == "Off"; }))
      << ui(w).Test->text().toStdString();
}

TEST_F(MainWindow, GateButtonMovesThePauseButtonWithoutItsHandler) {
  TJoyCntrl& w = openWithOutput("[Button2]\nb2ControllerID=1\n");
  click(ui(w).Start);
  services.post(MM_JOY1BUTTONUP, JOY_BUTTON2CHG, 0);
  settle();
  EXPECT_TRUE(ui(w).xPause->isChecked());
  EXPECT_TRUE(records.xSlot.Stop);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test1->text() == "Off"; }))
      << ui(w).Test1->text().toStdString();
  services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG, 0);
  settle();
  EXPECT_FALSE(ui(w).xPause->isChecked());
  EXPECT_FALSE(records.xSlot.Stop);
}

TEST_F(MainWindow, CloseReleasesClosesAndSavesInThisOrder) {
  TJoyCntrl& w = openWithOutput();
  click(ui(w).Start);
  services.calls.clear();
  w.close();
  EXPECT_EQ(services.calls, (std::vector<std::string>{"joyReleaseCapture(0)", "midiOutReset(0)",
                                                      "midiOutClose(0)"}));
  const std::string saved = readSettings();
  EXPECT_NE(saved.find("[Controllers]\n1=SLIDER Modulation"), std::string::npos);  // kept as it was
  EXPECT_NE(saved.find("xControllerID=0"), std::string::npos);
  EXPECT_NE(saved.find("Period=50"), std::string::npos);
}

TEST_F(MainWindow, CloseWithNoneSavesOnly) {
  TJoyCntrl& w = open();
  w.close();
  EXPECT_EQ(services.count("midiOutReset") + services.count("midiOutClose"), 0);
  const std::string saved = readSettings();
  for (const char* key :
       {"Resolution=10", "Period=50", "xControllerID=-1", "yReverse=1", "b2Channel=1"}) {
    EXPECT_NE(saved.find(key), std::string::npos) << key;
  }
}

TEST_F(MainWindow, AFailedSaveIsReportedAndTheWindowStillCloses) {
  settings = settings.parent_path() / "not-a-directory" / "korvane.ini";
  std::ofstream(settings.parent_path()) << "a file where the directory should be";
  TJoyCntrl& w = open();
  BoxAnswerer answerer;
  EXPECT_TRUE(w.close());
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(answerer.boxes[0].rfind("Settings not saved|", 0), 0u);
  EXPECT_NE(answerer.boxes[0].find("korvane.ini"), std::string::npos);
}

// A file that cannot be read is reported at start; the window runs on the defaults, and
// the close leaves alone what is there by then rather than replace it with the defaults.
TEST_F(MainWindow, AnUnreadableFileIsReportedAndNotOverwritten) {
  std::filesystem::create_directory(settings);
  BoxAnswerer answerer;
  window = std::make_unique<TJoyCntrl>(services, records, settings);
  window->show();  // the box takes the activation: no waiting for it here
  TJoyCntrl& w = *window;
  EXPECT_SOON_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(answerer.boxes[0].rfind("Settings not read|", 0), 0u) << answerer.boxes[0];
  EXPECT_NE(answerer.boxes[0].find(settings.string() + ": Is a directory"), std::string::npos);
  EXPECT_EQ(ui(w).Period->value(), 50);
  EXPECT_TRUE(ui(w).yRev->isChecked());
  EXPECT_EQ(Entries(ui(w).OutPuts).size(), 4u);  // the start went on

  std::filesystem::remove(settings);
  writeSettings(kDefinitions);  // readable again, say after a fix of its permissions
  EXPECT_TRUE(w.close());
  EXPECT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(readSettings(), kDefinitions);
}

// A signal can close the window before its first activation: nothing was loaded, so the
// close must not write the defaults over the user's choices.
TEST_F(MainWindow, AWindowClosedBeforeItsStartSavesNothing) {
  const std::string before = std::string(kDefinitions) + "[Settings]\nPeriod=20\n";
  writeSettings(before);
  window = std::make_unique<TJoyCntrl>(services, records, settings);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(readSettings(), before);
}

TEST_F(MainWindow, TheLoadShowsWhatTheControlsTake) {
  writeSettings(std::string(kDefinitions) +
                "[Settings]\nPeriod=5\n"
                "[HorisontalAxis]\nxChannel=0\nxCenterPosition=20\nxReverse=2\nxStop=1\n"
                "[VerticalAxis]\nyChannel=257\nyControllerID=9\n"
                "[Button1]\nb1Channel=17\n");
  TJoyCntrl& w = open();
  EXPECT_EQ(ui(w).Resolution->value(), 10);  // missing: the default 0 raised to the bound
  EXPECT_EQ(records.ResolutionValue, 10);
  EXPECT_EQ(ui(w).Period->value(), 10);
  EXPECT_EQ(records.PeriodValue, 10);  // what the window shows is what plays
  EXPECT_EQ(ui(w).xChan->selectedIndex(), 15);
  EXPECT_EQ(records.xSlot.Channel, 15);
  EXPECT_EQ(ui(w).YChan->selectedIndex(), 0);
  EXPECT_EQ(ui(w).b1Chan->selectedIndex(), 15);
  EXPECT_EQ(ui(w).XCenter->value(), 10);
  EXPECT_EQ(records.xSlot.Center, 10);
  EXPECT_FALSE(ui(w).xRev->isChecked());
  EXPECT_TRUE(ui(w).yRev->isChecked());
  EXPECT_TRUE(ui(w).xPause->isChecked());
  EXPECT_EQ(ui(w).YControllers->currentIndex(), -1);
  w.close();
  const std::string saved = readSettings();
  for (const char* key :
       {"Period=10", "xCenterPosition=10", "xReverse=0", "xStop=1", "yControllerID=-1"}) {
    EXPECT_NE(saved.find(key), std::string::npos) << key;
  }
}

TEST_F(MainWindow, UnknownTagsChangeNothing) {
  TJoyCntrl& w = openWithOutput();
  QScrollBar stray(Qt::Horizontal);
  w.evScrollBar(&stray, 3);  // tag 0
  SetTag(&stray, 104);
  w.evScrollBar(&stray, 3);  // a list's tag
  QCheckBox box;
  box.setChecked(true);
  SetTag(&box, 305);  // a Rev box for button 1, which has none
  w.evReverse(&box);
  for (const ControlSlot* slot :
       {&records.xSlot, &records.ySlot, &records.b1Slot, &records.b2Slot}) {
    EXPECT_NE(slot->Center, 3);
    EXPECT_NE(slot->Sensitivity, 3);
    EXPECT_FALSE(slot->Reverse && slot == &records.b1Slot);
  }
  SpeedButton pause(nullptr);
  pause.setChecked(true);
  SetTag(&pause, 306);  // no pause button for button 1 either
  records.b1Slot.Stop = false;
  w.evPause(&pause);
  EXPECT_FALSE(records.b1Slot.Stop);
  for (int tag : {0, 14, 1104, 504}) {  // nothing of an input, or no such input
    DropDownList list(nullptr);
    list.addItem("x");
    list.setCurrentIndex(0);
    SetTag(&list, tag);
    records.b2Slot.Template.ByteCount = 9;
    w.setControllers(&list);
    EXPECT_EQ(records.b2Slot.Template.ByteCount, 9) << tag;
  }
}

}  // namespace
}  // namespace korvane::test
