// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/JoyCntrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardItemModel>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/ButtonEvents.h"
#include "engine/MessageWords.h"
#include "engine/NotePlayer.h"
#include "ui/DefinitionsWindow.h"
#include "ui/HelpViewer.h"
#include "ui/MainWindowSettings.h"
#include "ui/MidiMonitor.h"
#include "ui/OutputChooser.h"
#include "ui/SetupWindow.h"
#include "ui/StatusStrip.h"

namespace korvane {

namespace {

// How often the strip looks for the pad: a question to the joystick thread, kept rare.
constexpr int kStripMs = 500;

}  // namespace

const QEvent::Type JoyMessageEvent::kType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The capture calls this from the window's own event loop: the message is handled at
// once, without a second trip through the queue or an allocation.
void TJoyCntrl::joyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) {
  JoyMessageEvent event(message, wParam, lParam);
  QCoreApplication::sendEvent(this, &event);
}

TJoyCntrl::TJoyCntrl(MultimediaServices& services, Records& records,
                     std::filesystem::path settingsFile, QWidget* parent)
    : QWidget(parent),
      services_(services),
      records_(records),
      host_(services, records, std::move(settingsFile), *this, *this),
      settings_(host_, *this) {
  setWindowTitle(QStringLiteral("Korvane"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The fixed layout, and the status strip added below it: no control moves. The window
  // may grow sideways only, the strip taking the width, so that long names read whole.
  setMinimumSize(StatusStrip::kNarrowWidth, 360 + StatusStrip::kHeight);
  setMaximumSize(QWIDGETSIZE_MAX, 360 + StatusStrip::kHeight);
  resize(minimumSize());
  move(251, 324);
  setFont(PixelFont(QStringLiteral("System"), 17));
  buildControls();
  outputs_ = new OutputChooser(
      services_, *OutPuts, MidiOut, [this](unsigned id) { return host_.openOutput(id); },
      [this] { return host_.outputState(); }, host_.settingsFile(), this);
  connectHandlers();
  OutPuts->setFocus();
  connect(&status_, &StatusThrottle::due, this, &TJoyCntrl::showStatus);
  // Another device plugged in after the one that plays went plays on, as in the rig.
  connect(&stripTimer_, &QTimer::timeout, this, [this] {
    if (FollowPresentPad(host_)) Start->setChecked(Capturing);
  });
  connect(&stripTimer_, &QTimer::timeout, this, &TJoyCntrl::ShowPadState);
  connect(&stripTimer_, &QTimer::timeout, this, &TJoyCntrl::PressStartWhenReady);
}

// The host releases the capture, which posts to this window, before the window goes.
TJoyCntrl::~TJoyCntrl() = default;

WindowHandle TJoyCntrl::nativeHandle() const {
  const QWindow* window = windowHandle();
  return window ? static_cast<WindowHandle>(window->winId()) : 0;
}

void TJoyCntrl::connectHandlers() {
  for (auto* bar : {XCenter, XSens, YCenter, YSens}) {
    // Every scroll action, the steps of a dragged thumb included, with the new position.
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar] { evScrollBar(bar, bar->sliderPosition()); });
  }
  for (auto* chan : {xChan, YChan, b1Chan, b2Chan}) {
    connect(chan, &ChannelGroup::changed, this, [this, chan] { SetChannel(chan); });
  }
  for (auto* rev : {xRev, yRev})
    connect(rev, &QCheckBox::toggled, this, [this, rev] { evReverse(rev); });
  for (auto* list : {XControllers, YControllers, b1Controllers, b2Controllers}) {
    connect(list, &DropDownList::chosen, this, [this, list] { setControllers(list); });
  }
  for (auto* pause : {xPause, yPause})
    connect(pause, &SpeedButton::clicked, this, [this, pause] { evPause(pause); });
  for (auto* spin : {Resolution, Period}) {
    connect(spin, &SpinEdit::valueChanged, this, [this, spin] { SpinChange(spin); });
  }
  // Start and On Top form a group: one going down puts the other up, without its handler.
  connect(Start, &SpeedButton::clicked, this, [this] {
    if (Start->isChecked()) OnTop->setChecked(false);
    cmStart();
  });
  connect(OnTop, &SpeedButton::clicked, this, [this] {
    if (OnTop->isChecked()) Start->setChecked(false);
    OnTopClick();
  });
  connect(OutPuts, &DropDownList::chosen, this, &TJoyCntrl::OutPutsChange);
  connect(Panic, &QToolButton::clicked, this, &TJoyCntrl::PanicClick);
  connect(AboutButton, &QToolButton::clicked, this, &TJoyCntrl::AboutButtonClick);
  connect(Help, &QToolButton::clicked, this, &TJoyCntrl::HelpClick);
  connect(JoySetup, &QToolButton::clicked, this, &TJoyCntrl::evSetJoy);
  connect(new QShortcut(Qt::Key_F1, this), &QShortcut::activated, this, &TJoyCntrl::ContextHelp);
  // Keys no spin box or list takes, so that typing a value never starts, stops or panics.
  connect(new QShortcut(kStartKey, this), &QShortcut::activated, Start, &QToolButton::click);
  connect(new QShortcut(kPanicKey, this), &QShortcut::activated, Panic, &QToolButton::click);
  connectDefinitionMenus();
  AddMidiMonitorAction(*this, sent_, records_, services_, host_);
}

bool TJoyCntrl::event(QEvent* event) {
  if (event->type() == JoyMessageEvent::kType) {
    const auto* joy = static_cast<const JoyMessageEvent*>(event);
    switch (joy->message) {
      case MM_JOY1MOVE:
        JoyMove(joy->lParam);
        break;
      case MM_JOY1BUTTONDOWN:
        JoyButtonDown(joy->wParam);
        break;
      case MM_JOY1BUTTONUP:
        JoyButtonUp(joy->wParam);
        break;
      case MM_JOYINPUT:
        JoyInput(joy->wParam, joy->lParam);
        break;
      default:
        break;
    }
    return true;
  }
  // Shown without ever being activated (no window manager gives it the focus), the
  // window initialises all the same, once its event loop runs.
  if (event->type() == QEvent::WindowActivate) Init();
  if (event->type() == QEvent::Show && !initialised_)
    QMetaObject::invokeMethod(this, &TJoyCntrl::Init, Qt::QueuedConnection);
  return QWidget::event(event);
}

void TJoyCntrl::Init() {
  if (initialised_) return;
  initialised_ = true;
  initControllers();
  OutPuts->addItem(QStringLiteral("None"));
  SetupOutputs();
  OutPuts->setCurrentIndex(0);  // from code: no handler, nothing opened
  if (startOutput_) rememberedOutput_ = std::exchange(startOutput_, {});
  if (const MMResult code = outputs_->openRemembered(std::exchange(rememberedOutput_, {})))
    ShowMidiError(code, "MidiOutPut error: ");
  outputs_->follow();
  ShowPadState();
  ShowOutputState();
  stripTimer_.start(kStripMs);
  PressStartWhenReady();
}

void TJoyCntrl::PressStartWhenReady() {
  if (!startPending_ || Capturing || MidiOut == 0) return;
  if (PlayingNumber(host_.joystick(), services_) >= 0)
    Start->click();  // as the user would; Start's handler ends the wait
}

void TJoyCntrl::initControllers() {
  MainWindowSettings::Loaded loaded = settings_.load(this);
  showLists();
  settings_.show(loaded.shown);
  rememberedOutput_ = std::move(loaded.output);
  host_.followDeviceKind();
  if (const int set = FindSet(host_.sets().sets(), startSet_); !startSet_.empty() && set >= 0)
    host_.useSet(set);
  showActiveSet();
}

void TJoyCntrl::setStatusText(StatusLabel label, std::string_view text) {
  status_.setLabel(label, text);
}

void TJoyCntrl::scheduleStatus() {
  status_.schedule();
}

void TJoyCntrl::showStatus() {
  status_.takeLabels([this](StatusLabel label, std::string_view text) {
    QLabel* const shown = label == StatusLabel::First ? Test : Test1;
    shown->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    shown->adjustSize();
  });
  if (std::uint32_t word; status_.takeSent(word))
    Strip->showMessage(QString::fromStdString(MessageWords(word)));
  auto* setup = findChild<SetupWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (setup && setup->inputs()) {
    setup->inputs()->showStatus(status_.inputs());
  } else {
    status_.inputs().take([](int, std::string_view) {});  // no window to show them in
  }
}

void TJoyCntrl::setInputStatus(InputKind kind, unsigned index, std::string_view text) {
  status_.inputs().set(kind, index, text);
}

void TJoyCntrl::messageSent(std::uint32_t word) {
  status_.setSent(word);
}

void TJoyCntrl::ShowPadState() {
  if (!startFailure_.isEmpty()) {
    Strip->showStartFailure(startFailure_);
    return;
  }
  auto nameOf = [this](int id) {
    JoyCaps caps;
    return services_.joyGetDevCaps(static_cast<unsigned>(id), caps) == JOYERR_NOERROR
               ? QString::fromStdString(ChoiceOf(caps).name)
               : tr("joystick %1").arg(id + 1);
  };
  const JoystickChoice& playingPad = host_.playingPad();
  // Solo says which input alone plays, unless the pad is away.
  if (const auto solo = host_.soloed();
      solo && Capturing && (!playingPad.chosen() || FindJoystick(playingPad, services_) >= 0)) {
    Strip->showPad(tr("Solo: %1").arg(ControlName(host_.device().caps(), solo->kind, solo->index)),
                   false);
    return;
  }
  if (Capturing && !playingPad.chosen()) {  // a capture whose device gave no name
    Strip->showPad(tr("Playing: joystick %1").arg(host_.capturedJoy() + 1), false);
    return;
  }
  if (Capturing) {
    const QString name = QString::fromStdString(playingPad.name);
    const QString remembered = QString::fromStdString(host_.joystick().name);
    if (FindJoystick(playingPad, services_) < 0)
      Strip->showPad(tr("%1 unplugged - waiting for it").arg(name), true);
    else if (!PlaysInPlaceOfChoice(host_))
      Strip->showPad(tr("Playing: %1").arg(name), false);
    else if (FindJoystick(host_.joystick(), services_) < 0)
      Strip->showPad(tr("Playing: %1 (remembered %2 is not plugged in)").arg(name, remembered),
                     false);
    else  // back: it plays at the next Start, not under the player's hands
      Strip->showPad(
          tr("Playing: %1 (%2 is back: it plays at the next Start)").arg(name, remembered), false);
    return;
  }
  const JoystickChoice& joystick = host_.joystick();
  const int found = PlayingNumber(joystick, services_);
  // Told until the pad plays: it may be why the pad plays as a numbered joystick.
  if (const std::string refused = services_.joyGetPadMappingsRefused(); !refused.empty())
    Strip->showPad(QString::fromStdString(refused), true);
  else if (found >= 0 && joystick.chosen() && FindJoystick(joystick, services_) < 0)
    Strip->showPad(tr("Stopped: %1 (remembered %2 is not plugged in)")
                       .arg(nameOf(found), QString::fromStdString(joystick.name)),
                   false);
  else if (found >= 0)
    Strip->showPad(tr("Stopped: %1").arg(nameOf(found)), false);
  else if (joystick.chosen())
    Strip->showPad(tr("%1 not connected").arg(QString::fromStdString(joystick.name)), true);
  else
    Strip->showPad(tr("No joystick connected"), true);
}

void TJoyCntrl::ShowOutputState() {
  if (MidiOut == 0) {
    Strip->showOutput(tr("No output: choose one below"), false);
    return;
  }
  const QString entry = outputs_->entryText();
  // The state as the chooser last saw it, so that the strip and the list never disagree.
  if (host_.outputState() == MidiOutState::Connected) {
    Strip->showOutput(tr("Connected: %1").arg(entry), false);
  } else if (host_.everConnected()) {
    Strip->showOutput(tr("Lost - reconnecting: %1").arg(entry), true);
  } else {
    Strip->showOutput(tr("Not connected - waiting for %1").arg(entry), true);
  }
}

void TJoyCntrl::setPauseDown(Axis axis, bool down) {
  (axis == Axis::Horizontal ? xPause : yPause)->setChecked(down);
}

ControlSlot* TJoyCntrl::inputSlot(int tag, ControlKind kind, int lastInput) {
  ControlSlot* const inputSlots[] = {&records_.xSlot, &records_.ySlot, &records_.b1Slot,
                                     &records_.b2Slot};
  const int input = tag / 100;
  const bool known = tag % 100 == static_cast<int>(kind) && input >= 1 && input <= lastInput;
  return known ? inputSlots[input - 1] : nullptr;
}

void TJoyCntrl::evScrollBar(QScrollBar* sender, int position) {
  const int tag = Tag(sender);
  if (ControlSlot* slot = inputSlot(tag, ControlKind::CenterBar, kAxes)) {
    slot->Center = static_cast<std::uint8_t>(position);
  } else if (ControlSlot* slot = inputSlot(tag, ControlKind::RangeBar, kAxes)) {
    slot->Sensitivity = static_cast<std::uint8_t>(position);
  }
}

void TJoyCntrl::SetChannel(ChannelGroup* sender) {
  if (ControlSlot* slot = inputSlot(Tag(sender), ControlKind::ChannelGroup, kInputs)) {
    slot->Channel = static_cast<std::uint8_t>(sender->selectedIndex());
  }
}

void TJoyCntrl::evReverse(QCheckBox* sender) {
  if (ControlSlot* slot = inputSlot(Tag(sender), ControlKind::RevBox, kAxes))
    slot->Reverse = sender->isChecked();
}

// ---- Capture control ----

void TJoyCntrl::cmStart() {
  startPending_ = false;  // pressed: the command line's wait is over
  startFailure_.clear();  // a failure is shown until the next Start
  if (OutPuts->currentIndex() == 0) {
    Start->setChecked(false);
    ShowStartReason(QStringLiteral("Choose a MIDI output first."));
    return;
  }
  if (Capturing) {
    host_.stopPlaying();  // what the buttons hold ends first
  } else if (!host_.startPlaying()) {
    ShowStartReason(services_.joyGetNumDevs() == 0
                        ? QStringLiteral("No joystick is connected: plug one in, then press "
                                         "Start again.")
                        : QStringLiteral("The joystick could not be captured: try another "
                                         "Period, or press Start again."));
  }
  Start->setChecked(Capturing);
  ShowPadState();
}

void TJoyCntrl::setControllers(DropDownList* sender) {
  const int tag = Tag(sender);
  if (inputSlot(tag, ControlKind::ControllerList, kInputs)) {
    const bool axis = tag / 100 <= kAxes;
    // A note the axis's old definition sounds ends now, not at the stick's next movement.
    if (host_.chooseDefinition(tag / 100 - 1, sender->currentIndex())) {
      setStatusText(tag / 100 == kX ? StatusLabel::First : StatusLabel::Second, "Off");
      scheduleStatus();
    }
    auto* setup = findChild<SetupWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (axis && setup && setup->inputs()) setup->inputs()->followChosenDefinitions();
  }
}

void TJoyCntrl::evPause(SpeedButton* sender) {
  const int tag = Tag(sender);
  if (inputSlot(tag, ControlKind::PauseButton, kAxes))
    host_.setPause(tag / 100 == kX ? Axis::Horizontal : Axis::Vertical, sender->isChecked());
}

void TJoyCntrl::SpinChange(SpinEdit* sender) {
  const int tag = Tag(sender);
  if (tag != kResolutionTag && tag != kPeriodTag) return;
  (tag == kResolutionTag ? records_.ResolutionValue : records_.PeriodValue) =
      static_cast<std::uint16_t>(sender->value());
  host_.restartCapture();
}

void TJoyCntrl::OnTopClick() {
  host_.moveCapture([this] {  // to the new handle
    DropDownList* const lists[] = {XControllers, YControllers, b1Controllers, b2Controllers,
                                   OutPuts};
    int selected[std::size(lists)];
    for (std::size_t i = 0; i < std::size(lists); ++i) selected[i] = lists[i]->currentIndex();
    const bool onTop = OnTop->isChecked();
    if (onTop != windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      setWindowFlag(Qt::WindowStaysOnTopHint, onTop);  // recreates the native window
      show();
    }
    for (std::size_t i = 0; i < std::size(lists); ++i) lists[i]->setCurrentIndex(selected[i]);
  });
  // The capture asked for again plays: Start's lamp and the strip say so, and the next
  // Start stops it.
  Start->setChecked(Capturing);
  ShowPadState();
}

void TJoyCntrl::PanicClick() {
  // Stopped, Panic still silences the open output: a note left sounding by whatever went
  // before must always be stoppable. Capturing, it then stops as it always did.
  if (MidiOut != 0) {
    host_.panic();
    status_.forgetSent();  // the releases' note offs are not the news
    Strip->showMessage(tr("Panic: all notes and sounds off"));
  }
  if (Capturing) cmStart();
}

// ---- MIDI output port ----

void TJoyCntrl::SetupOutputs() {
  outputs_->list();
}

void TJoyCntrl::outputStateChanged(MidiOutState, MidiOutState) {
  // The host ended what the buttons held at a regain; the list and the strip catch up.
  outputs_->catchUp();
  ShowOutputState();
}

void TJoyCntrl::soloChanged() {
  // What Solo ended shows in the labels; the strip names the soloed input.
  scheduleStatus();
  ShowPadState();
  if (auto* window = findChild<SetupWindow*>(QString(), Qt::FindDirectChildrenOnly))
    if (window->inputs()) window->inputs()->followSolo();
}

void TJoyCntrl::ShowStartReason(const QString& reason) {
  startFailure_ = reason;
  ShowPadState();
  QToolTip::showText(Start->mapToGlobal(QPoint(0, Start->height())), reason, Start);
}

void TJoyCntrl::OutPutsChange() {
  if (MidiOut != 0) CloseOutput();
  const int index = OutPuts->currentIndex();
  if (index <= 0) {
    outputs_->choseNone();
    if (index < 0) return;
    host_.stopPlaying();
    Start->setChecked(false);
    ShowPadState();
    return;
  }
  if (const MMResult code = outputs_->openChosen()) {
    ShowMidiError(code, "MidiOutPut error: ");
    return;
  }
  ShowOutputState();
}

void TJoyCntrl::CloseOutput() {
  if (MidiOut == 0) return;
  // What the buttons hold ends on the output it sounds on, before that output goes.
  host_.closeOutput();
  ShowOutputState();
  ShowPadState();
}

void TJoyCntrl::ShowMidiError(MMResult code, const char* caption) {
  char text[255] = {};
  QString message;
  if (services_.midiOutGetErrorText(code, text, sizeof text) == MMSYSERR_NOERROR) {
    message = QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, sizeof text)));
  } else {
    message = QStringLiteral("Unknown Error ") +
              QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
  }
  QMessageBox::critical(this, QString::fromLatin1(caption ? caption : "Midi Output Error"),
                        message);
}

// ---- Joystick messages ----

void TJoyCntrl::JoyMove(std::uint32_t lParam) {
  host_.joyMove(lParam);
  scheduleStatus();
  if (definitionsWindow_) {  // after the MIDI: the curve marks where the stick is
    definitionsWindow_->showPosition(0, static_cast<std::uint16_t>(lParam & 0xFFFF));
    definitionsWindow_->showPosition(1, static_cast<std::uint16_t>(lParam >> 16));
  }
}

void TJoyCntrl::JoyButtonDown(std::uint32_t wParam) {
  host_.joyButton(wParam, ButtonEvent::Press);
  scheduleStatus();
}

void TJoyCntrl::JoyButtonUp(std::uint32_t wParam) {
  host_.joyButton(wParam, ButtonEvent::Release);
  scheduleStatus();
}

void TJoyCntrl::JoyInput(std::uint32_t wParam, std::uint32_t lParam) {
  host_.joyInput(wParam, lParam);
  // After the MIDI: the curve marks where a further axis is.
  if (const unsigned index = wParam & 0xFF; definitionsWindow_ && wParam >> 8 == JOYINPUT_AXIS)
    definitionsWindow_->showPosition(index, static_cast<std::uint16_t>(lParam));
  scheduleStatus();
}

// ---- Side commands ----

void TJoyCntrl::AboutButtonClick() {
  if (AboutBox) AboutBox->exec();
}

void TJoyCntrl::HelpClick() {
  ShowHelp(this, 0);
}

void TJoyCntrl::ContextHelp() {
  for (const QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
    if (const int context = HelpContext(w)) {
      ShowHelp(this, context);
      return;
    }
  }
}

void TJoyCntrl::evSetJoy() {
  auto items = [](const DropDownList* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
    return names;
  };
  SetupContext setup{
      records_,
      items(XControllers),
      items(b1Controllers),
      [this] { return Capturing; },
      host_.joystick(),
      [this] {
        // The capture follows the new choice at once.
        if (Capturing) host_.captureRequest();
      },
      [this] { editDefinitions(); },
      [this] { return host_.followDeviceKind(); },
      [this] { host_.followRateMode(); },
      [this](unsigned axis, const ControllerTemplate& before) {
        if (EndReplacedNotes(services_, MidiOut, records_.further(InputKind::Axis, axis)->Slot,
                             before)) {
          setInputStatus(InputKind::Axis, axis, "Off");
          scheduleStatus();
        }
      },
      [this] { return host_.setTiltCentre(); }};
  // Each row's choice made in place, the main window's four inputs' too.
  DropDownList* const lists[] = {XControllers, YControllers, b1Controllers, b2Controllers};
  ChannelGroup* const channels[] = {xChan, YChan, b1Chan, b2Chan};
  setup.settingsFile = host_.settingsFile();
  setup.definitions = [this] { return host_.definitions(); };
  setup.reloadDefinitions = [this] { reloadDefinitions(); };
  setup.mainChoice = [lists](unsigned main) { return lists[main]->currentIndex(); };
  setup.chooseMain = [this, lists](unsigned main, int entry) {
    lists[main]->setCurrentIndex(entry);
    setControllers(lists[main]);
  };
  setup.setMainChannel = [channels](unsigned main, int channel) {
    channels[main]->setSelectedIndex(channel);
  };
  setup.soloed = [this](InputKind kind, unsigned index) {
    const auto solo = host_.soloed();
    return solo && solo->kind == kind && solo->index == index;
  };
  setup.setSolo = [this](InputKind kind, unsigned index, bool on) {
    if (on)
      host_.solo(kind, index);
    else
      host_.soloOff();
  };
  ShowJoystickTest(this, services_, &setup);
  if (auto* window = findChild<SetupWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
    window->showSets(sets_);
    window->showMusicInput(host_.music(), [this] { return host_.device().caps(); });
  }
}

// ---- Close ----

void TJoyCntrl::closeEvent(QCloseEvent* event) {
  Close();
  event->accept();
}

void TJoyCntrl::Close() {
  if (closed_) return;  // a second request while an error box of the first is open
  closed_ = true;
  host_.stopFollowing();
  host_.stopCapture();
  CloseOutput();
  SaveSettings();
}

void TJoyCntrl::SaveSettings() {
  // Closed before its first start (a signal at once) it has loaded nothing to save.
  if (!initialised_) return;
  settings_.save(outputs_->choice(), this);
}

}  // namespace korvane
