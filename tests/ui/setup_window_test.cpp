// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up window as a player meets it: the wheel scrolls the page until a field is
// clicked, a plain joystick shows only the inputs it has, and the sets' switch lists name
// a pad's buttons as they are printed on it.
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>
#include <cstdio>
#include <functional>

#include "WindowFixture.h"
#include "services/PadControls.h"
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

}  // namespace
}  // namespace korvane::test
