// SPDX-License-Identifier: GPL-3.0-or-later
// The output list as the studio changes: devices that come and go, the open output lost and
// back, systems that are missing, the output remembered across runs, and a Start that
// cannot start saying why.
#include <QStandardItemModel>
#include <QToolTip>

#include "WindowFixture.h"
#include "support/Soon.h"

namespace korvane::test {
namespace {

// Texts come back in row order, so comparing the result with a literal vector checks order and
// number of entries as well as their wording.
std::vector<QString> Entries(const QComboBox* list) {
  std::vector<QString> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i));
  return entries;
}

// QComboBox has no query for a single entry's enabled state, so this asks the item in its model.
// The index must be an existing row, since the item is dereferenced; a list on another kind of
// model gives false.
bool Enabled(const QComboBox* list, int index) {
  const auto* model = qobject_cast<const QStandardItemModel*>(list->model());
  return model && model->item(index)->isEnabled();
}

using OutputList = WindowTest;

TEST_F(OutputList, ADeviceThatAppearsIsListedAndTheChoiceStays) {
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 2);
  // Kept to compare after the list changes: an equal handle, with no open or close counted, shows
  // that the refresh left the output alone.
  const MidiOutHandle out = ui(w).MidiOut;
  ASSERT_NE(out, 0u);
  services.calls.clear();
  services.devices.push_back("Synth D");
  // The version goes up after the devices are in place, so a window that reacts to it finds the
  // complete list. The reaction comes later, hence the waiting check.
  ++services.listVersion;
  EXPECT_SOON_EQ(ui(w).OutPuts->count(), 5);
  EXPECT_EQ(Entries(ui(w).OutPuts),
            (std::vector<QString>{"None", "Synth A", "Synth B", "Synth C", "Synth D"}));
  EXPECT_EQ(ui(w).OutPuts->currentText(), "Synth B");
  EXPECT_EQ(ui(w).MidiOut, out);  // nothing closed or opened
  EXPECT_EQ(services.count("midiOutOpen"), 0);
  EXPECT_EQ(services.count("midiOutClose"), 0);

  // A device that goes leaves the list; the choice keeps its device, not its place.
  services.absent = {0};
  // Hiding device 0 leaves None, B, C and D: "Synth B" moves from row 2 to row 1 while its device
  // number stays 1.
  ++services.listVersion;
  EXPECT_SOON_EQ(ui(w).OutPuts->count(), 4);
  EXPECT_EQ(ui(w).OutPuts->currentText(), "Synth B");
  EXPECT_EQ(ui(w).OutPuts->currentIndex(), 1);
  // Row 3 held "Synth C" (device 2) before the removal. Taking the number from the row would open
  // 2; the call expected below is for 3.
  choose(ui(w).OutPuts, 3);  // "Synth D": its own device, not the one at its old place
  EXPECT_EQ(services.count("midiOutOpen(3)"), 1);
}

TEST_F(OutputList, ALostOutputIsMarkedWithoutABoxAndTheCaptureGoesOn) {
  BoxAnswerer answerer;
  writeSettings("[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n");
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  ASSERT_TRUE(ui(w).Capturing);
  // From here the recorded calls belong to the loss and the return alone, not to the opening and
  // the Start above.
  services.calls.clear();

  services.outputState = MidiOutState::Lost;
  // The list version is not raised in this test, so the output's state alone has to change the
  // label, both here and on the way back.
  EXPECT_SOON_EQ(ui(w).OutPuts->currentText(), "Synth A - not connected");
  EXPECT_FALSE(ui(w).OutPuts->itemIcon(ui(w).OutPuts->currentIndex()).isNull());  // the red lamp
  EXPECT_EQ(ui(w).OutPuts->count(), 4);
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_TRUE(ui(w).Start->isChecked());
  // No count can be negative, so a sum of 0 means that none of the three calls was made.
  EXPECT_EQ(services.count("midiOutReset") + services.count("midiOutClose") +
                services.count("midiOutOpen"),
            0);
  EXPECT_EQ(services.count("joyReleaseCapture"), 0);

  services.outputState = MidiOutState::Connected;
  EXPECT_SOON_EQ(ui(w).OutPuts->currentText(), "Synth A");
  EXPECT_TRUE(ui(w).OutPuts->itemIcon(ui(w).OutPuts->currentIndex()).isNull());
  EXPECT_TRUE(answerer.boxes.empty());
}

TEST_F(OutputList, MissingSystemsAreSaidInEntriesThatCannotBeChosen) {
  services.devices.clear();
  services.systems = 0;
  TJoyCntrl& w = open();
  EXPECT_EQ(Entries(ui(w).OutPuts),
            (std::vector<QString>{"None", "No JACK server running", "No ALSA sequencer"}));
  EXPECT_FALSE(Enabled(ui(w).OutPuts, 1));
  EXPECT_FALSE(Enabled(ui(w).OutPuts, 2));
  // The disabled entry carries its advice in the tooltip, as it cannot be chosen.
  EXPECT_NE(ui(w).OutPuts->itemData(1, Qt::ToolTipRole).toString().indexOf("pw-jack"), -1);

  // A JACK server starts: its ports come, the note goes.
  services.devices = {"TestSynth:midi_in (JACK)"};
  // Kinds match devices by position, so both vectors are replaced together before the version goes
  // up.
  services.kinds = {MidiOutKind::Jack};
  services.systems = MIDI_SYSTEM_JACK;
  ++services.listVersion;
  // Only the JACK bit is set, yet the ALSA note is expected to go too: one running system with a
  // port leaves no notes in the list.
  EXPECT_SOON_EQ(Entries(ui(w).OutPuts),
                 (std::vector<QString>{"None", "TestSynth:midi_in (JACK)"}));
  EXPECT_TRUE(Enabled(ui(w).OutPuts, 1));
}

TEST_F(OutputList, EntriesAreOrderedBySystemAndLongNamesShownWhole) {
  const std::string longName = "a2j:USB Keystation 61 [20] (capture): USB Keystation 61 MIDI 1";
  // Given as JACK, ALSA, virtual and expected as ALSA, JACK, virtual, so an unsorted list would
  // fail.
  services.devices = {longName + " (JACK)", "Midi Through:Midi Through Port-0 (ALSA)",
                      "Korvane:midi_out (virtual port)"};
  services.kinds = {MidiOutKind::Jack, MidiOutKind::Alsa, MidiOutKind::Virtual};
  TJoyCntrl& w = open();
  EXPECT_EQ(Entries(ui(w).OutPuts),
            (std::vector<QString>{"None", "Midi Through:Midi Through Port-0 (ALSA)",
                                  QString::fromStdString(longName + " (JACK)"),
                                  "Korvane:midi_out (virtual port)"}));
  choose(ui(w).OutPuts, 2);
  // Sorting puts device 0 on row 2; the open must use the device number, not the row.
  EXPECT_EQ(services.count("midiOutOpen(0)"), 1);
  EXPECT_NE(ui(w).OutPuts->toolTip().indexOf(QString::fromStdString(longName)), -1);
  EXPECT_EQ(ui(w).OutPuts->itemData(2, Qt::ToolTipRole).toString(),
            QString::fromStdString(longName + " (JACK)"));
}

TEST_F(OutputList, TheHintSaysWhereTheBuiltInSynthPlays) {
  services.devices = {"Built-in synth (General MIDI)", "Synth B"};
  services.kinds = {MidiOutKind::Synth, MidiOutKind::Alsa};
  services.audioOutput = "JACK (ports Korvane synth:left and right)";
  TJoyCntrl& w = open();
  const QString playsThrough = "Plays through JACK (ports Korvane synth:left and right)";
  choose(ui(w).OutPuts, 1);
  ASSERT_NE(ui(w).MidiOut, 0u);
  EXPECT_NE(ui(w).OutPuts->toolTip().indexOf(playsThrough), -1)
      << ui(w).OutPuts->toolTip().toStdString();
  choose(ui(w).OutPuts, 0);  // "None": the hint forgets the closed synth
  EXPECT_EQ(ui(w).OutPuts->toolTip().indexOf(playsThrough), -1);
  EXPECT_EQ(ui(w).OutPuts->toolTip().indexOf("Built-in synth"), -1);
}

TEST_F(OutputList, TheChosenOutputIsSavedAndReopenedAtTheNextStart) {
  const std::string handWritten = "; mine\n[Settings]\nPeriod=20\n";
  writeSettings(handWritten);
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 3);
  w.close();
  const std::string saved = readSettings();
  // The leading line break in the searched text makes the section header start a line of its own.
  EXPECT_NE(saved.find("\n[Output]\nKind=ALSA\nName=Synth C\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.rfind(handWritten, 0), 0u);  // the user's lines first, untouched
  // Destroying the first window lets the next open() stand for a new run that knows only what the
  // file holds.
  window.reset();

  services.calls.clear();
  TJoyCntrl& again = open();
  // The file holds a kind and a name but no number; "Synth C" has to be looked up again to arrive
  // at device 2.
  EXPECT_EQ(services.count("midiOutOpen(2)"), 1);
  EXPECT_NE(ui(again).MidiOut, 0u);
  EXPECT_EQ(ui(again).OutPuts->currentText(), "Synth C");
  EXPECT_FALSE(ui(again).Capturing);  // the capture never starts by itself
  EXPECT_EQ(services.count("joySetCapture"), 0);
  again.close();
  EXPECT_EQ(readSettings(), saved);  // reopened and closed unchanged: byte for byte
}

TEST_F(OutputList, ARememberedOutputNotThereYetIsListedAndWaitedFor) {
  writeSettings("[Output]\nKind=ALSA\nName=Synth B\n");
  services.absent = {1};
  services.outputState = MidiOutState::Lost;  // the services keep it until its port appears
  TJoyCntrl& w = open();
  // Device 1 is absent from the list but is still opened by its remembered name, which gives the
  // waiting entry something to stand for.
  EXPECT_EQ(services.count("midiOutOpen(1)"), 1);
  EXPECT_EQ(ui(w).OutPuts->currentText(), "Synth B - not connected");
  services.absent.clear();
  services.outputState = MidiOutState::Connected;
  ++services.listVersion;
  EXPECT_SOON_EQ(ui(w).OutPuts->currentText(), "Synth B");
  // Still the single open from the start: the appearing port revives that output instead of
  // causing a second open.
  EXPECT_EQ(services.count("midiOutOpen"), 1);
}

TEST_F(OutputList, AFileWithoutTheSectionOpensNothingAndStaysAsItWas) {
  // The section is present but both values are empty, which counts as no remembered output.
  const std::string handWritten = "[Output]\nKind=\nName=\n[Settings]\nResolution=600\n";
  writeSettings(handWritten);
  TJoyCntrl& w = open();
  EXPECT_EQ(ui(w).OutPuts->currentIndex(), 0);
  EXPECT_EQ(services.count("midiOutOpen"), 0);
  writeSettings("[Output]\nKind=ALSA\nName=Gone Synth\n");
  window.reset();
  TJoyCntrl& other = open();  // a remembered name the services cannot find
  EXPECT_EQ(ui(other).OutPuts->currentIndex(), 0);
  EXPECT_EQ(services.count("midiOutOpen"), 0);
}

TEST_F(OutputList, StartWithoutAJoystickSaysWhyWithoutABox) {
  BoxAnswerer answerer;
  // Set before the first Start, but that one already ends at the missing output, so its hint
  // speaks of the output and not of the joystick.
  services.captureResult = JOYERR_UNPLUGGED;
  TJoyCntrl& w = open();
  click(ui(w).Start);  // no output yet
  EXPECT_SOON(QToolTip::isVisible());
  EXPECT_NE(QToolTip::text().indexOf("output"), -1) << QToolTip::text().toStdString();
  choose(ui(w).OutPuts, 1);
  click(ui(w).Start);
  EXPECT_FALSE(ui(w).Start->isChecked());
  EXPECT_FALSE(ui(w).Capturing);
  // Waits for the text, not for visibility, because the hint from the first Start may still be
  // showing.
  EXPECT_SOON(QToolTip::text().contains("No joystick"));
  EXPECT_TRUE(answerer.boxes.empty());
}

}  // namespace
}  // namespace korvane::test
