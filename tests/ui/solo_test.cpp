// SPDX-License-Identifier: GPL-3.0-or-later
// Solo in the set-up window as a player uses it for a MIDI learn: a row's Solo button lets
// that input alone play, the strip says which, another row's takes it over, a second click
// or Stop ends it, and nothing of it is saved.
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>

#include "WindowFixture.h"
#include "ui/SetsBox.h"
#include "ui/SetupWindow.h"
#include "ui/StatusStrip.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 100\n"
    "3=BUTTON Sustain 176 64 L B 0 T 127\n"
    "[HorizontalAxis]\nxControllerID=0\n"
    "[Button1]\nb1ControllerID=0\n"
    "[Button2]\nb2ControllerID=1\n";

constexpr std::uint32_t kNoteOn = 0x643C90, kNoteOff = 0x003C90;
constexpr std::uint32_t kSustainOn = 0x7F40B0, kSustainOff = 0x0040B0;

class SoloButtons : public WindowTest {
 protected:
  TJoyCntrl& openPlaying(const std::string& text = kSettings) {
    services.joysticks = {{"Pad A", 2, 2, {}, false, 0, "03000000a1"}};
    writeSettings(text);
    TJoyCntrl& w = open();
    choose(ui(w).OutPuts, 1);
    click(ui(w).Start);
    EXPECT_TRUE(ui(w).Capturing);
    click(ui(w).JoySetup);
    setup_ = w.findChild<SetupWindow*>();
    EXPECT_TRUE(setup_ && setup_->inputs());
    return w;
  }
  // The row's Solo button, its page shown by a click on its tab as a user would.
  QToolButton* solo(const char* name) {
    InputSetup* pages = setup_->inputs();
    auto* button = pages->findChild<QToolButton*>(QString::fromLatin1(name) + "Solo");
    EXPECT_TRUE(button) << name;
    if (!button) return nullptr;
    for (int i = 0; i < pages->count(); ++i) {
      if (!pages->widget(i)->isAncestorOf(button) || pages->currentIndex() == i) continue;
      QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
    }
    if (auto* area = qobject_cast<QScrollArea*>(pages->currentWidget()))
      area->ensureWidgetVisible(button);
    EXPECT_SOON(button->isVisible());
    return button;
  }
  // What a capture's message sends, once the window has handled it.
  std::vector<std::uint32_t> sent(unsigned message, std::uint32_t wParam, std::uint32_t lParam) {
    services.sent.clear();
    EXPECT_TRUE(services.post(message, wParam, lParam));
    settle();
    return services.sent;
  }
  std::vector<std::uint32_t> press(unsigned button) {
    return sent(MM_JOY1BUTTONDOWN,
                button == 0 ? JOY_BUTTON1CHG | JOY_BUTTON1 : JOY_BUTTON2CHG | JOY_BUTTON2, 0);
  }
  std::vector<std::uint32_t> release(unsigned button) {
    return sent(MM_JOY1BUTTONUP, button == 0 ? JOY_BUTTON1CHG : JOY_BUTTON2CHG, 0);
  }
  static QString padText(TJoyCntrl& w) { return ui(w).Strip->padText(); }

  SetupWindow* setup_ = nullptr;
};

using Words = std::vector<std::uint32_t>;

TEST_F(SoloButtons, ARowsSoloButtonLetsThatInputAlonePlayUntilClickedAgain) {
  TJoyCntrl& w = openPlaying();
  ASSERT_TRUE(setup_);
  EXPECT_EQ(press(0), Words{kNoteOn});

  QToolButton* button2 = solo("button2");
  ASSERT_TRUE(button2);
  services.sent.clear();
  click(button2);
  EXPECT_TRUE(button2->isChecked());
  EXPECT_EQ(services.sent, Words{kNoteOff}) << "the held note ends at Solo";
  EXPECT_EQ(padText(w), "Solo: Button 2");
  EXPECT_EQ(release(0), Words{}) << "its release is no news";

  EXPECT_EQ(sent(MM_JOY1MOVE, 0, 0xFFFF), Words{}) << "the stick drifts: nothing";
  EXPECT_EQ(press(0), Words{});
  EXPECT_EQ(release(0), Words{});
  EXPECT_EQ(press(1), Words{kSustainOn});
  EXPECT_EQ(release(1), Words{kSustainOff});

  // Another row's Solo takes it over; the first row's button comes up.
  QToolButton* x = solo("x");
  ASSERT_TRUE(x);
  click(x);
  EXPECT_TRUE(x->isChecked());
  EXPECT_FALSE(button2->isChecked());
  EXPECT_EQ(padText(w), "Solo: Axis 1");
  EXPECT_EQ(press(1), Words{});
  EXPECT_EQ(release(1), Words{});
  EXPECT_EQ(sent(MM_JOY1MOVE, 0, 0x8000 << 16 | 0xFFFF).size(), 1u) << "modulation";

  click(x);
  EXPECT_FALSE(x->isChecked());
  EXPECT_EQ(padText(w), "Playing: Pad A");
  EXPECT_EQ(press(0), Words{kNoteOn});
  EXPECT_EQ(release(0), Words{kNoteOff});
}

TEST_F(SoloButtons, StopEndsSoloAndItIsNeverSaved) {
  TJoyCntrl& w = openPlaying();
  ASSERT_TRUE(setup_);
  QToolButton* button1 = solo("button1");
  ASSERT_TRUE(button1);
  click(button1);
  EXPECT_EQ(padText(w), "Solo: Button 1");
  click(ui(w).Start);  // Stop
  EXPECT_FALSE(ui(w).Capturing);
  EXPECT_FALSE(button1->isChecked());
  click(ui(w).Start);
  EXPECT_EQ(padText(w), "Playing: Pad A");
  EXPECT_EQ(press(1), Words{kSustainOn}) << "every input plays again";
  EXPECT_EQ(release(1), Words{kSustainOff});

  click(button1);
  EXPECT_TRUE(button1->isChecked());
  w.close();
  EXPECT_EQ(readSettings().find("Solo"), std::string::npos) << readSettings();
}

// Solo belongs to the playing on one output and one set-up: another of either ends it.
TEST_F(SoloButtons, AnotherOutputOrAnotherSetEndsSolo) {
  TJoyCntrl& w = openPlaying(std::string(kSettings) +
                             "[Set.Lead]\nSettings/Period=50\n[Set.Bass]\nSettings/Period=40\n");
  ASSERT_TRUE(setup_ && setup_->sets());
  QToolButton* button2 = solo("button2");
  ASSERT_TRUE(button2);
  click(button2);
  ASSERT_TRUE(button2->isChecked());
  choose(ui(w).OutPuts, 2);
  EXPECT_FALSE(button2->isChecked());
  EXPECT_TRUE(ui(w).Capturing);
  EXPECT_EQ(padText(w), "Playing: Pad A");
  EXPECT_EQ(press(0), Words{kNoteOn}) << "on the new output every input plays";
  EXPECT_EQ(release(0), Words{kNoteOff});

  click(solo("button2"));
  ASSERT_TRUE(button2->isChecked());
  auto* sets = setup_->sets()->findChild<QComboBox*>("sets");
  ASSERT_TRUE(sets);
  choose(sets, sets->findText("Bass"));
  EXPECT_EQ(ui(w).Strip->setText(), "Set: Bass");
  // The set's pages are made anew: their Solo buttons show it ended.
  button2 = solo("button2");
  ASSERT_TRUE(button2);
  EXPECT_FALSE(button2->isChecked());
  EXPECT_EQ(padText(w), "Playing: Pad A");
  EXPECT_EQ(press(0), Words{kNoteOn});
  EXPECT_EQ(release(0), Words{kNoteOff});
}

}  // namespace
}  // namespace korvane::test
