// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of Korvane's windows for scripts/screenshots, taken on a real display:
//   korvane-shots about FILE.png        the About box
//   korvane-shots help CONTEXT FILE.png  the help window at a context number (0: contents)
//   korvane-shots icon FILE.svg SIZE FILE.png   an SVG drawn at SIZE x SIZE pixels
//   korvane-shots main SETTINGS.ini FILE.png    the main window on the real services, with
//                                               the first output chosen (start a JACK server first)
//   korvane-shots strip STATE SETTINGS.ini FILE.png  the main window's status strip in a state:
//                                               playing (a virtual stick, a note held), nopad
//                                               (Start failed), lost (the output's port gone),
//                                               wide (playing, the window widened to 720)
//   korvane-shots definitions SETTINGS.ini FILE.png  the definitions window (on a copy), a
//                                               new SLIDER being built, the checker warning
//   korvane-shots definitions-long SETTINGS.ini FILE.png  the same with a definition of a
//                                               300-character name added and chosen
//   korvane-shots definition KEY SETTINGS.ini FILE.png  the definitions window with the
//                                               definition at KEY in the builder
//   korvane-shots curve KEY SETTINGS.ini FILE.png  the definitions window with the SLIDER at
//                                               KEY played on the third axis, whose response
//                                               curve is Exponential, the stick marked on it
//   korvane-shots joystick FILE.png             the set-up window without the inputs' set-up
//                                               ("Joystick test"), an SDL virtual stick in it
//   korvane-shots setup PAGE FILE.png           the joystick set-up window at a page (0 X and Y,
//                                               1 Axes, 2 Buttons, 3 Hats, 4 Shift layer), an SDL
//                                               virtual gamepad of 6 axes, 15 buttons and a hat in
//                                               it
//   korvane-shots pad-setup xbox|ds4 PAGE FILE.png  the same with an SDL virtual pad (an Xbox
//                                               360 pad or a DualShock 4): its lamps by the
//                                               pad's names, its drawing lit where it is held
//   korvane-shots pad-setup-list xbox|ds4 PAGE hint FILE.png  the same with the pointer
//                                               resting on the drawing's right stick, its hint
//                                               shown
//   korvane-shots sets SETTINGS.ini SETUP.png MAIN.png  the set-up window's Sets box and the
//                                               main window after two sets were saved (on a
//                                               copy) and the first switched to, a pad in it
//   korvane-shots music ds4|xbox SETTINGS.ini FILE.png  the set-up window's box of what the
//                                               pad answers (on a copy that listens to
//                                               Korvane's own input port), with a pad that
//                                               has a rumble and a light (ds4) or not (xbox)
//   korvane-shots monitor SETTINGS.ini FILE.png  the MIDI monitor (Ctrl+M) after an Xbox-type
//                                               virtual pad played on a copy of the settings:
//                                               A pressed and released, the left stick swept,
//                                               B pressed and released
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <cstdio>

#include "engine/DefinitionForm.h"
#include "settings/PrivateProfile.h"
#include "settings/SynthSettings.h"
#include "support/JackReceiver.h"
#include "support/VirtualStick.h"
#include "support/WindowControls.h"
#include "system/SystemServices.h"
#include "ui/AboutBox.h"
#include "ui/DefinitionsWindow.h"
#include "ui/HelpViewer.h"
#include "ui/JoyCntrl.h"
#include "ui/MidiMonitor.h"
#include "ui/OutputChooser.h"
#include "ui/PadDrawing.h"
#include "ui/Resources.h"
#include "ui/SetupWindow.h"
#include "ui/StatusStrip.h"

namespace {
using korvane::test::ui;

int Usage() {
  std::fputs(
      "usage: korvane-shots about FILE.png\n"
      "       korvane-shots help CONTEXT FILE.png\n"
      "       korvane-shots icon FILE.svg SIZE FILE.png\n"
      "       korvane-shots main SETTINGS.ini FILE.png\n"
      "       korvane-shots strip playing|nopad|lost|wide SETTINGS.ini FILE.png\n"
      "       korvane-shots monitor SETTINGS.ini FILE.png\n"
      "       korvane-shots definitions SETTINGS.ini FILE.png\n"
      "       korvane-shots definitions-long SETTINGS.ini FILE.png\n"
      "       korvane-shots definition KEY SETTINGS.ini FILE.png\n"
      "       korvane-shots curve KEY SETTINGS.ini FILE.png\n"
      "       korvane-shots joystick FILE.png\n"
      "       korvane-shots setup PAGE FILE.png\n"
      "       korvane-shots pad-setup xbox|ds4 PAGE FILE.png\n"
      "       korvane-shots pad-setup-list xbox|ds4 PAGE LIST FILE.png\n"
      "       korvane-shots sets SETTINGS.ini SETUP.png MAIN.png\n"
      "       korvane-shots music ds4|xbox SETTINGS.ini FILE.png\n"
      "       korvane-shots instruments FILE.png\n",
      stderr);
  return 2;
}

// Shows `window`, lets it settle, and saves what it shows.
bool Grab(QWidget& window, const QString& file) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(300);  // fonts and the first layout
  return window.grab().save(file);
}

// Gives `context` what a main window gives it: its four inputs' choices (the left stick's X
// on the first axis definition, the south button on the first button definition) and a
// settings file, so that the rows offer their choices made in place.
void AsFromTheMainWindow(korvane::SetupContext& context) {
  context.mainChoice = [](unsigned main) { return main == 0 || main == 2 ? 0 : -1; };
  context.chooseMain = [](unsigned, int) {};
  context.setMainChannel = [](unsigned, int) {};
  context.settingsFile =
      QDir::temp().filePath(QStringLiteral("korvane-shots-rows.ini")).toStdString();
  // The third button soloed, as for a MIDI learn.
  context.soloed = [](korvane::InputKind kind, unsigned index) {
    return kind == korvane::InputKind::Button && index == 2;
  };
  context.setSolo = [](korvane::InputKind, unsigned, bool) {};
}

// `list` opened over `window`: the window's picture with the list's popup painted where
// it shows.
bool GrabWithPopup(QWidget& window, QComboBox& list, const QString& file) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(300);
  list.showPopup();
  QWidget* popup = list.view()->window();
  if (!QTest::qWaitForWindowExposed(popup)) return false;
  QTest::qWait(200);
  QImage shot = window.grab().toImage();
  const QPoint at = window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
  QPainter painter(&shot);
  painter.drawPixmap(at, popup->grab());
  painter.end();
  list.hidePopup();
  return shot.save(file);
}

bool DrawIcon(const QString& svgFile, int size, const QString& file) {
  QSvgRenderer svg(svgFile);
  if (!svg.isValid() || size <= 0) return false;
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  painter.end();
  return image.save(file);
}

// The window as a musician sees it after choosing an output: definitions loaded from
// `settings` (a copy, so the close does not write into it), the first device opened.
bool MainWindow(const QString& settings, const QString& file) {
  const QString copy = QDir::temp().filePath(QStringLiteral("korvane-shots.ini"));
  QFile::remove(copy);
  if (!QFile::copy(settings, copy)) return false;
  const auto services = korvane::CreateSystemServices();
  korvane::Records records;
  korvane::TJoyCntrl window(*services, records, copy.toStdString());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(200);  // the initialisation runs from the event loop
  if (ui(window).OutPuts->count() > 1) {
    ui(window).OutPuts->setCurrentIndex(1);
    window.OutPutsChange();
  }
  const bool ok = Grab(window, file);
  window.close();
  QFile::remove(copy);
  return ok;
}

// The main window with its status strip in `state`, on a copy of `settings`, playing into a
// JACK input of its own ("Stage synth").
bool StripState(const QString& state, const QString& settings, const QString& file) {
  const QString copy = QDir::temp().filePath(QStringLiteral("korvane-shots-strip.ini"));
  QFile::remove(copy);
  if (!QFile::copy(settings, copy)) return false;
  korvane::test::SdlJoysticks sdl;
  korvane::test::VirtualStick stick;
  if (!sdl.ok() || (state != QLatin1String("nopad") && !stick.attach())) return false;
  auto synth = std::make_unique<korvane::test::JackReceiver>("Stage synth", "midi_in");
  const auto services = korvane::CreateSystemServices();
  korvane::Records records;
  korvane::TJoyCntrl window(*services, records, copy.toStdString());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  const QString entry = QStringLiteral("Stage synth:midi_in (JACK)");
  if (!QTest::qWaitFor([&] { return ui(window).OutPuts->findText(entry) > 0; })) return false;
  ui(window).OutPuts->setCurrentIndex(ui(window).OutPuts->findText(entry));
  window.OutPutsChange();
  QTest::mouseClick(ui(window).Start, Qt::LeftButton);
  if (state == QLatin1String("playing") || state == QLatin1String("wide")) {
    stick.setButton(0, true);
    if (state == QLatin1String("wide")) window.resize(720, window.height());
  } else if (state == QLatin1String("lost")) {
    synth.reset();
    if (!QTest::qWaitFor([&] { return ui(window).Strip->outputText().startsWith("Lost"); }, 3000))
      return false;
  }
  const bool ok = Grab(window, file);
  window.close();
  QFile::remove(copy);
  return ok;
}

// The definitions window on a copy of `settings`: a new SLIDER being built whose top is
// beyond 7 bits, so that the checker warns, and its curve on the horizontal axis at the
// window's defaults with the stick marked on it.
// With `longName`, a definition of a 300-character name, as a script may leave it, is added
// to the copy and shown in the builder.
bool DefinitionsWindow(const QString& settings, const QString& file, bool longName) {
  const QString copy = QDir::temp().filePath(QStringLiteral("korvane-shots-definitions.ini"));
  QFile::remove(copy);
  if (!QFile::copy(settings, copy)) return false;
  if (longName) {
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    korvane::PrivateProfile(copy.toStdString())
        .writeString("Controllers", "120",
                     "SLIDER " + std::string(300, 'W') + " 176 1 L B 0 T 127");
  }
  korvane::Records records;
  records.xSlot = korvane::AxisDefaults();
  QWidget owner;
  auto* window = new korvane::DefinitionsWindow(
      {copy.toStdString(), records, {}, {}, [] { return true; }}, &owner);
  if (!QTest::qWaitFor([window] { return window->ready(); })) return false;
  if (longName) {
    window->selectKey(120);
    const bool ok = Grab(*window, file);
    QFile::remove(copy);
    return ok;
  }
  window->newDefinition();
  window->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Cutoff"));
  window->findChild<QComboBox*>(QStringLiteral("type"))
      ->setCurrentIndex(static_cast<int>(korvane::MessageType::ControlChange));
  window->findChild<QSpinBox*>(QStringLiteral("number"))->setValue(74);
  window->findChild<QSpinBox*>(QStringLiteral("top"))->setValue(200);
  window->showPosition(0, 41000);
  const bool ok = Grab(*window, file);
  QFile::remove(copy);
  return ok;
}

// The definitions window on `settings` with the definition at `key` in the builder: a
// note-playing one shows its own fields.
bool DefinitionAtKey(int key, const QString& settings, const QString& file) {
  korvane::Records records;
  records.xSlot = korvane::AxisDefaults();
  QWidget owner;
  auto* window = new korvane::DefinitionsWindow(
      {settings.toStdString(), records, {}, {}, [] { return true; }}, &owner);
  if (!QTest::qWaitFor([window] { return window->ready(); })) return false;
  window->selectKey(key);
  return Grab(*window, file);
}

// The definitions window on `settings` with the SLIDER at `key` as the third axis plays it
// on an Exponential response curve, finely, with the stick marked on it.
bool CurveOnAxis(int key, const QString& settings, const QString& file) {
  korvane::Records records;
  korvane::ControlSlot& slot = records.further(korvane::InputKind::Axis, 2)->Slot;
  slot.Curve = korvane::CurveKind::Exponential;
  slot.CurveAmount = 60;
  slot.FineSteps = true;
  QWidget owner;
  auto* window = new korvane::DefinitionsWindow(
      {settings.toStdString(), records, {}, {}, [] { return true; }}, &owner);
  if (!QTest::qWaitFor([window] { return window->ready(); })) return false;
  window->selectKey(key);
  window->findChild<QComboBox*>(QStringLiteral("playedOn"))->setCurrentIndex(2);
  window->showPosition(2, 46000);
  return Grab(*window, file);
}

bool JoystickWindow(const QString& file) {
  korvane::test::SdlJoysticks sdl;
  korvane::test::VirtualStick stick;
  if (!sdl.ok() || !stick.attach()) return false;
  stick.setX(52000);
  stick.setY(20000);
  stick.setButton(0, true);
  const auto services = korvane::CreateSystemServices();
  QWidget owner;
  korvane::ShowJoystickTest(&owner, *services);
  auto* window = owner.findChild<korvane::SetupWindow*>();
  return window && Grab(*window, file);
}

// The set-up window as a musician sees it with a gamepad, a few inputs set and playing.
bool SetupWindow(int page, const QString& file) {
  using korvane::InputKind;
  korvane::test::SdlJoysticks sdl;
  korvane::test::VirtualStick pad(korvane::test::kGamepad);
  if (!sdl.ok() || !pad.attach()) return false;
  pad.setAxis(0, 40000);
  pad.setAxis(2, 20000);
  pad.setAxis(5, 65535);  // a trigger pressed
  pad.setButton(3, true);
  pad.setHat(0, SDL_HAT_RIGHT);
  const auto services = korvane::CreateSystemServices();
  korvane::Records records;
  records.xSlot.FineSteps = true;
  records.xSlot.DeadZone = 1200;
  // A few playing options: a curve, a rate axis, a split and a toggle.
  records.xSlot.Curve = korvane::CurveKind::Exponential;
  records.xSlot.CurveAmount = 60;
  records.ySlot.SplitDefinition = 2;
  records.further(InputKind::Axis, 2)->Slot.Rate = true;
  records.further(InputKind::Axis, 2)->Slot.RateTime = 1500;
  records.further(InputKind::Axis, 5)->Slot.Curve = korvane::CurveKind::SCurve;
  records.further(InputKind::Button, 3)->Slot.Toggle = true;
  records.b1Slot.Toggle = true;
  records.further(InputKind::Axis, 2)->Definition = 0;
  records.further(InputKind::Axis, 5)->Definition = 2;
  records.further(InputKind::Axis, 5)->Slot.Channel = 1;
  records.further(InputKind::Button, 3)->Definition = 0;
  records.further(InputKind::Button, 6)->Definition = 2;
  records.further(InputKind::HatDirection, 1)->Definition = 1;
  // A shift layer: the fifth button shifts, the third axis then plays pitch bend, the first
  // axis expression on channel 2, and the fourth button its note on channel 10.
  records.further(InputKind::Button, 4)->Slot.ShiftButton = true;
  records.further(InputKind::Axis, 2)->Slot.ShiftDefinition = 1;
  records.xSlot.ShiftDefinition = 2;
  records.xSlot.ShiftChannel = 2;
  records.further(InputKind::Button, 3)->Slot.ShiftChannel = 10;
  korvane::JoystickChoice choice;
  korvane::SetupContext context{records,
                                {"Modulation", "PitchBend", "Expression"},
                                {"Note C4", "Sustain", "XGate"},
                                [] { return true; },
                                choice,
                                [] {},
                                [] {}};  // the Definitions button shows
  AsFromTheMainWindow(context);
  QWidget owner;
  korvane::ShowJoystickTest(&owner, *services, &context);
  auto* window = owner.findChild<korvane::SetupWindow*>();
  if (!window || !window->inputs()) return false;
  window->inputs()->setCurrentIndex(page);
  korvane::InputStatusTexts texts;
  texts.set(InputKind::Axis, 2, "-24");
  texts.set(InputKind::Axis, 5, "63");
  texts.set(InputKind::Button, 3, "On");
  texts.set(InputKind::HatDirection, 1, "On");
  window->inputs()->showStatus(texts);
  return Grab(*window, file);
}

// The set-up window with a pad SDL knows, "xbox" or "ds4": its controls by the names on it.
// The set-up window with the pointer resting on the pad drawing's right stick: the screen
// where the window lies, so that its hint shows over it.
bool GrabWithHint(QWidget& window, const QString& file) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(300);
  auto* drawing = window.findChild<korvane::PadDrawing*>();
  if (!drawing) return false;
  const QPoint at =
      drawing->placeOf(korvane::InputKind::Axis, korvane::PadRightX).value_or(QPoint());
  QToolTip::showText(drawing->mapToGlobal(at), drawing->hintAt(at), drawing);
  QTest::qWait(500);
  const QRect frame = window.frameGeometry();
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
      .save(file);
}

bool PadSetupWindow(const QString& make, int page, const QString& file,
                    const QString& openList = {}) {
  using korvane::InputKind;
  korvane::test::SdlJoysticks sdl;
  const bool xbox = make == QLatin1String("xbox");
  korvane::test::VirtualStick pad(xbox ? korvane::test::kXbox360Pad
                                       : korvane::test::kDualShock4Pad);
  if (!sdl.ok() || !pad.attach()) return false;
  const int leftTrigger = xbox ? 2 : 4, rightTrigger = 5;
  for (const int axis : {0, 1, xbox ? 3 : 2, xbox ? 4 : 3}) pad.setAxis(axis, 32768);
  pad.setAxis(0, 40000);
  pad.setAxis(leftTrigger, 65535);  // pressed
  pad.setAxis(rightTrigger, 0);     // at rest
  pad.setButton(2, true);           // the west button
  const auto services = korvane::CreateSystemServices();
  korvane::Records records;
  for (const unsigned trigger : {korvane::PadLeftTrigger, korvane::PadRightTrigger}) {
    korvane::ControlSlot& slot = records.further(InputKind::Axis, trigger)->Slot;
    slot.RestsAtZero = true;
    slot.FineSteps = true;
  }
  records.further(InputKind::Axis, korvane::PadLeftTrigger)->Definition = 0;
  records.further(InputKind::Axis, korvane::PadRightX)->Definition = 2;
  records.further(InputKind::Button, korvane::PadWest)->Definition = 0;
  records.further(InputKind::Button, korvane::PadDpadUp)->Definition = 1;
  records.further(InputKind::Axis, korvane::PadLeftTrigger)->Slot.Curve =
      korvane::CurveKind::Logarithmic;
  records.further(InputKind::Button, korvane::PadWest)->Slot.Toggle = true;
  // The left shoulder shifts: the right stick then plays pitch bend, the west button a
  // sustain.
  records.further(InputKind::Button, korvane::PadLeftShoulder)->Slot.ShiftButton = true;
  records.further(InputKind::Axis, korvane::PadRightX)->Slot.ShiftDefinition = 1;
  records.further(InputKind::Button, korvane::PadWest)->Slot.ShiftDefinition = 1;
  korvane::JoystickChoice choice;
  korvane::MultimediaServices& on = *services;
  korvane::SetupContext context{records,
                                {"Modulation", "PitchBend", "Expression"},
                                {"Note C4", "Sustain", "XGate"},
                                [] { return true; },
                                choice,
                                [] {},
                                [] {},
                                [&on] {
                                  korvane::JoyCaps caps;
                                  on.joyGetDevCaps(0, caps);
                                  return caps;
                                }};
  AsFromTheMainWindow(context);
  QWidget owner;
  korvane::ShowJoystickTest(&owner, *services, &context);
  auto* window = owner.findChild<korvane::SetupWindow*>();
  if (!window || !window->inputs()) return false;
  window->inputs()->setCurrentIndex(page);
  korvane::InputStatusTexts texts;
  texts.set(InputKind::Axis, korvane::PadLeftTrigger, "127");
  texts.set(InputKind::Button, korvane::PadWest, "On");
  window->inputs()->showStatus(texts);
  if (openList == QLatin1String("hint")) return GrabWithHint(*window, file);
  if (!openList.isEmpty()) {
    auto* list = window->findChild<QComboBox*>(openList);
    return list && GrabWithPopup(*window, *list, file);
  }
  return Grab(*window, file);
}

// The MIDI monitor after a pad played into a JACK input of its own, on a copy of `settings`.
bool Monitor(const QString& settings, const QString& file) {
  const QString copy = QDir::temp().filePath(QStringLiteral("korvane-shots-monitor.ini"));
  QFile::remove(copy);
  if (!QFile::copy(settings, copy)) return false;
  korvane::test::SdlJoysticks sdl;
  korvane::test::VirtualStick pad(korvane::test::kXbox360Pad);
  if (!sdl.ok() || !pad.attach()) return false;
  korvane::test::JackReceiver synth("Stage synth", "midi_in");
  const auto services = korvane::CreateSystemServices();
  korvane::Records records;
  korvane::TJoyCntrl window(*services, records, copy.toStdString());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  const QString entry = QStringLiteral("Stage synth:midi_in (JACK)");
  if (!QTest::qWaitFor([&] { return ui(window).OutPuts->findText(entry) > 0; })) return false;
  ui(window).OutPuts->setCurrentIndex(ui(window).OutPuts->findText(entry));
  window.OutPutsChange();
  QTest::mouseClick(ui(window).Start, Qt::LeftButton);
  auto* open = window.findChild<QAction*>(QStringLiteral("MidiMonitorAction"));
  if (!open) return false;
  open->trigger();  // as Ctrl+M does
  auto* monitor = window.findChild<korvane::MidiMonitor*>();
  if (!monitor || !QTest::qWaitForWindowExposed(monitor)) return false;
  QTest::qWait(300);
  pad.setButton(0, true);
  QTest::qWait(150);
  pad.setButton(0, false);
  QTest::qWait(150);
  for (int step = 0; step <= 8; ++step) {  // the left stick from the centre to the right
    pad.setAxis(0, 32768 + step * 4095);
    QTest::qWait(40);
  }
  pad.setButton(1, true);  // B
  QTest::qWait(150);
  pad.setButton(1, false);
  const bool ok = Grab(*monitor, file);
  window.close();
  QFile::remove(copy);
  return ok;
}

// Chooses `text` in a list as the user's choice does (its handler runs).
void ChooseText(QComboBox* list, const QString& text) {
  const int index = list->findText(text);
  list->setCurrentIndex(index);
  emit list->activated(index);
}

// Chooses the entry that keeps `key` (a switch button's settings name), as the user does.
void ChooseKey(QComboBox* list, const QString& key) {
  const int index = list->findData(key);
  list->setCurrentIndex(index);
  emit list->activated(index);
}

// Two sets saved from the window on a copy of `settings`, Lead and Bass (Bass at another
// Resolution and the stick on another channel), the pad's Start and Back buttons chosen to
// switch, Lead switched to and given the d-pad's up button.
bool Sets(const QString& settings, const QString& setupFile, const QString& mainFile) {
  const QString copy = QDir::temp().filePath(QStringLiteral("korvane-shots-sets.ini"));
  QFile::remove(copy);
  if (!QFile::copy(settings, copy)) return false;
  QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // No output to open: the picture is of the sets, not of an output's error.
  korvane::PrivateProfile(copy.toStdString()).edit([](korvane::IniDocument& document) {
    document.removeSection("Output");
    return true;
  });
  korvane::test::SdlJoysticks sdl;
  korvane::test::VirtualStick pad(korvane::test::kDualShock4Pad);
  if (!sdl.ok() || !pad.attach()) return false;
  const auto services = korvane::CreateSystemServices();
  korvane::Records records;
  korvane::TJoyCntrl window(*services, records, copy.toStdString());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(200);  // the initialisation runs from the event loop
  QTest::mouseClick(ui(window).JoySetup, Qt::LeftButton);
  auto* setup = window.findChild<korvane::SetupWindow*>();
  if (!setup || !setup->sets()) return false;
  korvane::SetsBox& box = *setup->sets();
  // A box that would stop the pictures says why instead.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "korvane-shots: %s\n", qPrintable(modal->text()));
      modal->reject();
    }
  });
  boxes.start(50);
  if (!box.saveAs(QStringLiteral("Lead"))) return false;
  ui(window).Resolution->setValue(120);
  ui(window).xChan->setSelectedIndex(3);
  if (!box.saveAs(QStringLiteral("Bass"))) return false;
  ChooseKey(box.findChild<QComboBox*>(QStringLiteral("nextSetButton")),
            QStringLiteral("Pad.Start"));
  ChooseKey(box.findChild<QComboBox*>(QStringLiteral("previousSetButton")),
            QStringLiteral("Pad.Back"));
  ChooseText(box.findChild<QComboBox*>(QStringLiteral("sets")), QStringLiteral("Lead"));
  ChooseKey(box.findChild<QComboBox*>(QStringLiteral("setButton")), QStringLiteral("Pad.DpadUp"));
  setup->inputs()->setCurrentIndex(setup->inputs()->count() - 1);  // the Sets page
  const bool ok = Grab(*setup, setupFile) && Grab(window, mainFile);
  window.close();
  QFile::remove(copy);
  return ok;
}

// The box of what the pad answers: the input, its clock, its notes' rumble, the light.
bool MusicInput(const QString& make, const QString& settings, const QString& file) {
  const QString copy = QDir::temp().filePath(QStringLiteral("korvane-shots-music.ini"));
  QFile::remove(copy);
  if (!QFile::copy(settings, copy)) return false;
  QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  korvane::PrivateProfile(copy.toStdString()).edit([](korvane::IniDocument& document) {
    document.removeSection("Output");
    return true;
  });
  korvane::PrivateProfile profile(copy.toStdString());
  const std::vector<korvane::IniDocument::Write> writes = {{"MidiIn", "Kind", "Virtual"},
                                                           {"MidiIn", "Name", "Korvane:midi_in"},
                                                           {"MidiIn", "Clock", "1"},
                                                           {"PadFeedback", "Rumble", "Notes"},
                                                           {"PadFeedback", "RumbleChannel", "10"},
                                                           {"PadFeedback", "Light", "Controller"},
                                                           {"PadFeedback", "LightController", "74"},
                                                           {"PadFeedback", "LightChannel", "1"}};
  if (!profile.writeStrings(writes)) return false;
  korvane::test::SdlJoysticks sdl;
  const bool ds4 = make == QLatin1String("ds4");
  korvane::test::VirtualStick pad(ds4 ? korvane::test::kDualShock4Pad : korvane::test::kXbox360Pad,
                                  ds4);
  if (!sdl.ok() || !pad.attach()) return false;
  const auto services = korvane::CreateSystemServices();
  korvane::Records records;
  korvane::TJoyCntrl window(*services, records, copy.toStdString());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(300);  // the initialisation runs from the event loop; the input opens
  QTest::mouseClick(ui(window).JoySetup, Qt::LeftButton);
  auto* setup = window.findChild<korvane::SetupWindow*>();
  if (!setup || !setup->inputs()) return false;
  for (int page = 0; page < setup->inputs()->count(); ++page)
    if (setup->inputs()->tabText(page) == QLatin1String("MIDI input"))
      setup->inputs()->setCurrentIndex(page);
  QTest::qWait(300);  // the box has looked at the input's state
  const bool ok = Grab(*setup, file);
  window.close();
  QFile::remove(copy);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  korvane::InitResources();
  const QStringList args = QApplication::arguments().mid(1);
  if (args.isEmpty()) return Usage();
  bool ok = false;
  if (args[0] == QLatin1String("about") && args.size() == 2) {
    QWidget owner;
    korvane::TAboutBox box(&owner);
    ok = Grab(box, args[1]);
  } else if (args[0] == QLatin1String("help") && args.size() == 3) {
    QWidget owner;
    korvane::ShowHelp(&owner, args[1].toInt());
    auto* window = owner.findChild<korvane::HelpWindow*>();
    ok = window && Grab(*window, args[2]);
  } else if (args[0] == QLatin1String("icon") && args.size() == 4) {
    ok = DrawIcon(args[1], args[2].toInt(), args[3]);
  } else if (args[0] == QLatin1String("main") && args.size() == 3) {
    ok = MainWindow(args[1], args[2]);
  } else if (args[0] == QLatin1String("strip") && args.size() == 4) {
    ok = StripState(args[1], args[2], args[3]);
  } else if (args[0] == QLatin1String("definitions") && args.size() == 3) {
    ok = DefinitionsWindow(args[1], args[2], false);
  } else if (args[0] == QLatin1String("definitions-long") && args.size() == 3) {
    ok = DefinitionsWindow(args[1], args[2], true);
  } else if (args[0] == QLatin1String("definition") && args.size() == 4) {
    ok = DefinitionAtKey(args[1].toInt(), args[2], args[3]);
  } else if (args[0] == QLatin1String("curve") && args.size() == 4) {
    ok = CurveOnAxis(args[1].toInt(), args[2], args[3]);
  } else if (args[0] == QLatin1String("joystick") && args.size() == 2) {
    ok = JoystickWindow(args[1]);
  } else if (args[0] == QLatin1String("setup") && args.size() == 3) {
    ok = SetupWindow(args[1].toInt(), args[2]);
  } else if (args[0] == QLatin1String("instruments") && args.size() == 2) {
    // The built-in synth's instruments: a violin on channel 1 and brushes on the drums.
    const QString file = QDir::temp().filePath(QStringLiteral("korvane-shots-instruments.ini"));
    QFile::remove(file);
    korvane::WriteSynthProgram(file.toStdString(), 1, 40);
    korvane::WriteSynthProgram(file.toStdString(), 10, 40);
    QWidget owner;
    korvane::InstrumentPicker picker(
        file.toStdString(), [](std::uint32_t) {}, &owner);
    picker.setWindowFlag(Qt::Window);
    ok = Grab(picker, args[1]);
    QFile::remove(file);
  } else if (args[0] == QLatin1String("pad-setup-list") && args.size() == 5) {
    ok = PadSetupWindow(args[1], args[2].toInt(), args[4], args[3]);
  } else if (args[0] == QLatin1String("pad-setup") && args.size() == 4) {
    ok = PadSetupWindow(args[1], args[2].toInt(), args[3]);
  } else if (args[0] == QLatin1String("sets") && args.size() == 4) {
    ok = Sets(args[1], args[2], args[3]);
  } else if (args[0] == QLatin1String("music") && args.size() == 4) {
    ok = MusicInput(args[1], args[2], args[3]);
  } else if (args[0] == QLatin1String("monitor") && args.size() == 3) {
    ok = Monitor(args[1], args[2]);
  } else {
    return Usage();
  }
  if (!ok) std::fprintf(stderr, "korvane-shots: could not make %s\n", qPrintable(args.back()));
  return ok ? 0 : 1;
}
