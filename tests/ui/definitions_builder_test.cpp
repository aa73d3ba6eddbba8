// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions window's builder as a player meets it: nothing is warned about before
// there is a name, Save stays where it was whatever rows the form shows, and each kind's
// form is whole whatever was built before it.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <map>

#include "WindowFixture.h"
#include "ui/DefinitionsWindow.h"

namespace korvane::test {
namespace {

// The builder's kinds, in its list's order.
enum KindIndex {
  kSlider,
  kButton,
  kNote,
  kScale,
  kChord,
  kDegree,
  kShift,
  kStrum,
  kArpeggio,
  kArpRate,
  kArpGate,
  kTap,
  kKinds
};

// Every field that one kind or another shows.
constexpr const char* kFields[] = {
    "type",   "number",      "raw",       "bottom",   "top",       "root",      "scale",
    "chord",  "intervals",   "octaves",   "velocity", "depth",     "threshold", "play",
    "pick",   "octaveShift", "transpose", "reset",    "chordPlay", "speed",     "strokes",
    "ring",   "order",       "rate",      "gate",     "span",      "swing",     "rateFrom",
    "rateTo", "gateFrom",    "gateTo",    "curve"};

class BuilderTest : public WindowTest {
 protected:
  DefinitionsWindow& openEditor(const std::string& text =
                                    "[Controllers]\n"
                                    "1=SLIDER Mod 176 1 L B 0 T 127\n") {
    writeSettings(text);
    open();
    window->editDefinitions();
    auto* editor = window->findChild<DefinitionsWindow*>();
    EXPECT_NE(editor, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_TRUE(QTest::qWaitFor([editor] { return editor->ready(); }));
    return *editor;
  }
  template <class T>
  T* control(DefinitionsWindow& e, const char* name) {
    T* found = e.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Lets the layouts place the widgets, as the window's event loop does before it paints.
  static void laidOut() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    }
  }
  // The fields the player sees: shown, and given room to be seen in.
  std::map<std::string, bool> seen(DefinitionsWindow& e) {
    laidOut();
    std::map<std::string, bool> fields;
    for (const char* name : kFields) {
      const QWidget* w = control<QWidget>(e, name);
      fields[name] = w->isVisibleTo(&e) && w->height() > 0 && w->width() > 0;
    }
    return fields;
  }
  QPoint savePlace(DefinitionsWindow& e) {
    laidOut();
    QPushButton* save = control<QPushButton>(e, "save");
    EXPECT_TRUE(save->isVisibleTo(&e));
    return save->mapTo(&e, QPoint(0, 0));
  }
};

// A blank form reads its first item as the name: the checker's words about that are no
// fault of the player's, so the check waits for a name, and Save says what it needs.
TEST_F(BuilderTest, NothingIsWarnedAboutBeforeANameIsTyped) {
  DefinitionsWindow& e = openEditor();
  auto* kind = control<QComboBox>(e, "kind");
  auto* name = control<QLineEdit>(e, "name");
  for (int k = 0; k < kKinds; ++k) {
    SCOPED_TRACE(k);
    click(control<QPushButton>(e, "new"));
    kind->setCurrentIndex(k);
    EXPECT_TRUE(e.warningsShown().isEmpty()) << e.warningsShown().join('|').toStdString();
    EXPECT_EQ(control<QLabel>(e, "warnings")->text(), QString());
    EXPECT_EQ(e.saveReasonShown(), "Give the definition a name.");
    // Each kind's new form, once named, is a definition that plays as it stands.
    QTest::keyClicks(name, QStringLiteral("Mine"));
    EXPECT_TRUE(e.warningsShown().isEmpty()) << e.warningsShown().join('|').toStdString();
    EXPECT_EQ(control<QLabel>(e, "warnings")->text(), "No warnings.");
    EXPECT_EQ(e.saveReasonShown(), "");
  }
  // With a name, what is wrong is said at once.
  click(control<QPushButton>(e, "new"));
  QTest::keyClicks(name, QStringLiteral("Odd"));
  control<QComboBox>(e, "type")->setCurrentIndex(7);  // raw bytes
  control<QLineEdit>(e, "raw")->setText(QStringLiteral("1 L"));
  ASSERT_EQ(e.warningsShown().size(), 1);
  EXPECT_TRUE(e.warningsShown()[0].startsWith("the 1st byte, 1, stands where"))
      << e.warningsShown()[0].toStdString();
  // And a name taken away takes the warnings with it, not the line.
  name->clear();
  EXPECT_TRUE(e.warningsShown().isEmpty());
  EXPECT_EQ(e.lineShown(), "2=SLIDER  1 L B 0 T 127");
}

// Save is where the pointer left it, whatever the kind, the message and the reason beside
// it: a click aimed at it never lands on a row that came in between.
TEST_F(BuilderTest, SaveKeepsItsPlaceWhateverTheFormShows) {
  DefinitionsWindow& e = openEditor();
  const QPoint place = savePlace(e);
  auto* kind = control<QComboBox>(e, "kind");
  auto* type = control<QComboBox>(e, "type");
  auto* name = control<QLineEdit>(e, "name");
  for (int k = 0; k < kKinds; ++k) {
    kind->setCurrentIndex(k);
    for (int t = 0; t < (k <= kButton ? type->count() : 1); ++t) {
      if (k <= kButton) type->setCurrentIndex(t);
      SCOPED_TRACE(testing::Message() << "kind " << k << " type " << type->currentIndex());
      name->clear();  // a reason beside Save
      EXPECT_EQ(savePlace(e), place);
      name->setText(QStringLiteral("Named"));  // none
      EXPECT_EQ(savePlace(e), place);
      // A long reason wraps over lines of its own.
      name->setText(QString(70, QChar('n')));
      EXPECT_EQ(savePlace(e), place);
    }
  }
  // A definition loaded from the list, with its warnings, leaves it there too.
  e.selectKey(1);
  EXPECT_EQ(savePlace(e), place);
}

// Each kind's form shows the same fields, each with room, whichever kind the builder
// showed before it, as in a window just opened; the player's path of a NOTE saved, New,
// then a SCALE included.
TEST_F(BuilderTest, EachFormIsWholeWhateverCameBefore) {
  std::vector<std::map<std::string, bool>> fresh;
  for (int k = 0; k < kKinds; ++k) {
    DefinitionsWindow& e = openEditor();
    control<QComboBox>(e, "kind")->setCurrentIndex(k);
    fresh.push_back(seen(e));
    window.reset();
  }
  ASSERT_TRUE(fresh[kScale].at("velocity"));
  ASSERT_TRUE(fresh[kSlider].at("curve"));
  ASSERT_FALSE(fresh[kShift].at("velocity"));

  DefinitionsWindow& e = openEditor();
  auto* kind = control<QComboBox>(e, "kind");
  for (int from = 0; from < kKinds; ++from) {
    for (int to = 0; to < kKinds; ++to) {
      if (from == to) continue;
      kind->setCurrentIndex(from);
      EXPECT_EQ(seen(e), fresh[from]) << "kind " << from;
      kind->setCurrentIndex(to);
      EXPECT_EQ(seen(e), fresh[to]) << "kind " << to << " after " << from;
    }
  }

  click(control<QPushButton>(e, "new"));
  kind->setCurrentIndex(kNote);
  QTest::keyClicks(control<QLineEdit>(e, "name"), QStringLiteral("Kick"));
  control<QCheckBox>(e, "depth")->setChecked(true);
  click(control<QPushButton>(e, "save"));
  EXPECT_SOON_EQ(e.selectedKey(), 2);
  EXPECT_SOON(readSettings().find("2=NOTE Kick Note C4 Velocity Depth") != std::string::npos);
  click(control<QPushButton>(e, "new"));
  choose(kind, kScale);
  EXPECT_EQ(seen(e), fresh[kScale]);
  EXPECT_EQ(e.lineShown(), "3=SCALE  Root C4 Scale Major Octaves 2 Velocity 100");
}

// A scale as loud as its stick is pushed: built with one box, written as Velocity Push,
// loaded back with the box ticked; the fixed velocity's field goes while it is ticked.
TEST_F(BuilderTest, AScaleTakesItsVelocityFromThePushWhenAsked) {
  DefinitionsWindow& e = openEditor();
  click(control<QPushButton>(e, "new"));
  control<QComboBox>(e, "kind")->setCurrentIndex(kScale);
  QTest::keyClicks(control<QLineEdit>(e, "name"), QStringLiteral("Swell"));
  auto* push = control<QCheckBox>(e, "depth");
  EXPECT_EQ(push->text(), "From the stick's push or the trigger's depth");
  ASSERT_TRUE(seen(e).at("depth"));
  click(push);
  EXPECT_FALSE(seen(e).at("velocity"));
  EXPECT_EQ(e.lineShown(), "2=SCALE Swell Root C4 Scale Major Octaves 2 Velocity Push");
  EXPECT_TRUE(e.warningsShown().isEmpty());
  click(control<QPushButton>(e, "save"));
  EXPECT_SOON(readSettings().find("2=SCALE Swell Root C4 Scale Major Octaves 2 Velocity Push\n") !=
              std::string::npos);
  EXPECT_SOON_EQ(control<QTreeWidget>(e, "list")->topLevelItemCount(), 2);  // read back
  click(control<QPushButton>(e, "new"));
  EXPECT_FALSE(push->isChecked());
  e.selectKey(2);
  EXPECT_TRUE(push->isChecked());
  EXPECT_FALSE(seen(e).at("velocity"));
  // A NOTE's box keeps its own words.
  control<QComboBox>(e, "kind")->setCurrentIndex(kNote);
  EXPECT_EQ(push->text(), "From the trigger's depth");
}

}  // namespace
}  // namespace korvane::test
