// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPointer>
#include <QRadioButton>

#include "WindowFixture.h"
#include "ui/AboutBox.h"
#include "ui/HelpViewer.h"
#include "ui/SetupWindow.h"

namespace korvane::test {
namespace {

// Checks what the main window offers beside playing: context help, the About box and the joystick
// setup window. Help tests press F1 or the Help button and compare the page shown by whichever
// help window is visible. The About box is modal, so its tests queue their actions before the
// click that opens it; the setup window is not, so its tests click first and then change the fake
// joysticks and wait for the rows to follow.
class SideCommands : public WindowTest {
 protected:
  // HelpShown searches the top-level widgets of the whole application, so a help window left open
  // here would be found by the next test. They are deleted before the base class takes down its
  // own part.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<HelpWindow*>(w)) delete w;
    }
    WindowTest::TearDown();
  }
  // The page the help window shows, or an empty URL when no help window is open.
  static QUrl HelpShown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* help = qobject_cast<HelpWindow*>(w); help && help->isVisible())
        return help->browser()->source();
    }
    return {};
  }
  static void pressF1(QWidget* focus) {
    focus->setFocus();
    // Focus can arrive after setFocus returns. The key waits for it, so that the widget receiving
    // F1 is also the one the application reports as focused.
    QTRY_COMPARE(QApplication::focusWidget(), focus);
    QTest::keyClick(focus, Qt::Key_F1);
  }
};

TEST_F(SideCommands, F1OpensTheTopicOfTheFocusedControlOrItsGroup) {
  TJoyCntrl& w = open();
  QRadioButton* channelEntry = ui(w).YChan->findChildren<QRadioButton*>().at(4);
  pressF1(channelEntry);  // the entry has no topic; its group has 3
  EXPECT_EQ(HelpShown(), HelpPage(3));
  pressF1(ui(w).Resolution);
  EXPECT_EQ(HelpShown(), HelpPage(7));
  pressF1(ui(w).XSens);
  EXPECT_EQ(HelpShown(), HelpPage(5));
}

TEST_F(SideCommands, F1OnAControlWithoutATopicDoesNothing) {
  TJoyCntrl& w = open();
  pressF1(ui(w).AboutButton);
  EXPECT_TRUE(HelpShown().isEmpty());
  pressF1(ui(w).Help);
  EXPECT_TRUE(HelpShown().isEmpty());
}

TEST_F(SideCommands, EveryHelpContextOfTheWindowHasATopic) {
  TJoyCntrl& w = open();
  std::set<int> contexts;
  for (QWidget* control : w.findChildren<QWidget*>()) {
    // A context of 0 means that the control has no topic of its own and is left out; controls
    // sharing a topic count once in the set.
    if (const int context = HelpContext(control)) contexts.insert(context);
  }
  EXPECT_EQ(contexts, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11}));
  for (int context : contexts) {
    EXPECT_TRUE(IsHelpPage(HelpPage(context))) << context;
    // Page 0 is the contents page, so a context that merely fell back to it would fail here.
    EXPECT_NE(HelpPage(context), HelpPage(0)) << context;
  }
}

TEST_F(SideCommands, HelpShowsTheContents) {
  TJoyCntrl& w = open();
  click(ui(w).Help);
  EXPECT_EQ(HelpShown(), HelpPage(0));
}

TEST_F(SideCommands, AboutThenOkLeavesTheWindowActiveAndUnchanged) {
  writeSettings("[Controllers]\n1=SLIDER A 1\n2=BUTTON B 2\n");
  TJoyCntrl& w = open();
  TAboutBox about(&w);
  w.setAboutBox(&about);
  // The timer is set before the click because the click returns after the box has closed. The
  // lambda runs inside the box's own event loop.
  QTimer::singleShot(0, [&] {
    QTRY_VERIFY(about.isVisible());
    QTest::keyClick(&about, Qt::Key_Escape);  // nothing: the box has no cancel button
    EXPECT_TRUE(about.isVisible());
    QTest::keyClick(&about, Qt::Key_Return);
  });
  click(ui(w).AboutButton);
  EXPECT_FALSE(about.isVisible());
  QTRY_VERIFY(w.isActiveWindow());
  // One SLIDER and one BUTTON were defined, so a count of 1 in both lists shows that nothing was
  // lost or added.
  EXPECT_EQ(ui(w).XControllers->count(), 1);
  EXPECT_EQ(ui(w).b1Controllers->count(), 1);
  EXPECT_EQ(ui(w).OutPuts->count(), 4);
}

TEST_F(SideCommands, JoystickMessagesAreHandledWhileTheAboutBoxIsOpen) {
  writeSettings("[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n");
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  TAboutBox about(&w);
  w.setAboutBox(&about);
  QTimer::singleShot(0, [&] {
    QTRY_VERIFY(about.isVisible());
    // Posted while the box's loop is running; the wait for a sent message must succeed before
    // Return closes the box.
    services.post(MM_JOY1MOVE, 0, 65535);
    QTRY_VERIFY(!services.sent.empty());
    QTest::keyClick(&about, Qt::Key_Return);
  });
  click(ui(w).AboutButton);
  // Read from the lowest byte up: status 0xB0 (176), controller 1, value 0x78 = 120.
  EXPECT_EQ(services.sent.front(), 0x7801B0u);
}

SetupWindow* SetupWindowOf(TJoyCntrl& w) {
  return w.findChild<SetupWindow*>();
}

TEST_F(SideCommands, JoySetupWhileCapturingLeavesTheCaptureOn) {
  writeSettings("[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n");
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  // Forgets the capture call made by Start, so the count below covers just what the setup button
  // causes. A sum of 0 means the capture was neither released nor taken again.
  services.calls.clear();
  click(ui(w).JoySetup);
  ASSERT_NE(SetupWindowOf(w), nullptr);
  EXPECT_TRUE(SetupWindowOf(w)->isVisible());
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());
  EXPECT_EQ(services.count("joySetCapture") + services.count("joyReleaseCapture"), 0);
  // The main window goes on working beside it.
  services.post(MM_JOY1MOVE, 0, 65535);
  QTRY_VERIFY(!services.sent.empty());
  click(ui(w).JoySetup);  // a second click brings the same window back
  EXPECT_EQ(w.findChildren<SetupWindow*>().size(), 1);
}

TEST_F(SideCommands, TheSetupWindowFollowsTheJoysticksLive) {
  TJoyCntrl& w = open();
  click(ui(w).JoySetup);
  SetupWindow* test = SetupWindowOf(w);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->shownState(),
            QStringList{"No joystick is connected. Plug one in: it shows here at once."});

  services.joysticks.push_back({"Gamepad", 2, 3, {}});
  services.joysticks[0].state.axes[0] = 65535;
  services.joysticks[0].state.axes[1] = 1000;
  // Bit 0 is the first button, so 0b100 reads as up, up, down and 0b001 as down, up, up.
  services.joysticks[0].state.dwButtons = 0b100;
  QTRY_COMPARE(test->shownState(), QStringList{"Gamepad: axes 65535 1000; buttons up up down"});
  services.joysticks[0].state.dwButtons = 0b001;
  QTRY_COMPARE(test->shownState(), QStringList{"Gamepad: axes 65535 1000; buttons down up up"});

  services.joysticks.clear();  // unplugged
  QTRY_VERIFY(test->shownState().join("").startsWith("No joystick"));

  services.joysticks.push_back({"Pad", 0, 1, {}, false, 2});  // two hats
  // The second hat is set and the first stays at 0, which reads as centre. With no axes the text
  // after "axes" is empty.
  services.joysticks[0].state.hats[1] = 3;
  QTRY_COMPARE(test->shownState(), QStringList{"Pad: axes ; buttons up; hats centre, up right"});
}

TEST_F(SideCommands, AJoystickWithUnreadableCapabilitiesKeepsTheRowsInStep) {
  services.joysticks.push_back({"Broken", 2, 2, {}});
  services.joysticks[0].capsUnreadable = true;
  services.joysticks.push_back({"Gamepad", 2, 1, {}});
  services.joysticks[1].state.axes[0] = 123;
  TJoyCntrl& w = open();
  click(ui(w).JoySetup);
  SetupWindow* test = SetupWindowOf(w);
  ASSERT_NE(test, nullptr);
  // The unreadable joystick still takes a row, with no axes or buttons; without it the Gamepad at
  // index 1 would move up to row 0.
  QTRY_COMPARE(test->shownState(), (QStringList{"(capabilities cannot be read): axes ; buttons ",
                                                "Gamepad: axes 123 0; buttons up"}));
  // Polling leaves the rows as they are instead of building them anew each time.
  const QPointer<QGroupBox> row = test->findChild<QGroupBox*>();
  ASSERT_FALSE(row.isNull());
  services.joysticks[1].state.dwButtons = 1;
  QTRY_COMPARE(test->shownState().value(1), QString("Gamepad: axes 123 0; buttons down"));
  EXPECT_FALSE(row.isNull());
}

}  // namespace
}  // namespace korvane::test
