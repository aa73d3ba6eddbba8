// SPDX-License-Identifier: GPL-3.0-or-later
// The joystick set-up window: the choice of the joystick, and every input beyond the
// main window's, set through real widgets into the records.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <functional>

#include "WindowFixture.h"
#include "engine/CaptureControl.h"
#include "engine/DefinitionReader.h"
#include "engine/NoteDefinitions.h"
#include "support/WindowControls.h"
#include "ui/SetupWindow.h"

namespace korvane::test {
namespace {

QStringList Names(const QComboBox* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
  return names;
}

class JoystickSetup : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    std::string_view name;
    ReadDefinition("SLIDER Mod 176 1 L B 0 T 127", records.SliderTemplates[0], name);
    ReadDefinition("SLIDER PB 224 L H B 0 T 16383", records.SliderTemplates[1], name);
    ReadDefinition("BUTTON Note 144 60 L B 0 T 100", records.ButtonTemplates[0], name);
    ReadDefinition("BUTTON XGate 255", records.ButtonTemplates[1], name);
    services.joysticks = {{"Pad A", 6, 15, {}, false, 1, "03000000a1"},
                          {"Pad B", 4, 10, {}, false, 0, "03000000b2"}};
  }
  SetupWindow& show() {
    setup = std::make_unique<SetupWindow>(services, nullptr, &context);
    setup->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(setup.get()));
    return *setup;
  }
  template <class T>
  T* control(const QString& name) {
    T* found = setup->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  // Brings a control on a page of the set-up into view, as a user would, and gives it.
  QComboBox* list(const QString& name) { return inView<QComboBox>(name); }
  template <class T>
  T* inView(const QString& name) {
    auto* found = control<T>(name);
    InputSetup* pages = setup->inputs();
    for (int i = 0; i < pages->count(); ++i)
      if (pages->widget(i)->isAncestorOf(found)) pages->setCurrentIndex(i);
    QTest::qWait(20);  // the page is laid out when shown
    if (auto* area = qobject_cast<QScrollArea*>(pages->currentWidget()))
      area->ensureWidgetVisible(found);
    QTest::qWait(20);
    return found;
  }
  // Chooses an entry with the arrow keys, as a user may.
  void pick(QComboBox* list, int index) {
    list->setFocus();
    while (list->currentIndex() < index) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > index) QTest::keyClick(list, Qt::Key_Up);
  }
  QComboBox* device() { return control<QComboBox>(QStringLiteral("device")); }

  bool capturing = false;
  JoystickChoice choice;
  int chosenCalls = 0;
  SetupContext context{records,
                       {"Mod", "PB"},
                       {"Note", "XGate"},
                       [this] { return capturing; },
                       choice,
                       [this] { ++chosenCalls; }};
  std::unique_ptr<SetupWindow> setup;
};

TEST_F(JoystickSetup, TheChosenJoystickIsFoundAgainWhereverItIsPluggedIn) {
  show();
  EXPECT_EQ(device()->currentText(), "Pad A");  // nothing chosen: the first plays
  choose(device(), 1);
  EXPECT_EQ(choice, (JoystickChoice{"03000000b2", "Pad B"}));
  EXPECT_EQ(chosenCalls, 1);

  services.joysticks.pop_back();  // unplugged
  QTRY_COMPARE(device()->currentText(), QStringLiteral("Pad B (missing)"));
  services.joysticks.insert(services.joysticks.begin(),
                            {"Pad B", 4, 10, {}, false, 0, "03000000b2"});
  QTRY_COMPARE(device()->currentIndex(), 0);  // back, now first in the list
  EXPECT_EQ(device()->currentText(), "Pad B");
  EXPECT_EQ(device()->count(), 2);
  EXPECT_EQ(chosenCalls, 1);  // a replug is no new choice
}

TEST_F(JoystickSetup, AChoiceMissingAtTheStartIsShownAsMissing) {
  choice = {"0300000099", "Old pad"};
  show();
  EXPECT_EQ(device()->currentText(), "Old pad (missing)");
  EXPECT_EQ(device()->count(), 3);
  // A model that reports another name is still found by its GUID.
  choice = {"03000000b2", "Pad B renamed"};
  setup.reset();
  show();
  EXPECT_EQ(device()->currentText(), "Pad B");
}

TEST_F(JoystickSetup, FurtherAxesSetTheirSlotsLikeTheMainWindowsAxes) {
  capturing = true;
  show();
  const FurtherInput& axis = *records.further(InputKind::Axis, 3);
  pick(list("axis4Controller"), 2);  // "PB"
  EXPECT_EQ(axis.Definition, 1);
  EXPECT_EQ(axis.Slot.Template.Bytes[0], 224);
  control<QSpinBox>("axis4Channel")->setValue(12);
  control<QCheckBox>("axis4Reverse")->setChecked(true);
  control<QSpinBox>("axis4Center")->setValue(3);
  control<QSpinBox>("axis4Range")->setValue(7);
  control<QCheckBox>("axis4Fine")->setChecked(true);
  control<QSpinBox>("axis4DeadZone")->setValue(900);
  EXPECT_EQ(axis.Slot.Channel, 11);
  EXPECT_TRUE(axis.Slot.Reverse);
  EXPECT_EQ(axis.Slot.Center, 3);
  EXPECT_EQ(axis.Slot.Sensitivity, 7);
  EXPECT_TRUE(axis.Slot.FineSteps);
  EXPECT_EQ(axis.Slot.DeadZone, 900);
  click(control<QToolButton>("axis4Pause"));
  EXPECT_TRUE(axis.PauseDown);
  EXPECT_TRUE(axis.Slot.Stop);
  click(control<QToolButton>("axis4Pause"));
  EXPECT_FALSE(axis.Slot.Stop);
  pick(list("axis4Controller"), 0);  // "None"
  EXPECT_EQ(axis.Definition, -1);
  EXPECT_EQ(axis.Slot.Template.ByteCount, 0);
  // The two main axes get fine steps and a dead zone here too.
  control<QCheckBox>("xFine")->setChecked(true);
  control<QSpinBox>("yDeadZone")->setValue(1200);
  EXPECT_TRUE(records.xSlot.FineSteps);
  EXPECT_EQ(records.ySlot.DeadZone, 1200);
}

TEST_F(JoystickSetup, ButtonsAndHatDirectionsTakeADefinitionAndAChannel) {
  show();
  pick(list("button7Controller"), 2);  // "XGate"
  control<QSpinBox>("button7Channel")->setValue(5);
  pick(list("hat1LeftController"), 1);  // "Note"
  control<QSpinBox>("hat1LeftChannel")->setValue(16);
  const FurtherInput& button = *records.further(InputKind::Button, 6);
  const FurtherInput& left = *records.further(InputKind::HatDirection, 3);
  EXPECT_EQ(button.Definition, 1);
  EXPECT_EQ(button.Slot.Template.Bytes[0], 255);
  EXPECT_EQ(button.Slot.Channel, 4);
  EXPECT_EQ(left.Definition, 0);
  EXPECT_EQ(left.Slot.Channel, 15);
  InputStatusTexts texts;
  texts.set(InputKind::HatDirection, 3, "On");
  texts.set(InputKind::Axis, 7, "-12");
  texts.set(InputKind::Button, 1, "Off");  // the main window's: no place here
  setup->inputs()->showStatus(texts);
  EXPECT_EQ(control<QLabel>("hat1LeftStatus")->text(), "On");
  EXPECT_EQ(control<QLabel>("axis8Status")->text(), "-12");
  EXPECT_FALSE(texts.changed());
}

TEST_F(JoystickSetup, TheControlsShowWhatTheRecordsHold) {
  FurtherInput& axis = *records.further(InputKind::Axis, 2);
  axis.Definition = 1;
  axis.Slot.Channel = 6;
  axis.Slot.Center = 2;
  axis.Slot.DeadZone = 300;
  axis.PauseDown = true;
  records.further(InputKind::Button, 31)->Definition = 0;
  records.ySlot.FineSteps = true;
  show();
  EXPECT_EQ(control<QComboBox>("axis3Controller")->currentText(), "PB");
  EXPECT_EQ(control<QSpinBox>("axis3Channel")->value(), 7);
  EXPECT_EQ(control<QSpinBox>("axis3Center")->value(), 2);
  EXPECT_EQ(control<QSpinBox>("axis3Range")->value(), 10);
  EXPECT_EQ(control<QSpinBox>("axis3DeadZone")->value(), 300);
  EXPECT_TRUE(control<QToolButton>("axis3Pause")->isChecked());
  EXPECT_EQ(control<QComboBox>("button32Controller")->currentText(), "Note");
  EXPECT_EQ(control<QComboBox>("button3Controller")->currentText(), "None");
  EXPECT_TRUE(control<QCheckBox>("yFine")->isChecked());
  EXPECT_FALSE(control<QCheckBox>("xFine")->isChecked());
}

// The playing options of every input, the main window's two axes and two buttons included,
// through their widgets into the slots; a field that means nothing as the others stand is
// greyed out.
TEST_F(JoystickSetup, PlayingOptionsSetTheirSlots) {
  std::string_view name;
  ReadPlayDefinition("SCALE Up", records.SliderTemplates[2], name);
  context.sliders << "Up";
  int rateChanges = 0;
  context.rateChanged = [&] { ++rateChanges; };
  show();
  struct Axis {
    const char* name;
    ControlSlot& slot;
  };
  const Axis axes[] = {{"x", records.xSlot},
                       {"y", records.ySlot},
                       {"axis3", records.further(InputKind::Axis, 2)->Slot},
                       {"axis8", records.further(InputKind::Axis, 7)->Slot}};
  for (const Axis& a : axes) {
    SCOPED_TRACE(a.name);
    const QString n = QString::fromLatin1(a.name);
    auto* amount = control<QSpinBox>(n + "CurveAmount");
    auto* time = control<QSpinBox>(n + "RateTime");
    EXPECT_FALSE(amount->isEnabled());  // Linear: no amount to bend by
    EXPECT_FALSE(time->isEnabled());    // no rate, no time
    pick(list(n + "Curve"), 1);
    EXPECT_EQ(a.slot.Curve, CurveKind::Exponential);
    EXPECT_TRUE(amount->isEnabled());
    amount->setValue(80);
    EXPECT_EQ(a.slot.CurveAmount, 80);
    pick(list(n + "Curve"), 3);
    EXPECT_EQ(a.slot.Curve, CurveKind::SCurve);
    pick(list(n + "Curve"), 0);
    EXPECT_FALSE(amount->isEnabled());

    const int changes = rateChanges;
    a.slot.RateStick = 0;  // a deflection left from before must not move the value now
    control<QCheckBox>(n + "Rate")->setChecked(true);
    EXPECT_TRUE(a.slot.Rate);
    EXPECT_EQ(a.slot.RateStick, 32768);
    EXPECT_EQ(rateChanges, changes + 1);
    EXPECT_TRUE(time->isEnabled());
    time->setValue(4500);
    EXPECT_EQ(a.slot.RateTime, 4500);
    control<QCheckBox>(n + "Rate")->setChecked(false);
    EXPECT_FALSE(a.slot.Rate || time->isEnabled());
    EXPECT_EQ(rateChanges, changes + 2);

    // The split lists the axis definitions after "None"; one that plays notes has no half.
    QComboBox* split = list(n + "Split");
    EXPECT_EQ(Names(split), (QStringList{"None", "Mod", "PB", "Up"}));
    EXPECT_FALSE(qobject_cast<QStandardItemModel*>(split->model())->item(3)->isEnabled());
    pick(split, 2);  // "PB"
    EXPECT_EQ(a.slot.SplitDefinition, 1);
    EXPECT_EQ(a.slot.SplitTemplate.Bytes[0], 224);  // plays at once, before any Start
    pick(split, 0);
    EXPECT_EQ(a.slot.SplitDefinition, -1);
    EXPECT_EQ(a.slot.SplitTemplate.ByteCount, 0);
  }

  // A toggle on every button and hat direction, the main window's two buttons too.
  const struct {
    const char* name;
    ControlSlot& slot;
  } buttons[] = {{"button1", records.b1Slot},
                 {"button2", records.b2Slot},
                 {"button3", records.further(InputKind::Button, 2)->Slot},
                 {"button32", records.further(InputKind::Button, 31)->Slot},
                 {"hat4Left", records.further(InputKind::HatDirection, 15)->Slot}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    auto* toggle = inView<QCheckBox>(QString::fromLatin1(b.name) + "Toggle");
    click(toggle);
    EXPECT_TRUE(b.slot.Toggle);
    click(toggle);
    EXPECT_FALSE(b.slot.Toggle);
  }
}

TEST_F(JoystickSetup, PlayingOptionsShowWhatTheRecordsHoldAndTheSplitFollowsAReload) {
  records.ySlot.Curve = CurveKind::Logarithmic;
  records.ySlot.CurveAmount = 70;
  records.further(InputKind::Axis, 4)->Slot.Rate = true;
  records.further(InputKind::Axis, 4)->Slot.RateTime = 700;
  records.further(InputKind::Axis, 4)->Slot.SplitDefinition = 1;
  records.b2Slot.Toggle = true;
  records.further(InputKind::HatDirection, 2)->Slot.Toggle = true;
  show();
  EXPECT_EQ(control<QComboBox>("yCurve")->currentText(), "Logarithmic");
  EXPECT_EQ(control<QSpinBox>("yCurveAmount")->value(), 70);
  EXPECT_TRUE(control<QSpinBox>("yCurveAmount")->isEnabled());
  EXPECT_EQ(control<QComboBox>("xCurve")->currentText(), "Linear");
  EXPECT_TRUE(control<QCheckBox>("axis5Rate")->isChecked());
  EXPECT_EQ(control<QSpinBox>("axis5RateTime")->value(), 700);
  EXPECT_TRUE(control<QSpinBox>("axis5RateTime")->isEnabled());
  EXPECT_EQ(control<QComboBox>("axis5Split")->currentText(), "PB");
  EXPECT_EQ(control<QComboBox>("axis4Split")->currentText(), "None");
  EXPECT_TRUE(control<QCheckBox>("button2Toggle")->isChecked());
  EXPECT_FALSE(control<QCheckBox>("button1Toggle")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("hat1DownToggle")->isChecked());

  // Read again, PB moved to the first place: the list refills and shows where it went.
  records.further(InputKind::Axis, 4)->Slot.SplitDefinition = 0;
  setup->inputs()->setDefinitions({"PB", "Breath", "Mod"}, {"Note", "XGate"});
  EXPECT_EQ(Names(control<QComboBox>("axis5Split")), (QStringList{"None", "PB", "Breath", "Mod"}));
  EXPECT_EQ(control<QComboBox>("axis5Split")->currentText(), "PB");
}

// The playing-option fields of axis `axis` ("x", "axis6") that can be used now.
QStringList UsableOptions(const QWidget* setup, const QString& axis) {
  QStringList usable;
  for (const char* field : {"Curve", "CurveAmount", "Rate", "RateTime", "Split"}) {
    const auto* widget = setup->findChild<QWidget*>(axis + field);
    EXPECT_NE(widget, nullptr) << (axis + field).toStdString();
    if (widget && widget->isEnabled()) usable << QString::fromLatin1(field);
  }
  return usable;
}

// Whether every playing-option field of `axis` says, as its tooltip, that the axis plays notes.
bool SaysItPlaysNotes(const QWidget* setup, const QString& axis) {
  for (const char* field : {"Curve", "CurveAmount", "Rate", "RateTime", "Split"}) {
    const auto* widget = setup->findChild<QWidget*>(axis + field);
    if (!widget || !widget->toolTip().contains(QStringLiteral("plays notes"))) return false;
  }
  return true;
}

// The shift layer's page: the one shift button, and every input's second definition and
// channel, the main window's four included, written straight into the records.
TEST_F(JoystickSetup, TheShiftLayerPageSetsTheShiftButtonAndEachInputsSecondAssignment) {
  records.further(InputKind::Button, 5)->Slot.ShiftButton = true;
  records.further(InputKind::Axis, 2)->Definition = 0;
  records.further(InputKind::HatDirection, 2)->Slot.ShiftChannel = 9;
  CopyTemplates(records, {-1, -1, -1, -1});
  show();
  QComboBox* shift = list("shiftButton");
  EXPECT_EQ(shift->currentText(), "Button 6");
  EXPECT_EQ(control<QLabel>("axis3FirstLayer")->text(), "Mod");
  EXPECT_EQ(control<QSpinBox>("hat1DownShiftChannel")->value(), 9);
  EXPECT_EQ(control<QSpinBox>("hat1UpShiftChannel")->text(), "Same");

  pick(shift, shift->findText("Button 1"));
  EXPECT_TRUE(records.b1Slot.ShiftButton);
  EXPECT_FALSE(records.further(InputKind::Button, 5)->Slot.ShiftButton) << "one shift button";
  pick(shift, shift->findText("Hat 1 left"));
  EXPECT_FALSE(records.b1Slot.ShiftButton);
  EXPECT_TRUE(records.further(InputKind::HatDirection, 3)->Slot.ShiftButton);

  // A second definition is copied for the layer; "Same" plays the first one there too.
  ControlSlot& axis = records.further(InputKind::Axis, 2)->Slot;
  pick(list("axis3ShiftController"), 2);  // "PB"
  EXPECT_EQ(axis.ShiftDefinition, 1);
  EXPECT_EQ(axis.LayerTemplate, records.SliderTemplates[1]);
  EXPECT_EQ(axis.Template, records.SliderTemplates[0]) << "the first layer plays on";
  pick(list("axis3ShiftController"), 0);
  EXPECT_EQ(axis.ShiftDefinition, -1);
  EXPECT_EQ(axis.LayerTemplate, records.SliderTemplates[0]);
  pick(list("xShiftController"), 1);
  EXPECT_EQ(records.xSlot.ShiftDefinition, 0);
  pick(list("b2ShiftController"), 2);
  EXPECT_EQ(records.b2Slot.LayerTemplate, records.ButtonTemplates[1]);
  control<QSpinBox>("b2ShiftChannel")->setValue(4);
  EXPECT_EQ(records.b2Slot.ShiftChannel, 4);

  // The lists refill after a reload and keep showing what the records hold.
  setup->inputs()->setDefinitions({"Mod2", "PB2"}, {"Note2", "XGate2"});
  EXPECT_EQ(control<QComboBox>("xShiftController")->currentText(), "Mod2");
  EXPECT_EQ(control<QComboBox>("b2ShiftController")->currentText(), "XGate2");
  EXPECT_EQ(control<QComboBox>("axis4ShiftController")->currentText(), "Same");
  EXPECT_EQ(control<QLabel>("axis3FirstLayer")->text(), "Mod2");
}

// Through the main window: its JoySetup button opens the set-up on the records it loaded,
// and its close saves what changed there, and nothing else.
class GamepadThroughTheWindow : public WindowTest {};

const std::string kFile =
    "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n2=SLIDER PB 224 L H B 0 T 16383\n"
    "3=BUTTON Note 144 60 L B 0 T 100\n\n"
    "[Settings]\nResolution=600\nPeriod=10\n\n"
    "[HorisontalAxis]\nxChannel=1\nxReverse=0\nxStop=0\nxCenterPosition=5\n"
    "xSensitivityPosition=10\nxControllerID=1\nFineSteps=1\nDeadZone=800\n\n"
    "[VerticalAxis]\nyChannel=1\nyReverse=1\nyStop=0\nyCenterPosition=5\n"
    "ySensitivityPosition=10\nyControllerID=0\n\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n\n[Button2]\nb2ControllerID=0\nb2Channel=2\n\n"
    "[Joystick]\nGUID=03000000a1\nName=Pad A\n\n"
    "[Axis6]\nControllerID=1\nChannel=4\nFineSteps=1\n\n[Button9]\nControllerID=0\n";

TEST_F(GamepadThroughTheWindow, AnUntouchedFileClosesByteForByte) {
  writeSettings(kFile);
  TJoyCntrl& w = open();
  EXPECT_TRUE(records.xSlot.FineSteps);
  EXPECT_EQ(records.xSlot.DeadZone, 800);
  EXPECT_EQ(records.further(InputKind::Axis, 5)->Definition, 1);
  EXPECT_EQ(records.further(InputKind::Button, 8)->Definition, 0);
  click(ui(w).JoySetup);
  w.close();
  EXPECT_EQ(readSettings(), kFile);
}

TEST_F(GamepadThroughTheWindow, WhatTheSetUpChangesIsSavedAndPlaysAtStart) {
  writeSettings(kFile);
  services.joysticks = {{"Pad A", 6, 15, {}, false, 2, "03000000a1"}};  // two hats
  TJoyCntrl& w = open();
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->findChild<QComboBox*>("device")->currentText(), "Pad A");
  EXPECT_EQ(setup->findChild<QComboBox*>("axis6Controller")->currentText(), "PB");
  setup->findChild<QSpinBox*>("hat2DownChannel")->setValue(7);
  setup->findChild<QCheckBox*>("yFine")->setChecked(true);
  // Start copies the further definitions and pauses nothing that is not paused.
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  EXPECT_EQ(records.further(InputKind::Axis, 5)->Slot.Template.Bytes[0], 224);
  EXPECT_FALSE(records.further(InputKind::Axis, 5)->Slot.Stop);
  w.close();
  std::string expected = kFile;
  expected.insert(expected.find("\n\n[Button1]") + 1, "FineSteps=1\n");
  // The output chosen in the run is remembered too.
  EXPECT_EQ(readSettings(),
            expected + "\n[Hat2]\nDownChannel=7\n\n[Output]\nKind=ALSA\nName=Synth A\n");
}

// The tempo the arpeggios play on: set or tapped in the set-up window, shown when a pad's
// TAP button taps it, read from the file and saved at the close only when it changed.
TEST_F(GamepadThroughTheWindow, TheTempoIsSetAndTappedInTheSetUpAndSavedWhenItChanged) {
  writeSettings(kFile + "\n[Tempo]\nBPM=96\n");
  TJoyCntrl& w = open();
  EXPECT_EQ(services.tempo, 9600u);
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  auto* tempo = setup->findChild<QDoubleSpinBox*>("tempo");
  ASSERT_NE(tempo, nullptr);
  EXPECT_DOUBLE_EQ(tempo->value(), 96.0);
  tempo->setValue(93.75);
  EXPECT_EQ(services.tempo, 9375u);
  click(setup->findChild<QPushButton*>("tap"));
  EXPECT_EQ(services.clockCalls, std::vector<std::string>{"tap"});
  services.tempo = 14000;  // a TAP button of the pad tapped it
  EXPECT_SOON_EQ(tempo->value(), 140.0);
  w.close();
  EXPECT_EQ(readSettings(), kFile + "\n[Tempo]\nBPM=140\n");
}

// Playing options set in the set-up window play at once, a rate axis turned on while
// capturing included, and the close writes exactly their keys.
TEST_F(GamepadThroughTheWindow, PlayingOptionsSetInTheSetUpPlayAndAreSaved) {
  writeSettings(kFile);
  services.joysticks = {{"Pad A", 6, 15, {}, false, 1, "03000000a1"}};
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  choose(setup->findChild<QComboBox*>("xCurve"), 1);  // Exponential
  EXPECT_EQ(records.xSlot.Curve, CurveKind::Exponential);
  setup->findChild<QCheckBox*>("button2Toggle")->setChecked(true);
  setup->findChild<QSpinBox*>("axis6RateTime")->setValue(100);
  setup->findChild<QCheckBox*>("axis6Rate")->setChecked(true);
  // Pushed all the way, the sixth axis's pitch bend (channel 4) climbs to its top on the
  // clock, without another movement.
  services.sent.clear();
  services.post(MM_JOYINPUT, JOYINPUT_AXIS << 8 | 5, 65535);
  EXPECT_SOON(!services.sent.empty() && services.sent.back() == 0x7F7FE3u);
  EXPECT_GT(services.sent.size(), 1u);  // in steps
  w.close();
  std::string expected = kFile;
  expected.insert(expected.find("\n\n[VerticalAxis]") + 1, "Curve=Exponential\n");
  expected.insert(expected.find("\n\n[Joystick]") + 1, "Toggle=1\n");
  expected.insert(expected.find("\n\n[Button9]") + 1, "Rate=1\nRateTime=100\n");
  EXPECT_EQ(readSettings(), expected + "\n[Output]\nKind=ALSA\nName=Synth A\n");
}

TEST_F(GamepadThroughTheWindow, TheShiftLayerSetUpIsSavedInItsInputsSections) {
  writeSettings(kFile);
  TJoyCntrl& w = open();
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  auto* shift = setup->findChild<QComboBox*>("shiftButton");
  ASSERT_NE(shift, nullptr);
  shift->setCurrentIndex(shift->findText("Button 9"));
  emit shift->activated(shift->currentIndex());
  auto* second = setup->findChild<QComboBox*>("axis6ShiftController");
  second->setCurrentIndex(1);  // "Mod"
  emit second->activated(1);
  setup->findChild<QSpinBox*>("yShiftChannel")->setValue(3);
  w.close();
  std::string expected = kFile;
  expected.insert(expected.find("\n\n[Button1]") + 1, "ShiftChannel=3\n");
  // Beside the place, what it plays: the definition's key and name.
  expected.insert(expected.find("\n\n[Button9]") + 1,
                  "ShiftControllerID=0\nShiftDefinition=1 Mod 0\n");
  EXPECT_EQ(readSettings(), expected + "Shift=1\n");
}

// A pad's Set centre takes the tilt it is held at now: the capture gets it at once and at
// every Start, and the close keeps it in the pad's tilt sections.
TEST_F(GamepadThroughTheWindow, APadsTiltCentreIsTakenGivenToTheCaptureAndSaved) {
  writeSettings(kFile);
  JoyInfoEx held;
  held.tilt = {250, -100};
  services.joysticks = {
      {"Pad A", kPadAxes, kPadButtons, held, false, 0, "03000000a1", PadMake::PS4, 0xFFF}};
  TJoyCntrl& w = open();
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  auto* centre = setup->findChild<QPushButton*>("setTiltCentre");
  ASSERT_NE(centre, nullptr);
  click(centre);
  EXPECT_EQ(services.tiltCentre, (PadTilt{250, -100}));
  EXPECT_EQ(records.TiltCentre, (PadTilt{250, -100}));
  // Learn finds the tilt as it finds any axis.
  JoyInfoEx& pad = services.joysticks[0].state;
  for (auto& axis : pad.axes) axis = 32768;
  auto* learn = setup->findChild<QToolButton*>("learn");
  ASSERT_NE(learn, nullptr);
  click(learn);
  pad.axes[PadTiltSide] = 60000;
  QTRY_VERIFY(!learn->isChecked());
  EXPECT_EQ(setup->findChild<QLabel*>("learnStatus")->text(), "Tilt sideways");
  EXPECT_EQ(setup->focusWidget(), setup->findChild<QWidget*>("axis8Controller"));
  services.tiltCentre = {};
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  EXPECT_EQ(services.tiltCentre, (PadTilt{250, -100}));
  w.close();
  EXPECT_EQ(readSettings(), kFile +
                                "\n[Pad.TiltForward]\nHeldAngle=250\n"
                                "\n[Pad.TiltSide]\nHeldAngle=-100\n"
                                "\n[Output]\nKind=ALSA\nName=Synth A\n");
}

// Learn by moving: the next input moved or pressed on the joystick that plays shows its
// row, whatever page was shown; a resting stick's jitter and inputs held at the start teach
// nothing.
TEST_F(JoystickSetup, LearnShowsTheRowOfTheInputMovedNext) {
  services.joysticks[1].hats = 1;
  choice = {"03000000b2", "Pad B"};
  show();
  auto* learn = control<QToolButton>("learn");
  auto* status = control<QLabel>("learnStatus");
  JoyInfoEx& pad = services.joysticks[1].state;
  for (auto& axis : pad.axes) axis = 32768;
  pad.axes[2] = 65535;  // a trigger held when Learn goes down: where it starts from
  pad.dwButtons = 1u << 4;
  struct Case {
    const char* what;
    std::function<void()> move;
    int page;
    const char* focused;  // null: nothing is focused for it
    const char* said;
  };
  const Case cases[] = {
      {"the fourth axis beyond a quarter of its travel", [&] { pad.axes[3] = 32768 - 20000; }, 2,
       "axis4Controller", "Axis 4"},
      {"the trigger let go", [&] { pad.axes[2] = 0; }, 2, "axis3Controller", "Axis 3"},
      {"the tenth button", [&] { pad.dwButtons |= 1u << 9; }, 3, "button10Controller", "Button 10"},
      {"the hat to the left", [&] { pad.hats[0] = 8; }, 4, "hat1LeftController", "Hat 1 left"},
      {"the first axis", [&] { pad.axes[0] = 0; }, 1, "xFine", "Axis 1"},
      {"the second button", [&] { pad.dwButtons |= 2u; }, -1, nullptr,
       "Button 2: in the main window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JoyInfoEx rest = pad;
    setup->inputs()->setCurrentIndex(c.page == 3 ? 4 : 3);  // elsewhere
    click(learn);
    ASSERT_TRUE(learn->isChecked());
    pad.axes[0] = static_cast<std::uint16_t>(pad.axes[0] + 3000);  // jitter
    pad.axes[1] = static_cast<std::uint16_t>(pad.axes[1] - 3000);
    QTest::qWait(80);
    EXPECT_TRUE(learn->isChecked()) << "jitter was learnt";
    c.move();
    QTRY_VERIFY(!learn->isChecked());
    EXPECT_EQ(status->text(), c.said);
    if (c.focused) {
      EXPECT_EQ(setup->inputs()->currentIndex(), c.page);
      EXPECT_EQ(setup->focusWidget(), control<QWidget>(c.focused));
    }
    pad = rest;
  }
  // The remembered pad not plugged in: Learn listens to the first joystick, which plays in
  // its place.
  choice = {"0300000099", "Old pad"};
  click(learn);
  EXPECT_TRUE(learn->isChecked());
  services.joysticks[0].state.dwButtons |= 1u << 3;
  EXPECT_SOON(!learn->isChecked());
  EXPECT_EQ(status->text(), "Button 4");
  // No joystick to learn from: the button does not stay down.
  services.joysticks.clear();
  click(learn);
  EXPECT_FALSE(learn->isChecked());
  EXPECT_EQ(status->text(), "No joystick to learn from");
}

// A pad with motion sensors and a touchpad shows them by name, and its tilt group's button
// takes the centre; a pad without them shows neither.
TEST_F(JoystickSetup, APadsMotionAndTouchAreRowsAndItsTiltTakesACentre) {
  for (const bool motion : {true, false}) {
    JoyCaps pad;
    pad.padMake = PadMake::PS4;
    pad.padAxes = motion ? 0xFFF : 0x3F;
    pad.padButtons = 0x7FFF;
    int centred = 0;
    context.device = [pad] { return pad; };
    context.setTiltCentre = [&] { return ++centred == 1; };
    show();
    QStringList labels;
    for (const QLabel* label : setup->inputs()->findChildren<QLabel*>()) labels << label->text();
    for (const char* name : {"<b>Motion</b>", "Tilt forward", "Tilt sideways", "Turn rate",
                             "<b>Touchpad</b>", "Touch X", "Touch Y", "Touch pressure"})
      EXPECT_EQ(labels.contains(name), motion) << name << " " << motion;
    auto* button = setup->findChild<QPushButton*>(QStringLiteral("setTiltCentre"));
    ASSERT_EQ(button != nullptr, motion);
    if (!motion) break;
    // The tilt's row is the seventh axis's, playable as any further axis.
    pick(list(InputName(InputKind::Axis, PadTiltForward) + "Controller"), 2);
    EXPECT_EQ(records.further(InputKind::Axis, PadTiltForward)->Definition, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(centred, 1);
    EXPECT_EQ(button->text(), "Set centre (set)");
    QTest::mouseClick(button, Qt::LeftButton);  // the pad could not be read this time
    EXPECT_EQ(button->text(), "Set centre (the pad cannot be read)");
    setup.reset();
  }
}

// An axis's playing options leave an axis that plays notes as it is: its fields are greyed
// out, saying why, while its definition plays notes, whichever list chose it, and follow a
// reload that changes what the definition plays.
TEST_F(GamepadThroughTheWindow, PlayingOptionsAreGreyedOutWhileTheAxisPlaysNotes) {
  std::string file = kFile;
  file.insert(file.find("3=BUTTON"), "4=SCALE Up Root C4\n");
  writeSettings(file);
  services.joysticks = {{"Pad A", 6, 15, {}, false, 1, "03000000a1"}};
  TJoyCntrl& w = open();
  const QStringList atDefaults = {"Curve", "Rate", "Split"};  // Linear, no rate: nothing more
  // Chosen in the main window before the set-up opens: its pages start greyed out.
  choose(ui(w).XControllers, 2);  // Up
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(UsableOptions(setup, "x"), QStringList{});
  EXPECT_TRUE(SaysItPlaysNotes(setup, "x"));
  EXPECT_EQ(UsableOptions(setup, "y"), atDefaults);
  EXPECT_FALSE(SaysItPlaysNotes(setup, "y"));
  EXPECT_EQ(setup->findChild<QWidget*>("yCurve")->toolTip().left(22), "How the value follows ");
  // And while it is open: a message brings back the fields a message uses, a note greys
  // them out again.
  choose(ui(w).XControllers, 1);  // PB
  EXPECT_EQ(UsableOptions(setup, "x"), atDefaults);
  EXPECT_FALSE(SaysItPlaysNotes(setup, "x"));
  EXPECT_EQ(setup->findChild<QWidget*>("xCurve")->toolTip().left(22), "How the value follows ");
  choose(ui(w).XControllers, 2);  // Up
  EXPECT_EQ(UsableOptions(setup, "x"), QStringList{});

  // Chosen in the set-up window's own list.
  InputSetup* pages = setup->inputs();
  auto* axis6 = setup->findChild<QComboBox*>("axis6Controller");
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->isAncestorOf(axis6)) pages->setCurrentIndex(i);
  qobject_cast<QScrollArea*>(pages->currentWidget())->ensureWidgetVisible(axis6);
  choose(axis6, 3);  // Up
  EXPECT_EQ(UsableOptions(setup, "axis6"), QStringList{});
  EXPECT_TRUE(SaysItPlaysNotes(setup, "axis6"));
  choose(axis6, 1);  // Mod
  EXPECT_EQ(UsableOptions(setup, "axis6"), atDefaults);
  EXPECT_FALSE(SaysItPlaysNotes(setup, "axis6"));

  // Read again with Up a slider and Mod a note: each axis follows what its choice now plays.
  file.replace(file.find("1=SLIDER Mod 176 1 L B 0 T 127"), 30, "1=NOTE Mod Note C2");
  file.replace(file.find("4=SCALE Up Root C4"), 18, "4=SLIDER Up 176 7 L B 0 T 127");
  writeSettings(file);
  EXPECT_SOON_EQ(UsableOptions(setup, "x"), atDefaults);
  EXPECT_FALSE(SaysItPlaysNotes(setup, "x"));
  EXPECT_EQ(UsableOptions(setup, "axis6"), QStringList{});
  EXPECT_TRUE(SaysItPlaysNotes(setup, "axis6"));
  EXPECT_EQ(UsableOptions(setup, "y"), QStringList{});  // Mod too
  EXPECT_EQ(ui(w).XControllers->currentText(), "Up");
}

}  // namespace
}  // namespace korvane::test
