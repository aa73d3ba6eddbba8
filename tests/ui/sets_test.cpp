// SPDX-License-Identifier: GPL-3.0-or-later
// Sets through the main window and the set-up window's Sets box: saved, switched to,
// renamed and deleted through real widgets; the main window's controls, its title and its
// strip follow, and the close keeps the set that plays in the file's own sections.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "WindowFixture.h"
#include "support/WindowControls.h"
#include "ui/SetupWindow.h"
#include "ui/StatusStrip.h"

namespace korvane::test {
namespace {

const std::string kFile =
    "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n2=SLIDER Vol 176 7 L B 0 T 127\n"
    "3=BUTTON Note 144 60 L B 0 T 100\n4=BUTTON High 144 72 L B 0 T 100\n\n"
    "[Settings]\nResolution=600\nPeriod=10\n\n"
    "[HorisontalAxis]\nxChannel=1\nxReverse=0\nxStop=0\nxCenterPosition=5\n"
    "xSensitivityPosition=10\nxControllerID=0\n\n"
    "[VerticalAxis]\nyChannel=1\nyReverse=1\nyStop=0\nyCenterPosition=5\n"
    "ySensitivityPosition=10\nyControllerID=0\n\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n\n[Button2]\nb2ControllerID=0\nb2Channel=2\n\n"
    "[Axis3]\nControllerID=1\nChannel=4\n";

// The same file with two sets: Bass plays the volume on the stick and the high note on
// channel 5, at another Resolution.
const std::string kWithSets =
    kFile +
    "\n[Sets]\nActive=Lead\nNext=Pad.Start\n\n"
    "[Set.Lead]\nSettings/Resolution=600\nSettings/Period=10\nHorisontalAxis/xControllerID=0\n"
    "Button1/b1ControllerID=0\nButton1/b1Channel=1\nAxis3/ControllerID=1\nAxis3/Channel=4\n\n"
    "[Set.Bass]\nSettings/Resolution=300\nSettings/Period=10\nHorisontalAxis/xControllerID=1\n"
    "HorisontalAxis/xReverse=1\nButton1/b1ControllerID=1\nButton1/b1Channel=5\n"
    "Button1/Toggle=1\n";

class SetsThroughTheWindow : public WindowTest {
 protected:
  SetsBox* openSets(TJoyCntrl& w) {
    click(ui(w).JoySetup);
    auto* setup = w.findChild<SetupWindow*>();
    EXPECT_NE(setup, nullptr);
    return setup ? setup->sets() : nullptr;
  }
  static QComboBox* setList(SetsBox* box) { return box->findChild<QComboBox*>("sets"); }
  // Chooses an entry of a long list with the arrow keys, as a user may.
  static void pick(QComboBox* list, int index) {
    list->setFocus();
    while (list->currentIndex() < index) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > index) QTest::keyClick(list, Qt::Key_Up);
  }
};

TEST_F(SetsThroughTheWindow, AFileWithSetsOpenedAndClosedUnchangedKeepsEveryByte) {
  for (const std::string& text : {kFile, kWithSets}) {
    writeSettings(text);
    TJoyCntrl& w = open();
    ASSERT_NE(openSets(w), nullptr);
    w.close();
    EXPECT_EQ(readSettings(), text);
    window.reset();
  }
}

TEST_F(SetsThroughTheWindow, SavedSetsSwitchTheWholeSetUpAndTheCloseKeepsTheOneThatPlays) {
  writeSettings(kFile);
  TJoyCntrl& w = open();
  EXPECT_EQ(w.windowTitle(), "Korvane");
  SetsBox* box = openSets(w);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(setList(box)->currentText(), "(no sets yet)");
  EXPECT_FALSE(box->findChild<QPushButton*>("deleteSet")->isEnabled());

  ASSERT_TRUE(box->saveAs("Lead"));
  EXPECT_EQ(w.windowTitle(), "Korvane - Lead");
  EXPECT_EQ(ui(w).Strip->setText(), "Set: Lead");
  // Bass: another Resolution, the vertical axis on another channel, a further axis's channel.
  ui(w).Resolution->setValue(300);
  ui(w).YChan->setSelectedIndex(6);
  records.further(InputKind::Axis, 2)->Slot.Channel = 8;
  ASSERT_TRUE(box->saveAs("Bass"));
  EXPECT_EQ(setList(box)->count(), 2);
  EXPECT_EQ(setList(box)->currentText(), "Bass");

  choose(setList(box), 0);  // Lead, at once
  EXPECT_EQ(w.windowTitle(), "Korvane - Lead");
  EXPECT_EQ(ui(w).Strip->setText(), "Set: Lead");
  EXPECT_EQ(ui(w).Resolution->value(), 600);
  EXPECT_EQ(records.ResolutionValue, 600);
  EXPECT_EQ(ui(w).YChan->selectedIndex(), 0);
  EXPECT_EQ(records.ySlot.Channel, 0);
  EXPECT_EQ(records.further(InputKind::Axis, 2)->Slot.Channel, 3);
  auto* setup = w.findChild<SetupWindow*>();
  EXPECT_EQ(setup->findChild<QSpinBox*>("axis3Channel")->value(), 4);  // the page shows it

  choose(setList(box), 1);  // Bass again: what it kept
  EXPECT_EQ(ui(w).Resolution->value(), 300);
  EXPECT_EQ(ui(w).YChan->selectedIndex(), 6);
  EXPECT_EQ(setup->findChild<QSpinBox*>("axis3Channel")->value(), 9);
  w.close();

  // The file's own sections hold Bass, as an older reader sees the last set played.
  const ProfileSnapshot saved(settings);
  EXPECT_EQ(saved.getInt("Settings", "Resolution", 0), 300);
  EXPECT_EQ(saved.getInt("VerticalAxis", "yChannel", 0), 7);
  EXPECT_EQ(saved.getInt("Axis3", "Channel", 0), 9);
  EXPECT_EQ(saved.getString("Sets", "Active", "", 32), "Bass");
  EXPECT_EQ(saved.getString("Set.Lead", "VerticalAxis/yChannel", "", 32), "1");
  EXPECT_EQ(saved.getString("Set.Bass", "VerticalAxis/yChannel", "", 32), "7");
  EXPECT_EQ(saved.getString("Set.Bass", "Axis3/Channel", "", 32), "9");
  // Everything before the sets is the file's, changed only where the set-up changed.
  EXPECT_EQ(readSettings().substr(0, kFile.find("[Settings]")),
            kFile.substr(0, kFile.find("[Settings]")));
}

// A set written by hand names only what it changes: every key it does not name stays as it
// plays. A set the window saves is the whole set-up (Whole=1): a key it does not hold plays
// its default.
TEST_F(SetsThroughTheWindow, AHandWrittenSetChangesOnlyWhatItNamesASavedOneIsWhole) {
  writeSettings(kFile + "\n[Set.Drive]\nSettings/Resolution=50\nButton1/b1ControllerID=1\n");
  TJoyCntrl& w = open();
  SetsBox* box = openSets(w);
  ASSERT_NE(box, nullptr);
  ui(w).Period->setValue(200);
  ui(w).YChan->setSelectedIndex(6);
  records.further(InputKind::Axis, 4)->Slot.Channel = 5;  // [Axis5], not in the file
  ASSERT_TRUE(box->saveAs("Whole"));                      // [Axis6] at its default
  records.further(InputKind::Axis, 4)->Slot.Channel = 2;
  records.further(InputKind::Axis, 5)->Slot.Channel = 7;
  choose(setList(box), 0);  // Drive
  ASSERT_EQ(w.windowTitle(), "Korvane - Drive");
  EXPECT_EQ(records.ResolutionValue, 50);
  EXPECT_EQ(ui(w).b1Controllers->currentText(), "High");
  EXPECT_EQ(records.PeriodValue, 200) << "not in the set: as it played";
  EXPECT_EQ(ui(w).Period->value(), 200);
  EXPECT_EQ(ui(w).YChan->selectedIndex(), 6);
  EXPECT_EQ(ui(w).XControllers->currentText(), "Mod");
  EXPECT_EQ(records.further(InputKind::Axis, 2)->Slot.Channel, 3);
  EXPECT_EQ(records.further(InputKind::Axis, 4)->Slot.Channel, 2);
  EXPECT_EQ(records.further(InputKind::Axis, 5)->Slot.Channel, 7);

  choose(setList(box), 1);  // Whole, as it was saved
  EXPECT_EQ(records.ResolutionValue, 600);
  EXPECT_EQ(ui(w).b1Controllers->currentText(), "Note");
  EXPECT_EQ(records.PeriodValue, 200);
  EXPECT_EQ(records.further(InputKind::Axis, 4)->Slot.Channel, 5);
  EXPECT_EQ(records.further(InputKind::Axis, 5)->Slot.Channel, 0) << "not in the set: its default";
  w.close();
  const ProfileSnapshot saved(settings);
  EXPECT_EQ(saved.getString("Set.Whole", "Whole", "", 8), "1");
  EXPECT_EQ(saved.getString("Set.Drive", "Whole", "none", 8), "none");
}

TEST_F(SetsThroughTheWindow, RenameAndDeleteChangeOnlyTheSetsAndWhatPlaysStays) {
  writeSettings(kWithSets);
  TJoyCntrl& w = open();
  EXPECT_EQ(w.windowTitle(), "Korvane - Lead");
  SetsBox* box = openSets(w);
  ASSERT_NE(box, nullptr);
  choose(setList(box), 1);
  EXPECT_TRUE(records.b1Slot.Toggle);
  EXPECT_TRUE(records.xSlot.Reverse);

  {
    const BoxAnswerer answerer;
    EXPECT_FALSE(box->renameActive("lead"));  // the other set's name, in another case
    EXPECT_EQ(answerer.boxes, std::vector<std::string>{"Sets|There is a set called Lead already."});
  }
  EXPECT_TRUE(box->renameActive("Low end"));
  EXPECT_EQ(w.windowTitle(), "Korvane - Low end");
  EXPECT_EQ(setList(box)->itemText(1), "Low end");
  EXPECT_TRUE(box->deleteActive());
  EXPECT_EQ(w.windowTitle(), "Korvane");
  EXPECT_EQ(ui(w).Strip->setText(), "");
  EXPECT_EQ(setList(box)->currentText(), "(none)");
  EXPECT_TRUE(records.b1Slot.Toggle);  // still playing what the deleted set held
  w.close();

  const ProfileSnapshot saved(settings);
  EXPECT_EQ(saved.sections(),
            (std::vector<std::string>{"Controllers", "Settings", "HorisontalAxis", "VerticalAxis",
                                      "Button1", "Button2", "Axis3", "Sets", "Set.Lead"}));
  EXPECT_EQ(saved.getString("Sets", "Active", "x", 32), "");
  EXPECT_EQ(saved.getInt("Button1", "Toggle", 0), 1);
  EXPECT_EQ(saved.getInt("Button1", "b1Channel", 0), 5);
}

// Switched while playing: the held note ends on its own channel, the press's release is
// passed over, the capture is asked again at the set's Resolution, and the next press plays
// the set's definition with its options.
TEST_F(SetsThroughTheWindow, ASwitchWhilePlayingEndsTheHeldNoteAndCapturesAtTheSetsResolution) {
  writeSettings(kWithSets);
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  EXPECT_EQ(services.threshold, 600u);
  services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0);
  settle();
  EXPECT_EQ(services.sent.back(), 0x643C90u);
  SetsBox* box = openSets(w);
  ASSERT_NE(box, nullptr);
  services.sent.clear();
  services.calls.clear();
  choose(setList(box), 1);  // Bass
  EXPECT_EQ(services.sent, std::vector<std::uint32_t>{0x003C90u});
  EXPECT_EQ(services.threshold, 300u);
  EXPECT_EQ(services.count("joySetCapture("), 1);
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());

  services.post(MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0);
  settle();
  EXPECT_EQ(services.sent.size(), 1u);  // its note ended with the switch
  services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0);
  services.post(MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0);
  settle();
  EXPECT_EQ(services.sent.back(), 0x644894u);  // High on channel 5, latched by its toggle
  click(ui(w).Start);                          // Stop ends the latch
  EXPECT_EQ(services.sent.back(), 0x004894u);
}

TEST_F(SetsThroughTheWindow, TheSetNamedAtTheStartPlaysAndTheSwitchButtonsAreKept) {
  writeSettings(kWithSets);
  window = std::make_unique<TJoyCntrl>(services, records, settings);
  window->playSetAtStart("BASS");
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  TJoyCntrl& w = *window;
  EXPECT_EQ(w.windowTitle(), "Korvane - Bass");
  EXPECT_EQ(ui(w).Resolution->value(), 300);
  EXPECT_EQ(ui(w).XControllers->currentIndex(), 1);
  EXPECT_TRUE(ui(w).xRev->isChecked());
  EXPECT_EQ(ui(w).b1Chan->selectedIndex(), 4);

  SetsBox* box = openSets(w);
  ASSERT_NE(box, nullptr);
  auto* next = box->findChild<QComboBox*>("nextSetButton");
  EXPECT_EQ(next->currentText(), "Pad.Start");
  auto* previous = box->findChild<QComboBox*>("previousSetButton");
  pick(previous, previous->findText("Button7"));
  pick(next, 0);
  auto* own = box->findChild<QComboBox*>("setButton");
  EXPECT_EQ(own->currentText(), "None");
  pick(own, own->findText("Pad.West"));
  EXPECT_EQ(ProfileSnapshot(settings).getString("Set.Bass", "Button", "", 32), "Pad.West");
  ASSERT_TRUE(box->saveAs("Bass"));  // saved again, it keeps its button
  EXPECT_EQ(own->currentText(), "Pad.West");
  w.close();
  const ProfileSnapshot saved(settings);
  EXPECT_EQ(saved.getString("Sets", "Active", "", 32), "Bass");
  EXPECT_EQ(saved.getString("Sets", "Next", "x", 32), "");
  EXPECT_EQ(saved.getString("Sets", "Previous", "", 32), "Button7");
  EXPECT_EQ(saved.getInt("Settings", "Resolution", 0), 300);
  EXPECT_EQ(saved.getInt("HorisontalAxis", "xReverse", 0), 1);
  EXPECT_EQ(saved.getString("Set.Bass", "Button", "", 32), "Pad.West");
}

}  // namespace
}  // namespace korvane::test
