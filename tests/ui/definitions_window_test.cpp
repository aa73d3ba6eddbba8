// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions window on the main window: definitions built in the builder, written
// into the settings file and played through the engine; choices that follow their
// definitions through every reload, the file watched while the program runs; deleting
// that asks; the curve against korvane-defs.
#include <unistd.h>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <cstdio>
#include <sstream>

#include "WindowFixture.h"
#include "engine/DefinitionForm.h"
#include "support/Soon.h"
#include "ui/CurveView.h"
#include "ui/DefinitionsWindow.h"
#include "ui/SetupWindow.h"

namespace korvane::test {
namespace {

// Answers each question box that opens with `answer`, recording its text.
class QuestionAnswerer {
 public:
  explicit QuestionAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      texts.push_back(box->text().toStdString());
      QAbstractButton* button = box->button(answer_);
      (button ? button : box->button(QMessageBox::Ok))->click();
    });
    timer_.start();
  }
  std::vector<std::string> texts;

 private:
  QMessageBox::StandardButton answer_;
  QTimer timer_;
};

constexpr const char* kBase =
    "; my own words stay\n"
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=SLIDER Volume 176 7 L B 0 T 127\n"
    "3=BUTTON Sustain 176 64 L B 0 T 127\n"
    "5=SLIDER Pan 176 10 L B 0 T 127\n"
    "6=BUTTON Kick 144 36 L B 0 T 100\n"
    "\n"
    "[HorisontalAxis]\nxChannel=3\nxControllerID=2\n"
    "[VerticalAxis]\nyStop=1\nyControllerID=0\n"
    "[Button1]\nb1Channel=3\nb1ControllerID=1\n"
    "[Button2]\nb2ControllerID=0\n"
    "[Axis3]\nControllerID=1\n"
    "[Button3]\nControllerID=1\n";

std::uint32_t Short(int status, int data1, int data2 = 0) {
  return static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16);
}

QStringList Names(const QComboBox* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
  return names;
}

class DefinitionsTest : public WindowTest {
 protected:
  TJoyCntrl& openWith(const std::string& text) {
    writeSettings(text);
    TJoyCntrl& w = open();
    choose(ui(w).OutPuts, 1);
    services.calls.clear();
    return w;
  }
  DefinitionsWindow& editor() {
    window->editDefinitions();
    auto* editor = window->findChild<DefinitionsWindow*>();
    EXPECT_NE(editor, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_TRUE(QTest::qWaitFor([editor] { return editor->ready(); }));  // read off the thread
    return *editor;
  }
  template <class T>
  T* control(DefinitionsWindow& editor, const char* name) {
    T* found = editor.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Builds a definition the way a user does: New, then the builder's controls.
  void build(DefinitionsWindow& e, const DefinitionForm& f) {
    click(control<QPushButton>(e, "new"));
    control<QComboBox>(e, "kind")->setCurrentIndex(f.kind == DefinitionKind::Button ? 1 : 0);
    QTest::keyClicks(control<QLineEdit>(e, "name"), QString::fromStdString(f.name));
    control<QComboBox>(e, "type")->setCurrentIndex(static_cast<int>(f.type));
    control<QSpinBox>(e, "number")->setValue(f.number);
    control<QLineEdit>(e, "raw")->setText(QString::fromStdString(f.raw));
    control<QSpinBox>(e, "bottom")->setValue(f.bottom);
    control<QSpinBox>(e, "top")->setValue(f.top);
  }
};

struct BuildCase {
  const char* what;
  DefinitionForm form;
  const char* line;                 // what the file gets at key 7
  std::vector<std::uint32_t> midi;  // a slider at the end of its travel; a button pressed, released
};

void PrintTo(const BuildCase& c, std::ostream* os) {
  *os << c.what;
}

class BuildAndPlay : public DefinitionsTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(BuildAndPlay, WritesTheLineAndPlaysItThroughTheEngine) {
  const BuildCase& c = GetParam();
  TJoyCntrl& w = openWith(kBase);
  DefinitionsWindow& e = editor();
  build(e, c.form);
  const std::string line = std::string("7=") + c.line;
  EXPECT_EQ(e.lineShown().toStdString(), line);
  click(control<QPushButton>(e, "save"));
  EXPECT_NE(readSettings().find("6=BUTTON Kick 144 36 L B 0 T 100\n" + line + "\n\n"),
            std::string::npos)
      << readSettings();
  EXPECT_EQ(readSettings().rfind("; my own words stay\n[Controllers]\n", 0), 0u);
  EXPECT_EQ(e.selectedKey(), 7);

  // The new definition is last in its lists at once, and plays on channel 3.
  const bool slider = c.form.kind == DefinitionKind::Slider;
  QComboBox* list = slider ? ui(w).XControllers : ui(w).b1Controllers;
  EXPECT_SOON_EQ(list->itemText(list->count() - 1).toStdString(), NameToken(c.form.name));
  choose(list, list->count() - 1);
  records.xSlot.FineSteps = true;  // every value, so the end of the travel sends T
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  if (slider) {
    services.post(MM_JOY1MOVE, 0, 65535u | 32768u << 16);
  } else {
    services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0);
    services.post(MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0);
  }
  settle();
  EXPECT_EQ(services.sent, c.midi);
}

DefinitionForm Form(DefinitionKind kind, std::string name, MessageType type, int number, int bottom,
                    int top, std::string raw = {}) {
  return {kind, std::move(name), type, number, bottom, top, std::move(raw)};
}

constexpr auto kSlider = DefinitionKind::Slider;
constexpr auto kButton = DefinitionKind::Button;

INSTANTIATE_TEST_SUITE_P(
    EveryMessageType, BuildAndPlay,
    ::testing::Values(
        BuildCase{"CC",
                  Form(kSlider, "Cutoff", MessageType::ControlChange, 74, 0, 127),
                  "SLIDER Cutoff 176 74 L B 0 T 127",
                  {Short(0xB2, 74, 127)}},
        BuildCase{"CC14",
                  Form(kSlider, "Fine mod", MessageType::ControlChange14, 1, 0, 8300),
                  "SLIDER Fine_mod 176 1 H 176 33 L B 0 T 8300",
                  {Short(0xB2, 1, 8300 >> 7), Short(0xB2, 33, 8300 & 127)}},
        BuildCase{"PitchBend",
                  Form(kSlider, "Bend", MessageType::PitchBend, 0, 0, 16383),
                  "SLIDER Bend 224 L H B 0 T 16383",
                  {Short(0xE2, 127, 127)}},
        BuildCase{"ChannelPressure",
                  Form(kSlider, "Touch", MessageType::ChannelPressure, 0, 0, 100),
                  "SLIDER Touch 208 L B 0 T 100",
                  {Short(0xD2, 100)}},
        BuildCase{"PolyPressure",
                  Form(kSlider, "Poly", MessageType::PolyPressure, 60, 0, 127),
                  "SLIDER Poly 160 60 L B 0 T 127",
                  {Short(0xA2, 60, 127)}},
        BuildCase{"RawSlider",
                  Form(kSlider, "Two", MessageType::Raw, 0, 0, 127, "176 7 L 176 10 64"),
                  "SLIDER Two 176 7 L 176 10 64 B 0 T 127",
                  {Short(0xB2, 7, 127), Short(0xB2, 10, 64)}},
        BuildCase{"Note",
                  Form(kButton, "Snare", MessageType::Note, 38, 0, 100),
                  "BUTTON Snare 144 38 L B 0 T 100",
                  {Short(0x92, 38, 100), Short(0x92, 38, 0)}},
        BuildCase{"ButtonCC",
                  Form(kButton, "Hold", MessageType::ControlChange, 64, 0, 127),
                  "BUTTON Hold 176 64 L B 0 T 127",
                  {Short(0xB2, 64, 127), Short(0xB2, 64, 0)}},
        BuildCase{"ProgramChange",
                  Form(kButton, "Organ", MessageType::ProgramChange, 5, 0, 0),
                  "BUTTON Organ 192 5",
                  {Short(0xC2, 5), Short(0xC2, 5)}},
        BuildCase{
            "RawButton",
            Form(kButton, "Both", MessageType::Raw, 0, 0, 90, "144 60 L 144 64 100"),
            "BUTTON Both 144 60 L 144 64 100 B 0 T 90",
            {Short(0x92, 60, 90), Short(0x92, 64, 100), Short(0x92, 60, 0), Short(0x92, 64, 100)}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DefinitionsTest, TheBuilderShowsTheCheckersWarningsLive) {
  openWith(kBase);
  DefinitionsWindow& e = editor();
  build(e, Form(kButton, "Loud", MessageType::ControlChange, 7, 0, 127));
  EXPECT_TRUE(e.warningsShown().isEmpty());
  control<QSpinBox>(e, "top")->setValue(200);
  ASSERT_EQ(e.warningsShown().size(), 1);
  EXPECT_TRUE(e.warningsShown()[0].startsWith("T 200 is not a data byte"))
      << e.warningsShown()[0].toStdString();
  EXPECT_EQ(e.lineShown(), "7=BUTTON Loud 176 7 L B 0 T 200");
  // A type the kind cannot send is not offered, and the name cannot be empty.
  control<QComboBox>(e, "type")->setCurrentIndex(static_cast<int>(MessageType::PitchBend));
  EXPECT_EQ(control<QComboBox>(e, "type")->currentIndex(),
            static_cast<int>(MessageType::ControlChange));
  control<QLineEdit>(e, "name")->clear();
  EXPECT_FALSE(control<QPushButton>(e, "save")->isEnabled());
  // A definition chosen in the list comes into the builder as its form.
  QTreeWidget* list = control<QTreeWidget>(e, "list");
  ASSERT_EQ(list->topLevelItemCount(), 5);
  EXPECT_EQ(list->topLevelItem(3)->text(3), "CC 10 Pan, 7-bit");
  EXPECT_EQ(list->topLevelItem(4)->text(3), "Note C2 (36), velocity 100 / 0");
  e.selectKey(6);
  EXPECT_EQ(control<QComboBox>(e, "type")->currentIndex(), static_cast<int>(MessageType::Note));
  EXPECT_EQ(e.lineShown(), "6=BUTTON Kick 144 36 L B 0 T 100");
}

// A note is shown and typed by its name, the number beside it; any other number stays one.
TEST_F(DefinitionsTest, TheNoteFieldTakesNamesAndNumbers) {
  openWith(kBase);
  DefinitionsWindow& e = editor();
  build(e, Form(kButton, "Lead", MessageType::Note, 60, 0, 127));
  QSpinBox* number = control<QSpinBox>(e, "number");
  EXPECT_EQ(number->text(), "C4 (60)");
  const struct {
    const char* typed;
    int note;
    const char* shown;
  } cases[] = {{"Eb4", 63, "D#4 (63)"}, {"d4", 62, "D4 (62)"}, {"48", 48, "C3 (48)"},
               {"G9", 127, "G9 (127)"}, {"C-1", 0, "C-1 (0)"}, {"H4", 0, "C-1 (0)"},
               {"G#9", 0, "C-1 (0)"}};  // no note: the field keeps what it had
  for (const auto& c : cases) {
    number->selectAll();
    QTest::keyClicks(number, QString::fromLatin1(c.typed));
    number->interpretText();
    EXPECT_EQ(number->value(), c.note) << c.typed;
    EXPECT_EQ(number->text(), c.shown) << c.typed;
  }
  number->setValue(64);
  EXPECT_EQ(e.lineShown(), "7=BUTTON Lead 144 64 L B 0 T 127");
  // A controller number is a number.
  control<QComboBox>(e, "type")->setCurrentIndex(static_cast<int>(MessageType::ControlChange));
  EXPECT_EQ(number->text(), "64");
}

// What cannot play is not saved: Save says why; names keep to one line of plain text.
TEST_F(DefinitionsTest, SaveRefusesWhatCannotPlayAndSaysWhy) {
  openWith(kBase);
  DefinitionsWindow& e = editor();
  struct Case {
    const char* what;
    QString name;
    const char* raw;      // bytes of a raw definition; null for a control change
    const char* written;  // the name as the line writes it; null when Save is refused
    const char* reason;   // the start of the reason shown
  };
  const QString longName = QString(90, QChar('n'));
  const Case cases[] = {
      {"vertical tab and form feed", QStringLiteral("a\vb\fc"), nullptr, "a_b_c", ""},
      {"line separator", QStringLiteral("Up\u2028Down"), nullptr, "Up_Down", ""},
      {"right-to-left override", QStringLiteral("\u202Eleft"), nullptr, "_left", ""},
      {"delete and a C1 control", QStringLiteral("x\u007Fy\u0085z"), nullptr, "x_y_z", ""},
      {"isolate and mark", QStringLiteral("\u2066a\u200Fb"), nullptr, "_a_b", ""},
      {"a name cut to what fits in the field, the line still too long", longName, nullptr, nullptr,
       "The line is 97 characters long, but only the first 79 are read: shorten "
       "the name by 18"},
      {"no bytes", QStringLiteral("Empty"), "", nullptr, "It sends nothing"},
      {"only value places", QStringLiteral("Places"), "L", "Places", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click(control<QPushButton>(e, "new"));
    control<QComboBox>(e, "type")->setCurrentIndex(
        static_cast<int>(c.raw ? MessageType::Raw : MessageType::ControlChange));
    control<QLineEdit>(e, "raw")->setText(QString::fromLatin1(c.raw ? c.raw : ""));
    QLineEdit* name = control<QLineEdit>(e, "name");
    name->clear();
    name->insert(c.name);  // as a paste: keys cannot type every control
    EXPECT_LE(name->text().size(), 72);
    QPushButton* save = control<QPushButton>(e, "save");
    EXPECT_EQ(save->isEnabled(), c.written != nullptr);
    EXPECT_TRUE(*c.reason ? e.saveReasonShown().startsWith(QString::fromLatin1(c.reason))
                          : e.saveReasonShown().isEmpty())
        << e.saveReasonShown().toStdString();
    if (c.written) {
      EXPECT_TRUE(e.lineShown().startsWith(QStringLiteral("7=SLIDER %1 ").arg(c.written)))
          << e.lineShown().toStdString();
    } else {
      EXPECT_FALSE(e.save());
    }
  }
  EXPECT_EQ(readSettings(), kBase);  // nothing was saved
}

// The lists as the main window shows them and the choices made in them.
struct Choices {
  QStringList sliders, buttons;
  int x, y, b1, b2, axis3, button3;
  bool operator==(const Choices&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Choices& c) {
  return os << c.sliders.join(',').toStdString() << " / " << c.buttons.join(',').toStdString()
            << " x" << c.x << " y" << c.y << " b1 " << c.b1 << " b2 " << c.b2 << " axis3 "
            << c.axis3 << " button3 " << c.button3;
}

Choices ChoicesOf(TJoyCntrl& w, Records& records) {
  return {Names(ui(w).XControllers),           Names(ui(w).b1Controllers),
          ui(w).XControllers->currentIndex(),  ui(w).YControllers->currentIndex(),
          ui(w).b1Controllers->currentIndex(), ui(w).b2Controllers->currentIndex(),
          records.furtherAxes[0].Definition,   records.furtherButtons[0].Definition};
}

TEST_F(DefinitionsTest, ANewDefinitionKeepsEverySavedChoice) {
  TJoyCntrl& w = openWith(kBase);
  const Choices before = ChoicesOf(w, records);
  EXPECT_EQ(before,
            (Choices{{"Modulation", "Volume", "Pan"}, {"Sustain", "Kick"}, 2, 0, 1, 0, 1, 1}));
  DefinitionsWindow& e = editor();
  build(e, Form(kSlider, "Cutoff", MessageType::ControlChange, 74, 0, 127));
  click(control<QPushButton>(e, "save"));
  Choices after = before;
  after.sliders << "Cutoff";
  EXPECT_SOON_EQ(ChoicesOf(w, records), after);
  w.close();
  const std::string saved = readSettings();
  for (const char* key :
       {"xControllerID=2", "yControllerID=0", "b1ControllerID=1", "b2ControllerID=0",
        "[Axis3]\nControllerID=1", "[Button3]\nControllerID=1"})
    EXPECT_NE(saved.find(key), std::string::npos) << key;
}

TEST_F(DefinitionsTest, DeletingMovesTheChoicesWithTheirDefinitions) {
  TJoyCntrl& w = openWith(kBase);
  records.xSlot.Template = {};
  DefinitionsWindow& e = editor();
  e.selectKey(2);  // Volume: played by axis 3 only
  {
    QuestionAnswerer yes(QMessageBox::Yes);
    EXPECT_TRUE(e.deleteSelected());
    ASSERT_EQ(yes.texts.size(), 1u);
    EXPECT_NE(yes.texts[0].find("played by axis 3"), std::string::npos) << yes.texts[0];
  }
  // Pan moved from the third place to the second, and the horizontal axis with it.
  EXPECT_SOON_EQ(ChoicesOf(w, records),
                 (Choices{{"Modulation", "Pan"}, {"Sustain", "Kick"}, 1, 0, 1, 0, -1, 1}));
  EXPECT_EQ(records.xSlot.Template.Bytes[1], 10);  // the slot plays Pan as it is now
  w.close();
  const std::string saved = readSettings();
  EXPECT_EQ(saved.find("2=SLIDER Volume"), std::string::npos);
  EXPECT_NE(saved.find("1=SLIDER Modulation 176 1 L B 0 T 127\n3=BUTTON"), std::string::npos);
  EXPECT_NE(saved.find("xControllerID=1"), std::string::npos);
  EXPECT_NE(saved.find("[Axis3]\nControllerID=-1"), std::string::npos) << saved;
}

TEST_F(DefinitionsTest, DeletingAskAndNoLeavesTheFile) {
  TJoyCntrl& w = openWith(kBase);
  DefinitionsWindow& e = editor();
  e.selectKey(5);  // Pan: the horizontal axis plays it
  const std::string before = readSettings();
  {
    QuestionAnswerer no(QMessageBox::No);
    EXPECT_FALSE(e.deleteSelected());
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_NE(no.texts[0].find("is played by the horizontal axis"), std::string::npos)
        << no.texts[0];
  }
  EXPECT_EQ(readSettings(), before);
  EXPECT_EQ(ui(w).XControllers->currentText(), "Pan");
  {
    QuestionAnswerer yes(QMessageBox::Yes);
    EXPECT_TRUE(e.deleteSelected());
  }
  EXPECT_SOON_EQ(Names(ui(w).XControllers), (QStringList{"Modulation", "Volume"}));
  EXPECT_EQ(ui(w).XControllers->currentIndex(), -1);
  EXPECT_SOON_EQ(e.selectedKey(), 0);
  // The same question when an edit would take it out of its list.
  e.selectKey(6);  // Kick: button 1 and button 3
  control<QComboBox>(e, "kind")->setCurrentIndex(0);
  QuestionAnswerer no(QMessageBox::No);
  EXPECT_FALSE(e.save());
  ASSERT_EQ(no.texts.size(), 1u);
  EXPECT_NE(no.texts[0].find("played by button 1, button 3"), std::string::npos) << no.texts[0];
}

TEST_F(DefinitionsTest, AChangeOnDiskReachesTheLists) {
  TJoyCntrl& w = openWith(kBase);
  choose(ui(w).YControllers, 1);  // Volume
  // An editor that saves by renaming a new file over the old one: Volume moves to key 4,
  // a new slider takes key 2.
  std::string text = kBase;
  text.replace(text.find("2=SLIDER Volume"), 15, "2=SLIDER Breath 176 2 L\n4=SLIDER Volume");
  const std::filesystem::path fresh = settings.string() + ".new";
  std::ofstream(fresh, std::ios::binary) << text;
  std::filesystem::rename(fresh, settings);
  EXPECT_SOON_EQ(Names(ui(w).XControllers), (QStringList{"Modulation", "Breath", "Volume", "Pan"}));
  EXPECT_EQ(ui(w).XControllers->currentText(), "Pan");
  EXPECT_EQ(ui(w).YControllers->currentText(), "Volume");
  EXPECT_EQ(records.furtherAxes[0].Definition, 2);

  // Written in place, and watched still after the rename.
  // Two writes in a row, as an editor may make them: the last one counts.
  std::ofstream(settings, std::ios::binary | std::ios::app) << "[Controllers2]\n";
  text.replace(text.find("1=SLIDER Modulation"), 19, "1=SLIDER Wheel");
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
  EXPECT_SOON_EQ(ui(w).XControllers->itemText(0), "Wheel");
  EXPECT_EQ(ui(w).XControllers->currentText(), "Pan");
}

// Another editor saving in steps: the section's header mistyped, the file empty, garbage,
// then the file as it was. No choice is lost on the way: each waits for its definition,
// its input playing on, and the close writes every choice back as it was.
TEST_F(DefinitionsTest, ChoicesWaitForTheirDefinitionsThroughAFileSavedInSteps) {
  openWith(kBase);
  records.xSlot.FineSteps = true;
  window->close();
  const std::string file = readSettings();  // with every key a close writes
  window.reset();
  TJoyCntrl& w = openWith(file);
  const Choices chosen = ChoicesOf(w, records);
  ASSERT_EQ(chosen,
            (Choices{{"Modulation", "Volume", "Pan"}, {"Sustain", "Kick"}, 2, 0, 1, 0, 1, 1}));
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  auto play = [&] {
    services.sent.clear();
    services.post(MM_JOY1MOVE, 0, 65535u | 32768u << 16);
    services.post(MM_JOY1MOVE, 0, 0u | 32768u << 16);
    services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0);
    services.post(MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0);
    settle();
    return services.sent;
  };
  const std::vector<std::uint32_t> played = play();
  ASSERT_EQ(played, (std::vector<std::uint32_t>{Short(0xB2, 10, 127), Short(0xB2, 10, 0),
                                                Short(0x92, 36, 100), Short(0x92, 36, 0)}));
  std::string mistyped = file;
  mistyped.replace(mistyped.find("[Controllers]"), 13, "[Controlers]");
  const std::string steps[] = {mistyped, "", std::string("\0\x89PNG\r\n\x1a\n\0\0garbage", 18)};
  for (const std::string& step : steps) {
    writeSettings(step);
    // Each list shows what its choice waits for, and the inputs play on, Stop and Start
    // included.
    EXPECT_SOON_EQ(ui(w).XControllers->currentText(), "Pan (missing)");
    EXPECT_EQ(ui(w).b1Controllers->currentText(), "Kick (missing)");
    EXPECT_EQ(ui(w).YControllers->currentText(), "Modulation (missing)");
    EXPECT_EQ(Names(ui(w).XControllers),
              (QStringList{"Pan (missing)", "Modulation (missing)", "Volume (missing)"}));
    EXPECT_EQ(play(), played);
    click(ui(w).Start);
    click(ui(w).Start);
    ASSERT_TRUE(ui(w).Capturing);
    EXPECT_EQ(play(), played);
    QTest::qWait(500);  // the read again after a pause, and its result
  }
  writeSettings(file);
  EXPECT_SOON_EQ(ChoicesOf(w, records), chosen);
  EXPECT_EQ(play(), played);
  w.close();
  EXPECT_EQ(readSettings(), file);
}

// Closed while its choices wait, the program writes each as the file had it, and the next
// start finds them all again.
TEST_F(DefinitionsTest, AChoiceWaitingAtTheCloseKeepsItsPlace) {
  TJoyCntrl& w = openWith(kBase);
  choose(ui(w).YControllers, 1);  // Volume, this run's choice
  std::string mistyped = kBase;
  mistyped.replace(mistyped.find("[Controllers]"), 13, "[Controler]");
  writeSettings(mistyped);
  EXPECT_SOON_EQ(ui(w).YControllers->currentText(), "Volume (missing)");
  w.close();
  const std::string saved = readSettings();
  for (const char* key :
       {"xControllerID=2", "yControllerID=1", "b1ControllerID=1", "b2ControllerID=0",
        "[Axis3]\nControllerID=1", "[Button3]\nControllerID=1"})
    EXPECT_NE(saved.find(key), std::string::npos) << key << "\n" << saved;
}

// A section of 100,000 lines (keys past 127 that a script left) is read and checked off the
// window's thread: the joystick's MIDI goes out while the definitions window still waits
// for it, and the window lists the definitions with a bounded list of warnings.
TEST_F(DefinitionsTest, TheWindowsThreadPlaysWhileAHugeSectionIsChecked) {
  std::string text = kBase;
  std::string stray;
  for (int key = 128; key < 128 + 100000; ++key)
    stray += std::to_string(key) + "=SLIDER Stray" + std::to_string(key) + " 176 7 L\n";
  text.insert(text.find("\n\n[HorisontalAxis]") + 1, stray);
  TJoyCntrl& w = openWith(text);
  records.xSlot.FineSteps = true;
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  w.editDefinitions();
  auto* e = w.findChild<DefinitionsWindow*>();
  ASSERT_NE(e, nullptr);
  std::ofstream(settings, std::ios::binary | std::ios::app) << "; touched\n";  // a reload too
  services.post(MM_JOY1MOVE, 0, 65535u | 32768u << 16);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !services.sent.empty(); }));
  EXPECT_EQ(services.sent[0], Short(0xB2, 10, 127));
  EXPECT_FALSE(e->ready());  // still being read and checked
  ASSERT_TRUE(QTest::qWaitFor([e] { return e->ready(); }, 20000));
  EXPECT_EQ(control<QTreeWidget>(*e, "list")->topLevelItemCount(), 5);
  const QString warnings = control<QLabel>(*e, "fileWarnings")->text();
  EXPECT_EQ(warnings.count('\n'), 20);
  EXPECT_TRUE(
      warnings.endsWith("... and 99980 more warnings about other keys (korvane-defs "
                        "lists them)."))
      << warnings.toStdString();
}

// The resident memory of this process, in MiB (Linux's /proc; 0 elsewhere).
double ResidentMiB() {
#ifdef _WIN32
  return 0;
#else
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
#endif
}

// What a huge section takes stays bounded however often the window opens: ten openings and
// closings leave the memory within a few megabytes of where the first closing left it.
TEST_F(DefinitionsTest, ReopeningOnAHugeSectionKeepsTheMemoryBounded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory aside on purpose";
#endif
#ifdef _WIN32
  GTEST_SKIP() << "the resident memory is read from Linux's /proc";
#endif
  std::string text = kBase;
  std::string stray;
  for (int key = 128; key < 128 + 100000; ++key)
    stray += std::to_string(key) + "=SLIDER Stray" + std::to_string(key) + " 176 7 L\n";
  text.insert(text.find("\n\n[HorisontalAxis]") + 1, stray);
  openWith(text);
  const double before = ResidentMiB();
  std::vector<double> afterClose;
  for (int opening = 0; opening < 10; ++opening) {
    DefinitionsWindow* e = &editor();
    ASSERT_TRUE(QTest::qWaitFor([e] { return e->ready(); }, 20000));
    const QPointer<DefinitionsWindow> closing(e);
    e->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
    afterClose.push_back(ResidentMiB());
  }
  std::ostringstream figures;
  for (const double mib : afterClose) figures << ' ' << mib;
  std::printf("resident MiB before the first opening %.1f, after each close:%s\n", before,
              figures.str().c_str());
  EXPECT_LT(afterClose.back() - afterClose.front(), 20.0) << figures.str();
}

// Only the user turns a waiting choice into none; the definition window's deletion does it
// for the inputs that played the deleted definition.
TEST_F(DefinitionsTest, AWaitingChoiceTheUserChangesIsNoLongerWaiting) {
  TJoyCntrl& w = openWith(kBase);
  std::string without = kBase;
  without.erase(without.find("5=SLIDER Pan"),
                std::string("5=SLIDER Pan 176 10 L B 0 T 127\n").size());
  writeSettings(without);
  EXPECT_SOON_EQ(ui(w).XControllers->currentText(), "Pan (missing)");
  EXPECT_EQ(Names(ui(w).XControllers), (QStringList{"Modulation", "Volume", "Pan (missing)"}));
  choose(ui(w).XControllers, 0);
  EXPECT_EQ(ui(w).XControllers->currentText(), "Modulation");
  // The next read takes the entry no choice waits for out of the list.
  without.replace(without.find("Volume"), 6, "Volume2");
  writeSettings(without);
  EXPECT_SOON_EQ(Names(ui(w).XControllers), (QStringList{"Modulation", "Volume2"}));
  w.close();
  EXPECT_NE(readSettings().find("xControllerID=0"), std::string::npos);
}

TEST_F(DefinitionsTest, ASaveNeverOverwritesAChangeMadeMeanwhile) {
  openWith(kBase);
  DefinitionsWindow& e = editor();
  e.selectKey(5);
  control<QSpinBox>(e, "number")->setValue(11);
  // Another editor changes the same key before the watcher has told the window.
  std::string text = kBase;
  text.replace(text.find("5=SLIDER Pan 176 10 L"), 21, "5=SLIDER Pan 176 12 L");
  writeSettings(text);
  QuestionAnswerer ok(QMessageBox::Ok);
  EXPECT_FALSE(e.save());
  ASSERT_EQ(ok.texts.size(), 1u);
  EXPECT_NE(ok.texts[0].find("Key 5 was changed"), std::string::npos) << ok.texts[0];
  EXPECT_EQ(readSettings(), text);
  EXPECT_EQ(e.lineShown(), "5=SLIDER Pan 176 12 L B 0 T 127");  // the file as it is now
  EXPECT_TRUE(e.save());  // now it knows: the save goes through
}

TEST_F(DefinitionsTest, TheSetUpWindowsListsFollowToo) {
  TJoyCntrl& w = openWith(kBase);
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  auto* axis3 = setup->findChild<QComboBox*>("axis3Controller");
  ASSERT_NE(axis3, nullptr);
  EXPECT_EQ(axis3->currentText(), "Volume");
  click(setup->findChild<QPushButton*>("definitions"));
  auto* e = w.findChild<DefinitionsWindow*>();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([e] { return e->ready(); }));
  e->selectKey(1);
  QuestionAnswerer yes(QMessageBox::Yes);
  ASSERT_TRUE(e->deleteSelected());
  // The definitions, then the separator before what the row can make in place.
  EXPECT_SOON_EQ(Names(axis3).mid(0, 5), (QStringList{"None", "Volume", "Pan", "", "Or send:"}));
  EXPECT_EQ(axis3->currentText(), "Volume");
  EXPECT_EQ(records.furtherAxes[0].Definition, 0);
}

// A split's second definition is a choice like the others: it follows its definition when
// the file is read again (the set-up window's list with it, and the split of the pad's
// set-up that the records do not hold), waits for it while it is gone, and the close saves
// where it went.
TEST_F(DefinitionsTest, ASplitFollowsItsDefinitionLikeEveryChoice) {
  std::string file = kBase;
  file.insert(file.find("[VerticalAxis]"), "SplitControllerID=1\n");
  file += "[Axis4]\nSplitControllerID=2\n[Pad.RightX]\nSplitControllerID=1\n";
  TJoyCntrl& w = openWith(file);
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  auto* xSplit = setup->findChild<QComboBox*>("xSplit");
  auto* axis4Split = setup->findChild<QComboBox*>("axis4Split");
  ASSERT_TRUE(xSplit && axis4Split);
  EXPECT_EQ(xSplit->currentText(), "Volume");
  EXPECT_EQ(axis4Split->currentText(), "Pan");
  {
    DefinitionsWindow& e = editor();
    e.selectKey(5);  // Pan
    QuestionAnswerer no(QMessageBox::No);
    EXPECT_FALSE(e.deleteSelected());
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_NE(no.texts[0].find("axis 4's split"), std::string::npos) << no.texts[0];
  }

  // Volume moves to key 4, a new slider takes key 2: Volume is the third entry now.
  std::string moved = file;
  moved.replace(moved.find("2=SLIDER Volume"), 15, "2=SLIDER Breath 176 2 L\n4=SLIDER Volume");
  writeSettings(moved);
  EXPECT_SOON_EQ(records.xSlot.SplitDefinition, 2);
  EXPECT_EQ(records.furtherAxes[1].Slot.SplitDefinition, 3);
  EXPECT_EQ(xSplit->currentText(), "Volume");
  EXPECT_EQ(axis4Split->currentText(), "Pan");
  click(ui(w).Start);
  EXPECT_EQ(records.xSlot.SplitTemplate.Bytes[1], 7);  // Volume's controller

  // Gone for a while: the split waits for it.
  std::string mistyped = moved;
  mistyped.replace(mistyped.find("[Controllers]"), 13, "[Controler]");
  writeSettings(mistyped);
  EXPECT_SOON_EQ(xSplit->currentText().toStdString(), "Volume (missing)");
  EXPECT_EQ(records.xSlot.SplitTemplate.Bytes[1], 7);
  w.close();
  const std::string saved = readSettings();
  for (const char* key : {"xControllerID=3\nSplitControllerID=2\n",
                          "[Axis4]\nSplitControllerID=3\n", "[Pad.RightX]\nSplitControllerID=2\n"})
    EXPECT_NE(saved.find(key), std::string::npos) << key << "\n" << saved;
}

// The shift layer's choices follow their definitions as the first layer's do, wait for one
// that is gone, and are saved where their definitions stand.
TEST_F(DefinitionsTest, TheShiftLayersChoicesFollowTheirDefinitionsToo) {
  std::string text = kBase;
  text.insert(text.find("[Button3]"), "ShiftControllerID=2\n");  // Pan, for the third axis
  text += "ShiftControllerID=1\n";                               // Kick, for the third button
  TJoyCntrl& w = openWith(text);
  const ControlSlot& axis = records.furtherAxes[0].Slot;
  const ControlSlot& button = records.furtherButtons[0].Slot;
  ASSERT_EQ(axis.ShiftDefinition, 2);
  click(ui(w).JoySetup);
  auto* setup = w.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  auto* shifted = setup->findChild<QComboBox*>("axis3ShiftController");
  ASSERT_NE(shifted, nullptr);
  EXPECT_EQ(shifted->currentText(), "Pan");

  // Another editor adds a slider before Pan and takes Kick away.
  std::string edited = text;
  edited.replace(edited.find("6=BUTTON Kick"), 29, "");
  edited.insert(edited.find("5=SLIDER Pan"), "4=SLIDER Expression 176 11 L B 0 T 127\n");
  writeSettings(edited);
  EXPECT_SOON_EQ(axis.ShiftDefinition, 3);
  EXPECT_EQ(shifted->currentText(), "Pan");
  EXPECT_EQ(axis.LayerTemplate.Bytes[1], 10) << "Pan's controller, for the layer";
  EXPECT_EQ(button.ShiftDefinition, 1) << "Kick waits after the one listed button";
  EXPECT_EQ(button.LayerTemplate.Bytes[1], 36) << "and plays on as it was";
  EXPECT_EQ(Names(ui(w).b1Controllers), (QStringList{"Sustain", "Kick (missing)"}));
  w.close();
  const std::string saved = readSettings();
  EXPECT_NE(saved.find("[Axis3]\nControllerID=1\nShiftControllerID=3\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("[Button3]\nControllerID=1\nShiftControllerID=1\n"), std::string::npos)
      << "a waiting choice keeps its place\n"
      << saved;
}

TEST_F(DefinitionsTest, TheListsContextMenuOpensTheChosenDefinition) {
  TJoyCntrl& w = openWith(kBase);
  const QRect before = ui(w).XControllers->geometry();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          ui(w).b1Controllers->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(ui(w).b1Controllers, &event);
  auto* menu = w.findChild<QMenu*>("definitionsMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions()[0]->text(), "Edit \u201CKick\u201D...");
  menu->actions()[0]->trigger();
  auto* e = w.findChild<DefinitionsWindow*>();
  ASSERT_NE(e, nullptr);
  EXPECT_SOON_EQ(e->selectedKey(), 6);
  EXPECT_EQ(ui(w).XControllers->geometry(), before);  // the main window's layout stays
}

// The bands korvane-defs --map prints: "first last value label" per line.
std::vector<CurveBand> MapOf(const std::string& arguments) {
  std::vector<CurveBand> bands;
  FILE* out = ::popen((std::string(KORVANE_DEFS) + " " + arguments).c_str(), "r");
  if (!out) return bands;
  char line[128];
  while (std::fgets(line, sizeof line, out)) {
    std::istringstream in(line);
    int first = 0, last = 0, value = 0;
    in >> first >> last >> value;
    bands.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last), value});
  }
  EXPECT_EQ(::pclose(out), 0) << arguments;
  return bands;
}

TEST_F(DefinitionsTest, TheCurveIsWhatKorvaneDefsMaps) {
  openWith(kBase);
  DefinitionsWindow& e = editor();
  struct Case {
    int key;          // the definition
    int sliderIndex;  // its place for --map
    bool vertical;
    ControlSlot settings;
    std::string options;
  };
  auto slot = [](int center, int range, bool reverse, bool fine, int deadZone) {
    ControlSlot s = AxisDefaults();
    s.Center = static_cast<std::uint8_t>(center);
    s.Sensitivity = static_cast<std::uint8_t>(range);
    s.Reverse = reverse;
    s.FineSteps = fine;
    s.DeadZone = static_cast<std::uint16_t>(deadZone);
    return s;
  };
  auto curved = [](ControlSlot s, CurveKind kind, int amount) {
    s.Curve = kind;
    s.CurveAmount = static_cast<std::uint8_t>(amount);
    return s;
  };
  const Case cases[] = {
      {1, 0, false, slot(5, 10, false, false, 0), "--center 5 --range 10"},
      {2, 1, true, slot(3, 7, true, false, 0), "--vertical --center 3 --range 7 --reverse"},
      {5, 2, false, slot(5, 10, false, true, 0), "--fine"},
      // Only the curve changes: the picture follows it.
      {5, 2, false, curved(slot(5, 10, false, true, 0), CurveKind::Exponential, 50),
       "--fine --curve Exponential"},
      {1, 0, false, curved(slot(5, 10, true, false, 3000), CurveKind::SCurve, 100),
       "--reverse --dead-zone 3000 --curve SCurve --curve-amount 100"},
      {1, 0, false, slot(8, 4, false, true, 2500), "--center 8 --range 4 --fine --dead-zone 2500"},
      {2, 1, true, slot(5, 10, true, false, 9000), "--vertical --reverse --dead-zone 9000"},
  };
  for (const Case& c : cases) {
    ControlSlot& played = c.vertical ? records.ySlot : records.xSlot;
    const ControllerTemplate keep = played.Template;
    played = c.settings;
    played.Template = keep;
    control<QComboBox>(e, "playedOn")->setCurrentIndex(c.vertical ? 1 : 0);
    e.selectKey(c.key);
    EXPECT_SOON_EQ(e.curve()->bands(), MapOf("--map " + std::to_string(c.sliderIndex) + " " +
                                             c.options + " " + settings.string()));
  }
  // A 14-bit definition being built, before it is saved: written to a file of its own.
  click(control<QPushButton>(e, "new"));
  build(e, Form(kSlider, "Bend", MessageType::PitchBend, 0, 0, 16383));
  records.xSlot = slot(5, 10, false, true, 1000);
  control<QComboBox>(e, "playedOn")->setCurrentIndex(0);
  const std::filesystem::path one = settings.string() + ".one";
  std::ofstream(one) << "[Controllers]\n1=" << e.lineShown().mid(2).toStdString() << "\n";
  EXPECT_SOON_EQ(e.curve()->bands(), MapOf("--map 0 --fine --dead-zone 1000 " + one.string()));
  EXPECT_EQ(e.curve()->bands().size(), 16384u);
}

TEST_F(DefinitionsTest, TheCurveMarksTheStickWhileCapturing) {
  TJoyCntrl& w = openWith(kBase);
  DefinitionsWindow& e = editor();
  e.selectKey(1);
  click(ui(w).Start);
  services.post(MM_JOY1MOVE, 0, 1000u | 60000u << 16);
  settle();
  EXPECT_EQ(e.curve()->position(), std::optional<std::uint16_t>(1000));
  control<QComboBox>(e, "playedOn")->setCurrentIndex(1);
  services.post(MM_JOY1MOVE, 0, 2000u | 50000u << 16);
  settle();
  EXPECT_EQ(e.curve()->position(), std::optional<std::uint16_t>(50000));
  control<QComboBox>(e, "playedOn")->setCurrentIndex(2);  // axis 3
  services.post(MM_JOYINPUT, JOYINPUT_AXIS << 8 | 2, 12345);
  settle();
  EXPECT_EQ(e.curve()->position(), std::optional<std::uint16_t>(12345));
  click(ui(w).Start);  // stopped: the mark goes
  EXPECT_SOON_EQ(e.curve()->position(), std::optional<std::uint16_t>());
}

}  // namespace
}  // namespace korvane::test
