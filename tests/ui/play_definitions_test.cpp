// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions window builds the note-playing kinds with their own widgets, writes
// their lines, lists them, loads them back into the widgets, and what it saved plays.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "support/Soon.h"
#include "ui/DefinitionsWindow.h"
#include "ui/SetupWindow.h"

namespace korvane::test {
namespace {

// Drives the definitions editor through its widgets and checks the settings line it composes, the
// widgets it shows or hides and the MIDI words a saved definition sends. Two tests build a
// definition, save it, pick it in the main window's list and post joystick messages; the third
// loads listed entries and switches kinds without saving. Widgets are found by object name, so
// those names are part of the contract. Numbers 1 to 4 are taken in these settings, so a new
// definition becomes 5, and the channel values of 3 lead to the status bytes 0x92 and 0x82
// expected below.
constexpr const char* kPlayBase =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Sustain 176 64 L B 0 T 127\n"
    "3=SCALE Blue Root E3 Scale Blues Octaves 1 Velocity 80 Play Point Pick Angle\n"
    "4=NOTE Kick Note C2 Velocity Depth Threshold 20\n"
    "\n"
    "[HorisontalAxis]\nxChannel=3\n"
    "[Button1]\nb1Channel=3\n";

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
  kTap
};

QRadioButton* Entry(ChannelGroup* group, int index) {
  return group->findChildren<QRadioButton*>().at(index);
}

// Packs a MIDI message with the status in the lowest byte: Short(0x92, 50, 100) is 0x643292, a
// note on for channel 3, note 50, velocity 100.
std::uint32_t Short(int status, int data1, int data2 = 0) {
  return static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16);
}

class PlayDefinitionsTest : public WindowTest {
 protected:
  DefinitionsWindow& openEditor() {
    writeSettings(kPlayBase);
    TJoyCntrl& w = open();
    choose(ui(w).OutPuts, 1);
    services.calls.clear();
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
  bool shown(DefinitionsWindow& e, const char* name) {
    return control<QWidget>(e, name)->isVisibleTo(&e);
  }
  void startNew(DefinitionsWindow& e, KindIndex kind, const char* name) {
    click(control<QPushButton>(e, "new"));
    control<QComboBox>(e, "kind")->setCurrentIndex(kind);
    QTest::keyClicks(control<QLineEdit>(e, "name"), QString::fromLatin1(name));
  }
  // Saves what the builder shows and waits until the list holds it.
  void save(DefinitionsWindow& e) {
    QTreeWidget* list = control<QTreeWidget>(e, "list");
    const int count = list->topLevelItemCount();
    click(control<QPushButton>(e, "save"));
    EXPECT_SOON_EQ(list->topLevelItemCount(), count + 1);
  }
  // Chooses the last entry of `list`, presses Start, plays, and gives the notes sent.
  std::vector<std::uint32_t> playLast(QComboBox* list, const std::function<void()>& play) {
    EXPECT_SOON_EQ(list->count() > 0, true);
    choose(list, list->count() - 1);
    click(ui(*window).Start);
    EXPECT_TRUE(ui(*window).Capturing);
    services.sent.clear();
    play();
    settle();
    // The notes only: the vertical axis plays its own SLIDER meanwhile.
    std::vector<std::uint32_t> notes;
    for (const std::uint32_t word : services.sent)
      if ((word & 0xE0) == 0x80) notes.push_back(word);
    return notes;
  }
};

TEST_F(PlayDefinitionsTest, AScaleIsBuiltFromItsWidgetsAndPlays) {
  DefinitionsWindow& e = openEditor();
  startNew(e, kScale, "Penta");
  // A new scale starts musical: C major over two octaves from C4 at velocity 100.
  EXPECT_EQ(e.lineShown(), "5=SCALE Penta Root C4 Scale Major Octaves 2 Velocity 100");
  for (const char* name : {"root", "scale", "octaves", "velocity", "depth", "play", "pick"})
    EXPECT_TRUE(shown(e, name)) << name;
  for (const char* name : {"type", "number", "bottom", "top", "chord", "intervals", "threshold",
                           "octaveShift", "curve"})
    EXPECT_FALSE(shown(e, name)) << name;

  control<QComboBox>(e, "scale")->setCurrentText(QStringLiteral("MinorPentatonic"));
  control<QSpinBox>(e, "root")->setValue(50);
  control<QSpinBox>(e, "octaves")->setValue(1);
  EXPECT_EQ(e.lineShown(), "5=SCALE Penta Root D3 Scale MinorPentatonic Octaves 1 Velocity 100");
  // The player's own intervals, typed.
  control<QComboBox>(e, "scale")->setCurrentText(QStringLiteral("Your own intervals"));
  ASSERT_TRUE(shown(e, "intervals"));
  control<QLineEdit>(e, "intervals")->setText(QStringLiteral("0 2 3 7 8"));
  EXPECT_EQ(e.lineShown(), "5=SCALE Penta Root D3 Intervals 0 2 3 7 8 Octaves 1 Velocity 100");
  EXPECT_TRUE(e.warningsShown().isEmpty());
  control<QSpinBox>(e, "root")->setValue(120);
  ASSERT_EQ(e.warningsShown().size(), 1);
  EXPECT_TRUE(e.warningsShown()[0].contains("above G9")) << e.warningsShown()[0].toStdString();
  control<QSpinBox>(e, "root")->setValue(50);

  click(control<QPushButton>(e, "save"));
  EXPECT_NE(readSettings().find("4=NOTE Kick Note C2 Velocity Depth Threshold 20\n5=SCALE Penta "
                                "Root D3 Intervals 0 2 3 7 8 Octaves 1 Velocity 100\n"),
            std::string::npos)
      << readSettings();
  // It joins the axis lists after the SLIDER and the other note-playing kinds.
  EXPECT_SOON_EQ(ui(*window).XControllers->itemText(3).toStdString(), "Penta");
  const auto sent = playLast(ui(*window).XControllers, [&] {
    services.post(MM_JOY1MOVE, 0, 0u | 32768u << 16);
    services.post(MM_JOY1MOVE, 0, 65535u | 32768u << 16);
  });
  EXPECT_EQ(sent, (std::vector<std::uint32_t>{Short(0x92, 50, 100), Short(0x82, 50, 64),
                                              Short(0x92, 62, 100)}));
}

TEST_F(PlayDefinitionsTest, AChordIsBuiltFromItsWidgetsAndPlays) {
  DefinitionsWindow& e = openEditor();
  startNew(e, kChord, "Am");
  EXPECT_EQ(e.lineShown(), "5=CHORD Am Root C4 Chord Major Velocity 100");
  // 57 is A3. This value has to outlast the steps below in which the root widget is hidden.
  control<QSpinBox>(e, "root")->setValue(57);
  control<QComboBox>(e, "chord")->setCurrentText(QStringLiteral("Minor7"));
  control<QSpinBox>(e, "velocity")->setValue(90);
  EXPECT_EQ(e.lineShown(), "5=CHORD Am Root A3 Chord Minor7 Velocity 90");
  EXPECT_FALSE(shown(e, "scale"));
  // The scale's own chord has no root: the axis's degree is its root.
  control<QComboBox>(e, "chord")->setCurrentText(QStringLiteral("ScaleTriad"));
  EXPECT_FALSE(shown(e, "root"));
  EXPECT_EQ(e.lineShown(), "5=CHORD Am Chord ScaleTriad Velocity 90");
  // A chord of the player's own with no notes cannot be saved.
  control<QComboBox>(e, "chord")->setCurrentText(QStringLiteral("Your own intervals"));
  EXPECT_FALSE(control<QPushButton>(e, "save")->isEnabled());
  EXPECT_EQ(e.saveReasonShown(), "The chord has no notes: give it intervals.");
  control<QLineEdit>(e, "intervals")->setText(QStringLiteral("0 3 7 14"));
  // The root comes back as A3 although ScaleTriad had hidden it and left it out of the line:
  // hiding a widget does not reset its value.
  EXPECT_EQ(e.lineShown(), "5=CHORD Am Root A3 Intervals 0 3 7 14 Velocity 90");
  ASSERT_TRUE(control<QPushButton>(e, "save")->isEnabled());
  click(control<QPushButton>(e, "save"));
  EXPECT_NE(readSettings().find("\n5=CHORD Am Root A3 Intervals 0 3 7 14 Velocity 90\n"),
            std::string::npos);
  // Buttons: Sustain, then Kick (a NOTE is in both kinds of list), then the chord.
  EXPECT_SOON_EQ(ui(*window).b1Controllers->itemText(2).toStdString(), "Am");
  const auto sent = playLast(ui(*window).b1Controllers, [&] {
    services.post(MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 0);
    services.post(MM_JOY1BUTTONUP, JOY_BUTTON1CHG, 0);
  });
  // Root 57 plus the intervals 0, 3, 7 and 14 gives 57, 60, 64 and 71. The press sends the four
  // note ons in that order, and the release sends the note offs in the same order with velocity
  // 64.
  EXPECT_EQ(sent, (std::vector<std::uint32_t>{Short(0x92, 57, 90), Short(0x92, 60, 90),
                                              Short(0x92, 64, 90), Short(0x92, 71, 90),
                                              Short(0x82, 57, 64), Short(0x82, 60, 64),
                                              Short(0x82, 64, 64), Short(0x82, 71, 64)}));
}

TEST_F(PlayDefinitionsTest, ListedKindsComeBackIntoTheirWidgets) {
  DefinitionsWindow& e = openEditor();
  QTreeWidget* list = control<QTreeWidget>(e, "list");
  ASSERT_EQ(list->topLevelItemCount(), 4);  // the NOTE once, though both kinds list it
  EXPECT_EQ(list->topLevelItem(2)->text(1), "SCALE");
  EXPECT_EQ(list->topLevelItem(2)->text(3).toStdString(),
            "Scale Blues from E3 over 1 octave (7 degrees), velocity 80, pointing for DEGREE "
            "buttons, by the stick's direction");
  EXPECT_EQ(list->topLevelItem(3)->text(1), "NOTE");

  e.selectKey(3);
  EXPECT_EQ(control<QComboBox>(e, "kind")->currentIndex(), kScale);
  EXPECT_EQ(control<QComboBox>(e, "scale")->currentText(), "Blues");
  EXPECT_EQ(control<QSpinBox>(e, "root")->value(), 52);
  EXPECT_EQ(control<QComboBox>(e, "play")->currentIndex(), 1);
  EXPECT_EQ(control<QComboBox>(e, "pick")->currentIndex(), 1);
  EXPECT_EQ(e.lineShown(),
            "3=SCALE Blue Root E3 Scale Blues Octaves 1 Velocity 80 Play Point Pick Angle");

  e.selectKey(4);
  EXPECT_EQ(control<QComboBox>(e, "kind")->currentIndex(), kNote);
  EXPECT_TRUE(control<QCheckBox>(e, "depth")->isChecked());
  EXPECT_FALSE(shown(e, "velocity"));
  EXPECT_EQ(control<QSpinBox>(e, "threshold")->value(), 20);
  control<QCheckBox>(e, "depth")->setChecked(false);
  EXPECT_TRUE(shown(e, "velocity"));
  EXPECT_EQ(e.lineShown(), "4=NOTE Kick Note C2 Velocity 100 Threshold 20");

  startNew(e, kShift, "Up");
  // A new SHIFT starts an octave up; one that shifts nothing is warned about.
  EXPECT_EQ(e.lineShown(), "5=SHIFT Up Octave 1");
  EXPECT_TRUE(e.warningsShown().isEmpty());
  control<QSpinBox>(e, "octaveShift")->setValue(0);
  EXPECT_EQ(e.saveReasonShown(), "");
  EXPECT_EQ(e.warningsShown(),
            QStringList{"the SHIFT shifts nothing: give Octave, Transpose or Reset"});
  control<QSpinBox>(e, "octaveShift")->setValue(1);
  control<QSpinBox>(e, "transpose")->setValue(-2);
  EXPECT_EQ(e.lineShown(), "5=SHIFT Up Octave 1 Transpose -2");
  EXPECT_TRUE(e.warningsShown().isEmpty());
  control<QComboBox>(e, "kind")->setCurrentIndex(kDegree);
  EXPECT_EQ(e.lineShown(), "5=DEGREE Up Velocity 100");
  EXPECT_FALSE(shown(e, "octaveShift"));
  // Back to a SLIDER: the message's own widgets return.
  control<QComboBox>(e, "kind")->setCurrentIndex(kSlider);
  EXPECT_TRUE(shown(e, "type"));
  EXPECT_FALSE(shown(e, "play"));
  EXPECT_EQ(e.lineShown(), "5=SLIDER Up 176 1 L B 0 T 127");
}

// A legato scale's note sounds while the player chooses another definition for its axis,
// in the main window or in the set-up window: the note ends at once, on the channel it
// sounded on, and not only at the stick's next movement.
TEST_F(PlayDefinitionsTest, AnotherChoiceEndsTheNoteAScaleSoundsAtOnce) {
  writeSettings(
      "[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n"
      "2=SCALE Up Root C4 Scale Major Octaves 1 Velocity 90\n\n"
      "[HorisontalAxis]\nxChannel=3\nxControllerID=1\n"
      "[Axis3]\nControllerID=1\nChannel=5\n");
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  const auto notes = [this] {
    std::vector<std::uint32_t> notes;
    for (const std::uint32_t word : services.sent)
      if ((word & 0xE0) == 0x80) notes.push_back(word);
    services.sent.clear();
    return notes;
  };
  services.post(MM_JOY1MOVE, 0, 0u | 32768u << 16);
  services.post(MM_JOYINPUT, JOYINPUT_AXIS << 8 | 2, 65535);
  settle();
  ASSERT_EQ(notes(), (std::vector<std::uint32_t>{Short(0x92, 60, 90), Short(0x94, 72, 90)}));

  click(Entry(ui(w).xChan, 6));  // another channel meanwhile
  ASSERT_EQ(records.xSlot.Channel, 6);
  choose(ui(w).XControllers, 0);  // Modulation
  EXPECT_EQ(notes(), (std::vector<std::uint32_t>{Short(0x82, 60, 64)}));
  EXPECT_SOON_EQ(ui(w).Test->text().toStdString(), "Off");

  click(ui(w).JoySetup);
  auto* setup = window->findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  setup->inputs()->setCurrentIndex(2);  // the axes' page, after the live view
  choose(setup->findChild<QComboBox*>("axis3Controller"), 0);  // None
  EXPECT_EQ(notes(), (std::vector<std::uint32_t>{Short(0x84, 72, 64)}));
  // Nothing more at the next movements: the notes ended once.
  services.post(MM_JOYINPUT, JOYINPUT_AXIS << 8 | 2, 0);
  settle();
  EXPECT_TRUE(notes().empty());
}

TEST_F(PlayDefinitionsTest, TheStrumAndTheArpeggioAreBuiltFromTheirWidgets) {
  DefinitionsWindow& e = openEditor();
  startNew(e, kStrum, "Strum");
  // A new strum plays the sweep's speed, both ways, its notes ending at the release.
  EXPECT_EQ(e.lineShown().toStdString(), "5=STRUM Strum Velocity Speed");
  for (const char* name : {"speed", "strokes", "ring"}) EXPECT_TRUE(shown(e, name)) << name;
  for (const char* name : {"velocity", "root", "chord", "order", "rate"})
    EXPECT_FALSE(shown(e, name)) << name;
  control<QComboBox>(e, "strokes")->setCurrentIndex(1);
  control<QCheckBox>(e, "ring")->setChecked(true);
  control<QCheckBox>(e, "speed")->setChecked(false);
  ASSERT_TRUE(shown(e, "velocity"));
  control<QSpinBox>(e, "velocity")->setValue(70);
  EXPECT_EQ(e.lineShown().toStdString(), "5=STRUM Strum Velocity 70 Strokes Down Ring");
  save(e);
  EXPECT_SOON_EQ(ui(*window).XControllers->itemText(3).toStdString(), "Strum");

  // A chord for it: the CHORD's own "Sounds" row.
  startNew(e, kChord, "Em");
  control<QSpinBox>(e, "root")->setValue(52);
  control<QComboBox>(e, "chord")->setCurrentText(QStringLiteral("Minor"));
  control<QComboBox>(e, "chordPlay")->setCurrentIndex(1);
  EXPECT_EQ(e.lineShown().toStdString(), "6=CHORD Em Root E3 Chord Minor Velocity 100 Play Strum");
  save(e);

  startNew(e, kArpeggio, "Arp");
  EXPECT_EQ(e.lineShown().toStdString(), "7=ARPEGGIO Arp Root C4 Chord Major");
  for (const char* name : {"root", "chord", "velocity", "order", "rate", "gate", "span", "swing"})
    EXPECT_TRUE(shown(e, name)) << name;
  EXPECT_FALSE(shown(e, "chordPlay"));
  control<QComboBox>(e, "order")->setCurrentIndex(2);
  control<QComboBox>(e, "rate")->setCurrentText(QStringLiteral("1/8T"));
  control<QSpinBox>(e, "gate")->setValue(80);
  control<QSpinBox>(e, "span")->setValue(2);
  control<QSpinBox>(e, "swing")->setValue(60);
  EXPECT_EQ(e.lineShown().toStdString(),
            "7=ARPEGGIO Arp Root C4 Chord Major Order UpDown Rate 8T Gate 80 Octaves 2 Swing 60");
  save(e);

  startNew(e, kArpRate, "Speed");
  EXPECT_EQ(e.lineShown().toStdString(), "8=ARPRATE Speed From 4 To 32");
  control<QComboBox>(e, "rateTo")->setCurrentText(QStringLiteral("1/16T"));
  EXPECT_EQ(e.lineShown().toStdString(), "8=ARPRATE Speed From 4 To 16T");
  control<QComboBox>(e, "kind")->setCurrentIndex(kArpGate);
  EXPECT_EQ(e.lineShown().toStdString(), "8=ARPGATE Speed From 10 To 100");
  control<QComboBox>(e, "kind")->setCurrentIndex(kTap);
  EXPECT_EQ(e.lineShown().toStdString(), "8=TAP Speed");
  save(e);

  // What was saved comes back into the widgets.
  e.selectKey(5);
  EXPECT_EQ(control<QComboBox>(e, "kind")->currentIndex(), kStrum);
  EXPECT_FALSE(control<QCheckBox>(e, "speed")->isChecked());
  EXPECT_TRUE(control<QCheckBox>(e, "ring")->isChecked());
  e.selectKey(7);
  EXPECT_EQ(control<QComboBox>(e, "kind")->currentIndex(), kArpeggio);
  EXPECT_EQ(control<QComboBox>(e, "rate")->currentText(), "1/8T");
  EXPECT_EQ(control<QSpinBox>(e, "swing")->value(), 60);
  EXPECT_EQ(e.lineShown().toStdString(),
            "7=ARPEGGIO Arp Root C4 Chord Major Order UpDown Rate 8T Gate 80 Octaves 2 Swing 60");
  // The buttons' lists take the chord, the arpeggio and the tap after the other kinds.
  EXPECT_SOON_EQ(ui(*window).b1Controllers->count(), 5);
  EXPECT_EQ(ui(*window).b1Controllers->itemText(4).toStdString(), "Speed");
}

}  // namespace
}  // namespace korvane::test
