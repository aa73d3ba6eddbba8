// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up window as a player meets it: the wheel scrolls the page until a field is
// clicked, a plain joystick shows only the inputs it has, and the sets' switch lists name
// a pad's buttons as they are printed on it.
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdio>
#include <functional>

#include "WindowFixture.h"
#include "services/PadControls.h"
#include "settings/PrivateProfile.h"
#include "ui/PadDrawing.h"
#include "ui/SetupWindow.h"

namespace korvane::test {
namespace {

QStringList Texts(const QComboBox* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
  return texts;
}

// One notch of the wheel, turned down, over the middle of `widget`.
void TurnWheel(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

class SetupWindowTest : public WindowTest {
 protected:
  SetupWindow& show(const JoyCaps& device) {
    device_ = device;
    context.device = [this] { return device_; };
    setup = std::make_unique<SetupWindow>(services, nullptr, &context);
    setup->resize(820, 420);  // short: the pages scroll
    setup->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(setup.get()));
    return *setup;
  }
  // The page that holds `name`, shown, and the field itself.
  template <class T>
  T* onItsPage(const QString& name) {
    auto* found = setup->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    if (!found) return nullptr;
    InputSetup* pages = setup->inputs();
    for (int i = 0; i < pages->count(); ++i)
      if (pages->widget(i)->isAncestorOf(found)) pages->setCurrentIndex(i);
    QTest::qWait(20);  // laid out once shown
    return found;
  }
  QScrollBar* pageBar() {
    auto* area = qobject_cast<QScrollArea*>(setup->inputs()->currentWidget());
    return area ? area->verticalScrollBar() : nullptr;
  }
  static JoyCaps Numbered(unsigned axes, unsigned buttons, unsigned hats) {
    JoyCaps caps;
    std::snprintf(caps.szPname, sizeof caps.szPname, "Plain stick");
    caps.wNumAxes = axes;
    caps.wNumButtons = buttons;
    caps.wNumHats = hats;
    return caps;
  }

  JoystickChoice choice;
  SetupContext context{records, {"Mod", "PB"}, {"Note", "Sustain"}, [] { return false; },
                       choice,  [] {}};
  std::unique_ptr<SetupWindow> setup;

 private:
  JoyCaps device_;
};

// Scrolling over a field moves the page, not the field; once clicked, the field takes the
// wheel (a trigger's Center no longer drops from 5 to 0 on the way down the page).
TEST_F(SetupWindowTest, TheWheelScrollsThePageUntilAFieldIsClicked) {
  show(Numbered(8, 32, 4));
  struct Case {
    const char* field;
    std::function<int(QWidget*)> value;
  };
  const auto spin = [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); };
  const auto list = [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); };
  const Case cases[] = {
      {"axis4Center", spin}, {"axis4DeadZone", spin},  {"axis4Controller", list},
      {"axis4Curve", list},  {"button5Channel", spin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto* field = onItsPage<QWidget>(QString::fromLatin1(c.field));
    ASSERT_TRUE(field);
    QScrollBar* bar = pageBar();
    ASSERT_TRUE(bar);
    ASSERT_GT(bar->maximum(), 0) << "the page does not scroll";
    bar->setValue(0);
    if (auto* spinBox = qobject_cast<QSpinBox*>(field)) spinBox->setValue(5);
    if (auto* listBox = qobject_cast<QComboBox*>(field)) listBox->setCurrentIndex(1);
    const int before = c.value(field);
    TurnWheel(field);
    EXPECT_EQ(c.value(field), before) << "the field moved";
    EXPECT_GT(bar->value(), 0) << "the page did not scroll";

    const int scrolled = bar->value();
    field->setFocus(Qt::MouseFocusReason);  // as a click gives it
    TurnWheel(field);
    EXPECT_NE(c.value(field), before) << "the clicked field did not take the wheel";
    EXPECT_EQ(bar->value(), scrolled);
    field->clearFocus();
  }
}

// A plain joystick's pages list the inputs it has and no more; while no device is known,
// every input the settings can hold.
TEST_F(SetupWindowTest, APlainJoystickListsOnlyTheInputsItHas) {
  struct Case {
    const char* what;
    JoyCaps device;
    QStringList there, notThere;
    bool hatsPage;
  };
  const Case cases[] = {
      {"four axes, six buttons, a hat",
       Numbered(4, 6, 1),
       {"axis3Controller", "axis4Controller", "button6Controller", "hat1LeftController"},
       {"axis5Controller", "axis8Controller", "button7Controller", "hat2UpController"},
       true},
      {"two axes, two buttons, no hat",
       Numbered(2, 2, 0),
       {},
       {"axis3Controller", "button3Controller", "hat1UpController"},
       false},
      {"none known yet",
       JoyCaps{},
       {"axis8Controller", "button32Controller", "hat4LeftController"},
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    show(c.device);
    for (const QString& name : c.there)
      EXPECT_NE(setup->findChild<QWidget*>(name), nullptr) << name.toStdString();
    for (const QString& name : c.notThere)
      EXPECT_EQ(setup->findChild<QWidget*>(name), nullptr) << name.toStdString();
    QStringList tabs;
    for (int i = 0; i < setup->inputs()->count(); ++i) tabs << setup->inputs()->tabText(i);
    EXPECT_EQ(tabs.contains("Hats"), c.hatsPage) << tabs.join('|').toStdString();
    setup.reset();
  }
}

// The set-up's pages get the room: the live view and the sets are pages of their own, so
// the axes' page shows every axis of a numbered joystick at the window's normal size.
TEST_F(SetupWindowTest, TheLiveViewAndTheSetsArePagesOfTheirOwn) {
  SetupWindow& window = show(Numbered(8, 32, 4));
  window.resize(820, 660);  // as it opens
  QTest::qWait(50);
  QStringList tabs;
  for (int i = 0; i < window.inputs()->count(); ++i) tabs << window.inputs()->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Joystick", "X and Y", "Axes", "Buttons", "Hats", "Shift layer"}));
  auto* last = onItsPage<QWidget>(QStringLiteral("axis8Controller"));
  ASSERT_TRUE(last);
  auto* area = qobject_cast<QScrollArea*>(window.inputs()->currentWidget());
  ASSERT_TRUE(area);
  const QRect seen = area->viewport()->rect();
  EXPECT_TRUE(seen.contains(last->mapTo(area->viewport(), last->rect().bottomRight())))
      << "the sixth further axis is out of sight";
}

// The sets' switch lists, through the main window: a PlayStation pad's buttons by their
// printed names (Options, not Pad.Start), only those it has, and a numbered joystick's by
// number; the file keeps the settings' names.
TEST_F(WindowTest, TheSetSwitchListsNameThePadsButtonsAsPrinted) {
  writeSettings("[Sets]\nNext=Pad.Start\nPrevious=Button3\n");
  RecordingServices::Joystick pad;
  pad.name = "Wireless Controller";
  pad.axes = kPadAxes;
  pad.buttons = kPadButtons;
  pad.guid = "050000004c050000cc09";
  pad.padMake = PadMake::PS4;
  pad.padAxes = 0x3F;
  pad.padButtons = 0x7FFF | 1u << PadMisc | 1u << PadTouchpad;  // no paddles
  services.joysticks = {pad};
  TJoyCntrl& w = open();
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_TRUE(setup && setup->sets());
  auto* next = setup->sets()->findChild<QComboBox*>("nextSetButton");
  auto* previous = setup->sets()->findChild<QComboBox*>("previousSetButton");
  ASSERT_TRUE(next && previous);
  EXPECT_EQ(next->currentText(), "Options");
  const QStringList names = Texts(next);
  for (const char* name :
       {"Cross", "Circle", "Square", "Triangle", "Share", "PS", "L1", "R1", "D-pad up", "Touchpad"})
    EXPECT_TRUE(names.contains(name)) << name;
  for (const char* name : {"Pad.Start", "Paddle 1", "Button 1", "Button7"})
    EXPECT_FALSE(names.contains(name)) << name;
  // A numbered button the file names, which this pad has not: shown as the file says.
  EXPECT_EQ(previous->currentText(), "Button3");

  const int cross = next->findText("Cross");
  next->setCurrentIndex(cross);
  emit next->activated(cross);
  EXPECT_EQ(next->currentText(), "Cross");
  w.close();
  EXPECT_NE(readSettings().find("Next=Pad.South\n"), std::string::npos) << readSettings();
}

// ---- Choices made in place ----------------------------------------------------------

// The set-up window of the main window, on a joystick of `shape`, and its choices made in
// place, each as a user makes it: the list opened, the entry clicked, a question answered.
class InPlace : public WindowTest {
 protected:
  SetupWindow* openSetup(TJoyCntrl& w) {
    click(ui(w).JoySetup);
    ++clicks;
    auto* setup = w.findChild<SetupWindow*>();
    EXPECT_TRUE(setup && setup->inputs());
    return setup;
  }
  // Shows the page of `name`'s list by clicking its tab, then picks `entry` in it.
  void pickIn(SetupWindow& setup, const QString& name, const QString& entry) {
    auto* list = setup.findChild<QComboBox*>(name);
    ASSERT_TRUE(list) << name.toStdString();
    InputSetup* pages = setup.inputs();
    for (int i = 0; i < pages->count(); ++i) {
      if (!pages->widget(i)->isAncestorOf(list) || pages->currentIndex() == i) continue;
      QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
      ++clicks;
    }
    if (auto* area = qobject_cast<QScrollArea*>(pages->currentWidget()))
      area->ensureWidgetVisible(list);
    QTest::qWait(20);
    const int index = list->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString() << " is not in " << name.toStdString();
    list->showPopup();  // a click on the list
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    view->scrollTo(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(index, 0)).center());
    clicks += 2;
  }
  // Answers the next question of what the input plays: `fill` sets its fields (typed
  // fields counted by it), then OK is clicked.
  void answer(std::function<void(QDialog&)> fill = {}) {
    // Looked for until it opens (the list's popup runs its own loop first).
    auto* look = new QTimer(&deliveries_);
    QObject::connect(look, &QTimer::timeout, [this, look, fill] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != "quickChoice") return;
      look->deleteLater();
      look->stop();
      if (fill) fill(*dialog);
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
      ++clicks;
    });
    look->start(10);
  }
  void type(QDialog& dialog, const char* field, const QString& text) {
    auto* spin = dialog.findChild<QAbstractSpinBox*>(QString::fromLatin1(field));
    ASSERT_TRUE(spin) << field;
    spin->selectAll();
    QTest::keyClicks(spin, text);
    spin->interpretText();
    ++typed;
  }
  static std::string Controllers(const std::filesystem::path& file) {
    std::string lines;
    for (const auto& [key, value] : PrivateProfile(file).keys("Controllers"))
      lines += key + "=" + value + "\n";
    return lines;
  }

  int clicks = 0, typed = 0;
  QObject deliveries_;  // the looks for questions end with the test
};

TEST_F(InPlace, ARowWritesAPlainDefinitionNamedByWhatItSendsOrReusesOne) {
  writeSettings(
      "; mine\n[Controllers]\n1=SLIDER FilterCutoff 176 74 L B 0 T 127 ; my filter\n"
      "2=BUTTON Hold 176 64 L B 0 T 127\n");
  services.joysticks = {{"Plain stick", 6, 12, {}, false, 1, "0300000001"}};
  TJoyCntrl& w = open();
  SetupWindow* setup = openSetup(w);
  ASSERT_TRUE(setup);
  struct Case {
    const char* list;
    const char* entry;
    std::function<void(QDialog&)> fill;  // the question's answer; none: no question
    const char* written;                 // the new [Controllers] line; null: one reused
    const char* shown;                   // what the list shows then
  };
  const Case cases[] = {
      {"axis3Controller", "CC 74 Cutoff", {}, nullptr, "FilterCutoff"},
      {"axis4Controller", "CC 1 Modulation", {}, "3=SLIDER CC1 176 1 L B 0 T 127", "CC1"},
      {"axis5Controller", "Pitch bend", {}, "4=SLIDER PitchBend 224 L H B 0 T 16383", "PitchBend"},
      {"axis6Controller", "Scale...",
       [this](QDialog& d) {
         type(d, "quickNote", "C3");
         d.findChild<QComboBox*>("quickScale")->setCurrentText("NaturalMinor");
       },
       "5=SCALE ScaleC3NaturalMinor Root 48 Scale NaturalMinor", "ScaleC3NaturalMinor"},
      {"button3Controller", "Note...", [this](QDialog& d) { type(d, "quickNote", "D4"); },
       "6=BUTTON NoteD4 144 62 L B 0 T 100", "NoteD4"},
      {"button4Controller", "Program...",
       [](QDialog& d) { d.findChild<QComboBox*>("quickProgram")->setCurrentIndex(40); },
       "7=BUTTON Program41 192 40", "Program41"},
      {"button5Controller", "CC 64 Sustain", {}, nullptr, "Hold"},
      {"hat1UpController", "Controller...", [this](QDialog& d) { type(d, "quickNumber", "20"); },
       "8=BUTTON CC20 176 20 L B 0 T 127", "CC20"},
      // The main window's inputs, here too: their lists in the main window follow.
      {"xController", "CC 11 Expression", {}, "9=SLIDER CC11 176 11 L B 0 T 127", "CC11"},
      {"button1Controller", "Note...", {}, "10=BUTTON NoteC4 144 60 L B 0 T 100", "NoteC4"},
  };
  std::string expected = Controllers(settings);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    if (c.fill || std::string_view(c.entry).ends_with("...")) answer(c.fill);
    pickIn(*setup, QString::fromLatin1(c.list), QString::fromLatin1(c.entry));
    auto* list = setup->findChild<QComboBox*>(QString::fromLatin1(c.list));
    EXPECT_SOON_EQ(list->currentText().toStdString(), std::string(c.shown));
    if (c.written) expected += std::string(c.written) + "\n";
    EXPECT_EQ(Controllers(settings), expected);
  }
  // What the rows play: the slots took the definitions, the main window shows its own.
  EXPECT_EQ(records.further(InputKind::Axis, 3)->Slot.Template.Bytes[1], 1);
  EXPECT_EQ(records.further(InputKind::Button, 3)->Slot.Template.Bytes[0], 192);
  EXPECT_EQ(records.further(InputKind::Button, 3)->Slot.Template.Bytes[1], 40);
  EXPECT_EQ(records.further(InputKind::HatDirection, 0)->Slot.Template.Bytes[1], 20);
  EXPECT_EQ(ui(w).XControllers->currentText(), "CC11");
  EXPECT_EQ(ui(w).b1Controllers->currentText(), "NoteC4");
  EXPECT_EQ(records.xSlot.Template.Bytes[1], 11);
  // A main input's channel, here or there.
  auto* xChannel = setup->findChild<QSpinBox*>("xChannel");
  ASSERT_TRUE(xChannel);
  xChannel->setValue(3);
  EXPECT_EQ(ui(w).xChan->selectedIndex(), 2);
  ui(w).b1Chan->setSelectedIndex(6);
  EXPECT_SOON_EQ(setup->findChild<QSpinBox*>("button1Channel")->value(), 7);

  // The close keeps the choices and every byte it did not write.
  w.close();
  const std::string saved = readSettings();
  EXPECT_EQ(saved.rfind("; mine\n[Controllers]\n1=SLIDER FilterCutoff 176 74 L B 0 T 127 ; my "
                        "filter\n2=BUTTON Hold 176 64 L B 0 T 127\n3=",
                        0),
            0u)
      << saved;
  EXPECT_EQ(ProfileSnapshot(settings).getInt("Axis4", "ControllerID", -1), 1) << saved;
  EXPECT_EQ(ProfileSnapshot(settings).getInt("Hat1", "UpControllerID", -1), 3) << saved;
}

// Learn finds the input; its row, the main window's first button's too, takes the choice.
TEST_F(InPlace, LearnShowsTheRowWhereTheChoiceIsMade) {
  writeSettings("[Controllers]\n1=BUTTON Hold 176 64 L B 0 T 127\n");
  RecordingServices::Joystick stick;
  stick.name = "Plain stick";
  stick.axes = 4;
  stick.buttons = 8;
  stick.guid = "0300000001";
  for (auto& axis : stick.state.axes) axis = 32768;
  services.joysticks = {stick};
  TJoyCntrl& w = open();
  SetupWindow* setup = openSetup(w);
  ASSERT_TRUE(setup);
  for (const unsigned button : {0u, 5u}) {
    SCOPED_TRACE(button);
    auto* learn = setup->findChild<QToolButton*>("learn");
    click(learn);
    ASSERT_TRUE(learn->isChecked());
    services.joysticks[0].state.dwButtons = 1u << button;
    EXPECT_SOON(!learn->isChecked());
    const QString name = InputName(InputKind::Button, button) + "Controller";
    EXPECT_EQ(setup->focusWidget(), setup->findChild<QWidget*>(name));
    services.joysticks[0].state.dwButtons = 0;
    answer([this](QDialog& d) { type(d, "quickNote", "E4"); });
    pickIn(*setup, name, "Note...");
    EXPECT_SOON_EQ(setup->findChild<QComboBox*>(name)->currentText().toStdString(), "NoteE4");
  }
  EXPECT_EQ(ui(w).b1Controllers->currentText(), "NoteE4");
  EXPECT_EQ(records.further(InputKind::Button, 5)->Slot.Template.Bytes[1], 64);  // E4
  EXPECT_EQ(Controllers(settings),
            "1=BUTTON Hold 176 64 L B 0 T 127\n2=BUTTON NoteE4 144 64 L B 0 T 100\n");
}

// The task a new player sets out with, from no settings file: the left stick's X on the
// filter's cutoff (channel 1), A playing middle C, the right trigger on modulation, a
// scale on the right stick. The window's own rows do it, in 14 clicks and no typing.
TEST_F(InPlace, TheFirstSetUpOfAPadTakesFourteenClicks) {
  ASSERT_FALSE(std::filesystem::exists(settings));
  RecordingServices::Joystick pad;
  pad.name = "Xbox 360 Controller";
  pad.axes = kPadAxes;
  pad.buttons = kPadButtons;
  pad.guid = "030000005e0400008e02";
  pad.padMake = PadMake::Xbox360;
  pad.padAxes = 0x3F;
  pad.padButtons = 0x7FFF;
  services.joysticks = {pad};
  TJoyCntrl& w = open();
  SetupWindow* setup = openSetup(w);
  ASSERT_TRUE(setup);
  pickIn(*setup, "xController", "CC 74 Cutoff");
  EXPECT_SOON_EQ(ui(w).XControllers->currentText().toStdString(), "CC74");
  answer();  // the note: middle C as it stands
  pickIn(*setup, "button1Controller", "Note...");
  EXPECT_SOON_EQ(ui(w).b1Controllers->currentText().toStdString(), "NoteC4");
  pickIn(*setup, InputName(InputKind::Axis, PadRightTrigger) + "Controller", "CC 1 Modulation");
  answer();  // the scale: C major from middle C
  pickIn(*setup, InputName(InputKind::Axis, PadRightY) + "Controller", "Scale...");
  EXPECT_SOON_EQ(records.further(InputKind::Axis, PadRightY)->Slot.Template.Mode, PlayMode::Scale);
  RecordProperty("clicks", clicks);
  RecordProperty("typed_fields", typed);
  EXPECT_EQ(clicks, 14);
  EXPECT_EQ(typed, 0);

  EXPECT_EQ(records.xSlot.Template.Bytes[1], 74);
  EXPECT_EQ(records.xSlot.Channel, 0);
  EXPECT_EQ(records.b1Slot.Template.Bytes[1], 60);
  EXPECT_EQ(records.further(InputKind::Axis, PadRightTrigger)->Slot.Template.Bytes[1], 1);
  // The pad's drawing says what each control plays now.
  auto* drawing = setup->findChild<PadDrawing*>();
  ASSERT_TRUE(drawing);
  const auto hint = [drawing](InputKind kind, unsigned index) {
    return drawing->hintAt(drawing->placeOf(kind, index).value()).toStdString();
  };
  EXPECT_EQ(hint(InputKind::Button, PadSouth), "A: NoteC4, channel 1");
  EXPECT_EQ(hint(InputKind::Axis, PadRightTrigger), "Right trigger: CC1, channel 1");
  EXPECT_EQ(hint(InputKind::Axis, PadLeftX),
            "Left stick - X: CC74, channel 1; Y: nothing; click: nothing");
  EXPECT_EQ(hint(InputKind::Axis, PadRightY),
            "Right stick - X: nothing; Y: ScaleC4Major, channel 1; click: nothing");
  w.close();
  EXPECT_EQ(Controllers(settings),
            "1=SLIDER CC74 176 74 L B 0 T 127\n2=BUTTON NoteC4 144 60 L B 0 T 100\n"
            "3=SLIDER CC1 176 1 L B 0 T 127\n4=SCALE ScaleC4Major Root 60 Scale Major\n");
}

}  // namespace
}  // namespace korvane::test
