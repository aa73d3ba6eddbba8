// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synth's instruments, picked from the output list's context menu: what the
// picker writes into the settings file, and the program change the synth gets at once
// while it is the open output.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "WindowFixture.h"
#include "ui/MidiMonitor.h"
#include "ui/OutputChooser.h"

namespace korvane::test {
namespace {

constexpr std::uint32_t ProgramChange(std::uint32_t channel, std::uint32_t program) {
  return 0xC0 | (channel - 1) | program << 8;
}

class SynthInstruments : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    services.devices = {"Synth A", "Korvane synth (built-in)"};
    services.kinds = {MidiOutKind::Alsa, MidiOutKind::Synth};
  }
  // Chooses in a long list as a user does: opens it, scrolls to the entry and clicks it.
  static void pick(QComboBox* list, int index) {
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    view->scrollTo(view->model()->index(index, 0));
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_SOON(!view->isVisible());
  }
  // Right-clicks the output list and takes the menu's entry, as a user does.
  InstrumentPicker* openPicker(TJoyCntrl& w) {
    DropDownList* list = ui(w).OutPuts;
    QTimer::singleShot(0, [] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_TRUE(menu) << "no context menu";
      ASSERT_EQ(menu->actions().size(), 1);
      EXPECT_EQ(menu->actions()[0]->text(), "Instruments of the built-in synth...");
      menu->actions()[0]->trigger();
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, list->rect().center(),
                            list->mapToGlobal(list->rect().center()));
    QApplication::sendEvent(list, &event);
    auto* picker = w.findChild<InstrumentPicker*>();
    EXPECT_TRUE(picker && picker->isVisible());
    return picker;
  }
};

TEST_F(SynthInstruments, APickIsKeptInTheFileAndPlaysAtOnceOnTheSynth) {
  writeSettings("; mine\n[Synth]\nSoundFont=fonts/mine.sf2 ; my font\n");
  TJoyCntrl& w = open();
  choose(ui(w).OutPuts, 2);  // the built-in synth
  ASSERT_NE(ui(w).MidiOut, 0u);
  EXPECT_NE(ui(w).OutPuts->toolTip().indexOf("Right-click"), -1) << "the list says where";
  InstrumentPicker* picker = openPicker(w);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->channelList(1)->currentText(), "1 Acoustic Grand Piano");
  EXPECT_EQ(picker->channelList(10)->currentText(), "Standard kit");
  EXPECT_EQ(picker->channelList(16)->count(), 128);

  struct Case {
    int channel;
    int entry;
    const char* shown;
    std::uint32_t program;
  };
  const Case cases[] = {
      {1, 40, "41 Violin", 40},
      {10, 6, "Brush kit", 40},  // channel 10 lists the drum kits
      {16, 127, "128 Gunshot", 127},
      {1, 0, "1 Acoustic Grand Piano", 0},  // the first program is kept too: it was picked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    services.sent.clear();
    pick(picker->channelList(c.channel), c.entry);
    EXPECT_EQ(picker->channelList(c.channel)->currentText(), c.shown);
    EXPECT_EQ(services.sent, std::vector<std::uint32_t>{ProgramChange(c.channel, c.program)});
  }
  // The MIDI monitor lists the picks' program changes as the picker's.
  w.findChild<QAction*>("MidiMonitorAction")->trigger();
  const auto* monitor = w.findChild<MidiMonitor*>();
  ASSERT_TRUE(monitor);
  const QStringList lines = monitor->shownLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last().section(" | ", 1).toStdString(),
            "1 | Program 0 | Instruments of the synth | ");
  EXPECT_EQ(readSettings(),
            "; mine\n[Synth]\nSoundFont=fonts/mine.sf2 ; my font\nProgram1=0\nProgram10=40\n"
            "Program16=127\n");

  // Another output plays: the pick is kept for the synth's next open, nothing is sent.
  choose(ui(w).OutPuts, 1);
  services.sent.clear();
  pick(picker->channelList(2), 42);
  EXPECT_TRUE(services.sent.empty());
  EXPECT_NE(readSettings().find("Program2=42\n"), std::string::npos) << readSettings();

  // A hand edit shows the next time the picker opens; a value no program has shows the first.
  picker->close();
  writeSettings("[Synth]\nProgram3=19\nProgram4=400\n");
  picker = openPicker(w);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->channelList(3)->currentText(), "20 Church Organ");
  EXPECT_EQ(picker->channelList(4)->currentText(), "1 Acoustic Grand Piano");
  EXPECT_EQ(picker->channelList(2)->currentText(), "1 Acoustic Grand Piano");
}

}  // namespace
}  // namespace korvane::test
