// SPDX-License-Identifier: GPL-3.0-or-later
// Pads by their named controls through the whole program: SDL's virtual game controllers
// (an Xbox 360 pad and a DualShock 4, both mapped by SDL), the real capture, the window
// and a JACK synth that records what arrives.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "PlayingFixture.h"
#include "ui/PadDrawing.h"
#include "ui/SetupWindow.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n";

// Each pad with the raw axis SDL's mapping reads its left trigger from and the raw button
// of its west face button.
struct PadCase {
  StickShape shape;
  int leftTrigger;
  const char* leftTriggerName;
  const char* westName;
};
const PadCase kXbox{kXbox360Pad, 2, "Left trigger", "X"};
const PadCase kDualShock{kDualShock4Pad, 4, "L2", "Square"};

class Pads : public PlayingTest {
 protected:
  Pads() : PlayingTest(kSettings) {}

  // The set-up window of `window`, opened by its button.
  static SetupWindow* openSetup(TJoyCntrl& window) {
    QTest::mouseClick(ui(window).JoySetup, Qt::LeftButton);
    auto* setup = window.findChild<SetupWindow*>();
    EXPECT_TRUE(setup && setup->inputs());
    return setup;
  }
  // Every text the set-up's pages show, in order.
  static QStringList shownNames(SetupWindow& setup) {
    QStringList names;
    for (const QLabel* label : setup.inputs()->findChildren<QLabel*>()) names << label->text();
    return names;
  }
  static QStringList tabs(SetupWindow& setup) {
    QStringList names;
    for (int i = 0; i < setup.inputs()->count(); ++i) names << setup.inputs()->tabText(i);
    return names;
  }
};

TEST_F(Pads, TheLeftTriggerSendsBottomAtRestAndTopFullyPressedAndSouthPlaysItsNote) {
  for (const PadCase& c : {kXbox, kDualShock}) {
    SCOPED_TRACE(c.shape.name);
    WriteFile(settings, std::string(kSettings) + "[Pad.LeftTrigger]\nControllerID=0\nChannel=2\n");
    records = Records{};
    VirtualStick pad(c.shape);
    ASSERT_TRUE(pad.attach());
    pad.setAxis(c.leftTrigger, 0);  // at rest
    const auto window = startPlaying();
    ASSERT_TRUE(window);

    pad.setAxis(c.leftTrigger, 65535);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB1, 0x01, 0x7F})});
    pad.setAxis(c.leftTrigger, 0);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB1, 0x01, 0x00})});
    pad.setButton(0, true);  // the south face button: A, Cross
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
    pad.setButton(0, false);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x00})});
    window->close();
  }
}

TEST_F(Pads, ASetUpMadeOnAnXboxPadPlaysTheSameControlsOnAPlayStationPad) {
  auto xbox = std::make_unique<VirtualStick>(kXbox360Pad);
  ASSERT_TRUE(xbox->attach());
  xbox->setAxis(kXbox.leftTrigger, 0);
  {
    const auto window = startPlaying();
    ASSERT_TRUE(window);
    SetupWindow* setup = openSetup(*window);
    ASSERT_TRUE(setup);
    const QStringList names = shownNames(*setup);
    for (const char* name : {"Right stick X", "Right stick Y", "Left trigger", "Right trigger", "X",
                             "Y", "Back", "Guide", "Start", "LB", "RB", "D-pad up", "Sticks",
                             "Triggers", "Face buttons", "D-pad", "Others"})
      EXPECT_TRUE(names.contains(QStringLiteral("<b>%1</b>").arg(name)) || names.contains(name))
          << name;
    EXPECT_FALSE(names.contains("Paddle 1") || names.contains("Touchpad") ||
                 names.contains("Share"))
        << names.join('|').toStdString();  // only the controls this pad has
    EXPECT_EQ(tabs(*setup), (QStringList{"Pad", "Left stick", "Sticks and triggers", "Buttons",
                                         "Shift layer", "Sets", "MIDI input"}));

    // The user sets the left trigger to modulation on channel 3, and the west button to the note.
    auto* trigger = setup->findChild<QComboBox*>(QStringLiteral("axis5Controller"));
    auto* channel = setup->findChild<QSpinBox*>(QStringLiteral("axis5Channel"));
    auto* west = setup->findChild<QComboBox*>(QStringLiteral("button3Controller"));
    ASSERT_TRUE(trigger && channel && west);
    trigger->setCurrentIndex(1);
    emit trigger->activated(1);
    channel->setValue(3);
    west->setCurrentIndex(1);
    emit west->activated(1);
    xbox->setAxis(kXbox.leftTrigger, 65535);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB2, 0x01, 0x7F})});
    window->close();
  }
  const std::string saved = ReadFile(settings);
  EXPECT_NE(saved.find("[Pad.LeftTrigger]\nControllerID=0\nChannel=3\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("[Pad.West]\nControllerID=0\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("[Axis5]"), std::string::npos) << saved;

  xbox.reset();
  records = Records{};
  VirtualStick ds4(kDualShock4Pad);
  ASSERT_TRUE(ds4.attach());
  ds4.setAxis(kDualShock.leftTrigger, 0);
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  SetupWindow* setup = openSetup(*window);
  ASSERT_TRUE(setup);
  const QStringList names = shownNames(*setup);
  EXPECT_TRUE(names.contains("L2") && names.contains("Square") && names.contains("Triangle"))
      << names.join('|').toStdString();
  EXPECT_FALSE(names.contains("Left trigger") || names.contains("X"));
  ds4.setAxis(kDualShock.leftTrigger, 65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB2, 0x01, 0x7F})});
  ds4.setButton(2, true);  // Square: the west button
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
  ds4.setButton(2, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x00})});
}

// Playing options set while a pad plays: they play at once, and the close keeps them in the
// pad's named sections, the main window's South button's too, not in the numbered ones.
TEST_F(Pads, PlayingOptionsSetOnAPadPlayAndStayInItsNamedSections) {
  VirtualStick xbox(kXbox360Pad);
  ASSERT_TRUE(xbox.attach());
  xbox.setAxis(kXbox.leftTrigger, 0);
  {
    const auto window = startPlaying();
    ASSERT_TRUE(window);
    SetupWindow* setup = openSetup(*window);
    ASSERT_TRUE(setup);
    auto* toggle = setup->findChild<QCheckBox*>(QStringLiteral("button1Toggle"));
    auto* curve = setup->findChild<QComboBox*>(QStringLiteral("axis5Curve"));
    ASSERT_TRUE(toggle && curve);
    toggle->setChecked(true);
    curve->setCurrentIndex(1);
    emit curve->activated(1);  // Exponential
    xbox.setButton(0, true);   // the south button latches its note
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
    xbox.setButton(0, false);
    RunFor(100);
    EXPECT_TRUE(arrived().empty());  // latched
    xbox.setButton(0, true);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x00})});
    xbox.setButton(0, false);
    window->close();
  }
  const std::string saved = ReadFile(settings);
  EXPECT_NE(saved.find("[Pad.South]\nToggle=1\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[Pad.LeftTrigger]\nCurve=Exponential\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("[Button1]\nb1ControllerID=0\nb1Channel=1\n["), std::string::npos) << saved;
  EXPECT_EQ(saved.find("[Axis5]"), std::string::npos) << saved;
}

TEST_F(Pads, LearnNamesThePadsControls) {
  for (const PadCase& c : {kXbox, kDualShock}) {
    SCOPED_TRACE(c.shape.name);
    VirtualStick pad(c.shape);
    ASSERT_TRUE(pad.attach());
    pad.setAxis(c.leftTrigger, 0);
    records = Records{};
    TJoyCntrl window(*services, records, settings);
    window.show();
    SetupWindow* setup = openSetup(window);
    ASSERT_TRUE(setup);
    auto* learn = setup->findChild<QToolButton*>(QStringLiteral("learn"));
    auto* said = setup->findChild<QLabel*>(QStringLiteral("learnStatus"));
    ASSERT_TRUE(learn && said);
    learn->click();
    pad.setAxis(c.leftTrigger, 65535);
    EXPECT_TRUE(QTest::qWaitFor([&] { return said->text() == c.leftTriggerName; }))
        << said->text().toStdString();
    learn->click();
    pad.setButton(2, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return said->text() == c.westName; }))
        << said->text().toStdString();
    window.close();
  }
}

// Feedback, opt-in per input: a short rumble on a press, the light in the channel's colour.
TEST_F(Pads, APressRumblesAndLightsThePadWhereItsInputAsks) {
  WriteFile(settings, std::string(kSettings) +
                          "[Pad.West]\nControllerID=0\nChannel=2\nRumble=1\nLight=1\n"
                          "[Pad.North]\nControllerID=0\n");
  VirtualStick pad(kDualShock4Pad, true);
  ASSERT_TRUE(pad.attach());
  pad.setAxis(kDualShock.leftTrigger, 0);
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  SetupWindow* setup = openSetup(*window);
  ASSERT_TRUE(setup);
  auto* rumble = setup->findChild<QCheckBox*>(QStringLiteral("button3Rumble"));
  ASSERT_TRUE(rumble);
  EXPECT_TRUE(rumble->isEnabled() && rumble->isChecked());

  pad.setButton(3, true);  // Triangle: no feedback asked
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
  pad.setButton(2, true);  // Square: a rumble and the light of channel 2
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x91, 0x3C, 0x7F})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return pad.feedback().size() >= 2; }));
  RunFor(50);
  std::vector<std::string> told = pad.feedback();
  // The rumble's own end, once its time is up, may come within the wait on a busy machine.
  if (told.size() == 3 && told.back() == "rumble 0 0") told.pop_back();
  EXPECT_EQ(told, (std::vector<std::string>{"rumble 49152 49152", "light 255 128 0"}));
}

TEST_F(Pads, FeedbackIsGreyedOutWhereThePadHasNone) {
  VirtualStick pad(kXbox360Pad);
  ASSERT_TRUE(pad.attach());
  TJoyCntrl window(*services, records, settings);
  window.show();
  SetupWindow* setup = openSetup(window);
  ASSERT_TRUE(setup);
  auto* rumble = setup->findChild<QCheckBox*>(QStringLiteral("button3Rumble"));
  auto* light = setup->findChild<QCheckBox*>(QStringLiteral("button3Light"));
  ASSERT_TRUE(rumble && light);
  EXPECT_FALSE(rumble->isEnabled() || light->isEnabled());
}

// How much of the drawing is painted in its lit colour.
int LitPixels(QWidget& drawing) {
  const QImage image = drawing.grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == QColor(255, 140, 0);
  return count;
}

// The top frame of the set-up window: each lamp named as the pad names its button (by
// number on a numbered joystick), only the buttons it has, and on a pad a drawing that
// lights what is moved or pressed.
TEST_F(Pads, TheLampsAreNamedAndTheDrawingLightsWhatMoves) {
  // By groups: the face buttons, the d-pad, the others.
  const QStringList xboxLamps = {"A",          "B",          "X",           "Y",    "D-pad up",
                                 "D-pad down", "D-pad left", "D-pad right", "Back", "Guide",
                                 "Start",      "Left stick", "Right stick", "LB",   "RB"};
  const QStringList ds4Lamps = {"Cross",      "Circle",     "Square",      "Triangle", "D-pad up",
                                "D-pad down", "D-pad left", "D-pad right", "Share",    "PS",
                                "Options",    "L3",         "R3",          "L1",       "R1"};
  const struct {
    PadCase pad;
    QStringList lamps;
    std::function<void(VirtualStick&, bool)> dpadUp;  // as the make's SDL mapping reads it
  } cases[] = {
      {kXbox, xboxLamps, [](VirtualStick& s, bool down) { s.setHat(0, down ? SDL_HAT_UP : 0); }},
      {kDualShock, ds4Lamps, [](VirtualStick& s, bool down) { s.setButton(11, down); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pad.shape.name);
    VirtualStick pad(c.pad.shape);
    ASSERT_TRUE(pad.attach());
    for (int axis = 0; axis < 6; ++axis) pad.setAxis(axis, 32768);  // the sticks at rest
    pad.setAxis(c.pad.leftTrigger, 0);
    pad.setAxis(5, 0);  // the right trigger on both
    records = Records{};
    TJoyCntrl window(*services, records, settings);
    window.show();
    SetupWindow* setup = openSetup(window);
    ASSERT_TRUE(setup);
    QStringList lamps;
    for (const QLabel* name : setup->findChildren<QLabel*>(QStringLiteral("lampName")))
      lamps << name->text();
    EXPECT_EQ(lamps, c.lamps);

    auto* drawing = setup->findChild<PadDrawing*>();
    ASSERT_TRUE(drawing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawing->lit().isEmpty(); }))
        << drawing->lit().join('|').toStdString();  // at rest, the triggers too
    EXPECT_EQ(LitPixels(*drawing), 0);
    pad.setX(65535);
    pad.setAxis(c.pad.leftTrigger, 65535);
    pad.setButton(2, true);  // the west button
    c.dpadUp(pad, true);
    const QStringList moved = {"Left stick", c.pad.leftTriggerName, c.pad.westName, "D-pad up"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawing->lit() == moved; }))
        << drawing->lit().join('|').toStdString();
    EXPECT_GT(LitPixels(*drawing), 400);  // what it says it lights is painted lit
    pad.setX(32768);
    pad.setAxis(c.pad.leftTrigger, 0);
    pad.setButton(2, false);
    c.dpadUp(pad, false);
    pad.setButton(0, true);  // the south button alone
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawing->lit() == QStringList{lamps.front()}; }))
        << drawing->lit().join('|').toStdString();
    window.close();
  }

  VirtualStick stick(kGamepad);
  ASSERT_TRUE(stick.attach());
  records = Records{};
  TJoyCntrl window(*services, records, settings);
  window.show();
  SetupWindow* setup = openSetup(window);
  ASSERT_TRUE(setup);
  QStringList lamps;
  for (const QLabel* name : setup->findChildren<QLabel*>(QStringLiteral("lampName")))
    lamps << name->text();
  QStringList numbers;
  for (int b = 1; b <= kGamepad.buttons; ++b) numbers << QString::number(b);
  EXPECT_EQ(lamps, numbers);
  EXPECT_EQ(setup->findChild<PadDrawing*>(), nullptr);  // a numbered joystick has no picture
}

TEST_F(Pads, ANumberedJoystickKeepsItsNumberedInputs) {
  VirtualStick stick(kGamepad);
  ASSERT_TRUE(stick.attach());
  const auto window = startPlaying();
  ASSERT_TRUE(window);
  SetupWindow* setup = openSetup(*window);
  ASSERT_TRUE(setup);
  const QStringList names = shownNames(*setup);
  EXPECT_TRUE(names.contains("Axis 5") && names.contains("Button 3") && names.contains("Hat 1 up"))
      << names.join('|').toStdString();
  EXPECT_FALSE(names.contains("Left trigger"));
  EXPECT_EQ(tabs(*setup), (QStringList{"Joystick", "X and Y", "Axes", "Buttons", "Hats",
                                       "Shift layer", "Sets", "MIDI input"}));
}

}  // namespace
}  // namespace korvane::test
