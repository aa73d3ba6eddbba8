// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/EngineHost.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "engine/Arpeggio.h"
#include "engine/AxisMapping.h"
#include "engine/NotePlayer.h"
#include "engine/PlayingOptions.h"
#include "engine/Solo.h"
#include "settings/PrivateProfile.h"
#include "settings/TempoSettings.h"

namespace korvane {

namespace {

// A reset or close fails when the low 16 bits of its result are not 0; they are the error
// code told.
MMResult ErrorCode(MMResult result) {
  return result & 0xFFFF;
}

// How often the open output's state is looked at: a cheap question to the services.
constexpr int kOutputLookMs = 250;

// The host's thread check is on in debug builds and in builds with the tests.
#if !defined(NDEBUG) || defined(KORVANE_THREAD_CHECKS)
constexpr bool kThreadChecks = true;
#else
constexpr bool kThreadChecks = false;
#endif

EngineHost::PlayChoices ChoicesOf(const LoadedSettings& shown) {
  return {shown.x.pauseDown,
          shown.y.pauseDown,
          {shown.x.definition, shown.y.definition, shown.b1.definition, shown.b2.definition}};
}

}  // namespace

EngineHost::EngineHost(MultimediaServices& services, Records& records,
                       std::filesystem::path settingsFile, StatusView& view, HostOwner& owner)
    : services_(services),
      records_(records),
      settingsFile_(std::move(settingsFile)),
      view_(*this, view),
      owner_(owner),
      thread_(std::this_thread::get_id()) {
  rateClock_.start();
  rateTimer_.callOnTimeout([this] {
    TickRateAxes(records_, services_, midiOut_, std::chrono::milliseconds(rateClock_.elapsed()),
                 view_);
    owner_.rateTicked();
  });
  switchTimer_.setSingleShot(true);
  switchTimer_.callOnTimeout([this] { runSwitches(); });
  outputTimer_.callOnTimeout([this] { followOutput(); });
  services_.clockSetTarget(&clockListener_);
}

EngineHost::~EngineHost() {
  // The capture and the clock post to their targets; they must not outlive them.
  services_.joyReleaseCapture(capturedJoy_);
  EndArpeggio(records_, services_, midiOut_);
  services_.clockSetTarget(nullptr);
}

void EngineHost::onOwnThread(const char* step) const {
  if (!kThreadChecks || std::this_thread::get_id() == thread_) return;
  std::fprintf(stderr, "korvane: EngineHost::%s ran on a thread other than its host's\n", step);
  std::abort();
}

void EngineHost::setPlaying(bool capturing, MidiOutHandle output) {
  onOwnThread("setPlaying");
  if (capturing == capturing_ && output == midiOut_) return;
  const bool captureChanged = capturing != capturing_;
  capturing_ = capturing;
  midiOut_ = output;
  if (captureChanged) music_.playing(capturing_, capturedJoy_);
  owner_.playingChanged(capturing_, midiOut_);
}

// ---- Settings ----

EngineHost::Loaded EngineHost::load() {
  // One read of the file for the definitions and the user's choices.
  const ProfileSnapshot profile = ReadSettingsFile(settingsFile_);
  Loaded loaded;
  if (profile.unreadable()) {
    // The run goes on with the defaults; the save must not replace what it never read.
    unreadable_ = true;
    loaded.unreadable = profile.reason();
  }
  names_ = {};
  const DefinitionCounts counts = ReadControllerDefinitions(
      MakeProfileReader(profile), records_.SliderTemplates, records_.ButtonTemplates, names_);
  loaded.definitions = ListDefinitions(MakeProfileReader(profile));
  definitions_ = loaded.definitions;
  loaded.counts = counts;
  // The load leaves in the records what the window's controls' handlers would.
  SetUpRead read = readSetUp(profile, loaded.definitions, false);
  if (profile.missing()) {
    // A new file: what it plays beyond the read's defaults, saved at the close as a change.
    UseNewFileDefaults(read.gamepad);
    ApplyGamepadSettings(read.gamepad, records_);
  }
  loaded.shown = read.shown;
  choices_ = ChoicesOf(read.shown);
  // The places as the file holds them, so that the close writes those that followed their
  // definitions elsewhere.
  gamepadRead_ = ReadGamepadSettings(profile, counts);
  gamepadRead_.names = read.gamepad.names;
  loaded.output = LoadOutputChoice(profile);
  tempoRead_ = ReadTempo(profile);
  services_.clockSetTempo(tempoRead_);
  music_.read(ReadMidiInSettings(profile));
  sets_.read(ReadSets(profile));
  joystick_ = read.gamepad.joystick;
  device_.setUpsRead(read.gamepad);
  if (!unreadable_) followFile();
  return loaded;
}

EngineHost::SetUpRead EngineHost::readSetUp(const ProfileSnapshot& profile,
                                            const std::vector<ListedDefinition>& definitions,
                                            bool padLayout, const SetUpBase* base) {
  const DefinitionCounts counts{CountOf(definitions, DefinitionKind::Slider),
                                CountOf(definitions, DefinitionKind::Button)};
  SetUpRead read;
  read.shown = LoadSettings(profile, counts, records_, base ? &base->shown : nullptr);
  read.gamepad = base ? ReadGamepadSettings(profile, counts, base->gamepad)
                      : ReadGamepadSettings(profile, counts);
  read.gamepad.padLayout = padLayout;
  ListSelection main{read.shown.x.definition, read.shown.y.definition, read.shown.b1.definition,
                     read.shown.b2.definition};
  read.gamepad.names = FollowNamedChoices(profile, definitions, read.gamepad, main);
  read.shown.x.definition = main.x;
  read.shown.y.definition = main.y;
  read.shown.b1.definition = main.b1;
  read.shown.b2.definition = main.b2;
  ApplyGamepadSettings(read.gamepad, records_);
  return read;
}

SaveResult EngineHost::save(const std::optional<OutputChoice>& output) const {
  if (unreadable_) return {};  // what it could not read it must not replace
  PrivateProfile profile(settingsFile_);
  // The gamepad's own keys and the output only where the user changed them, so that an
  // untouched file keeps its bytes; all in the one replacement of the file.
  std::vector<IniDocument::Write> more = setupWrites(savedGamepadSettings());
  if (output) {
    for (IniDocument::Write& write : OutputChoiceWrites(*output)) more.push_back(std::move(write));
  }
  for (IniDocument::Write& write : sets_.closeWrites()) more.push_back(std::move(write));
  for (IniDocument::Write& write : TempoWrites(tempoRead_, services_.clockGetTempo()))
    more.push_back(std::move(write));
  for (IniDocument::Write& write : music_.writes()) more.push_back(std::move(write));
  return SaveSettings(profile, records_, savedControls(), more);
}

std::vector<IniDocument::Write> EngineHost::setupWrites(const GamepadSettings& gamepad) const {
  return GamepadWrites(gamepadRead_, gamepad);
}

// ---- Sets ----

void EngineHost::useSet(int index) {
  if (index < 0 || index >= static_cast<int>(sets_.sets().size())) return;
  onOwnThread("useSet");
  const std::uint16_t resolution = records_.ResolutionValue;
  const std::uint16_t period = records_.PeriodValue;
  endSolo();  // another set: its inputs may be other ones
  // What sounds ends on the definitions and channels that started it, before they change.
  buttons_.ended[0] = records_.b1Slot.Held;
  buttons_.ended[1] = records_.b2Slot.Held;
  for (std::size_t i = 0; i < records_.furtherButtons.size(); ++i)
    buttons_.ended[i + kMainInputs] = records_.furtherButtons[i].Slot.Held;
  for (std::size_t i = 0; i < records_.hatDirections.size(); ++i)
    hats_.ended[i] = records_.hatDirections[i].Slot.Held;
  ReleaseHeld(records_, services_, midiOut_, view_);
  const SetupSet& chosen = sets_.sets()[static_cast<std::size_t>(index)];
  const ProfileSnapshot set = SetupSnapshot(chosen.keys);
  // A set saved whole is the whole set-up; one that names only some keys (written by hand)
  // leaves every other as it plays.
  std::optional<SetUpBase> base;
  if (!chosen.whole)
    base = SetUpBase{ShownSettings(records_, savedControls()), savedGamepadSettings()};
  // The set-up of the device's kind plays on; the other waits in the device's keeping.
  SetUpRead read =
      readSetUp(set, definitions_, device_.setUps().padLayout, base ? &*base : nullptr);
  read.gamepad.joystick = joystick_;  // the pad that plays is no part of a set
  device_.setUpsRead(read.gamepad);
  sets_.setActive(index);
  choices_ = ChoicesOf(read.shown);
  // The capture's threshold and period are the set's from now on.
  if (resolution != records_.ResolutionValue || period != records_.PeriodValue) restartCapture();
  // The set plays at once: its definitions copied into the slots, its stop rules, as a
  // Start leaves them.
  applyPlayRules();
  music_.followState();
  owner_.setSwitched(read.shown);
}

SetKeys EngineHost::setupKeys() const {
  // The file as the close would leave it, of which a set keeps the set-up's sections.
  IniDocument document(ReadTextFile(settingsFile_).text);
  std::vector<IniDocument::Write> writes = SettingsWrites(records_, savedControls());
  const GamepadSettings gamepad = savedGamepadSettings();
  for (IniDocument::Write& write : setupWrites(gamepad)) writes.push_back(std::move(write));
  // A set names what every choice plays, so that it plays the same after a hand edit.
  for (IniDocument::Write& write : ChoiceNameWrites({}, gamepad.names))
    writes.push_back(std::move(write));
  document.applyWritable(writes);
  return SetupKeys(document);
}

namespace {

constexpr const char* kNoSetPlays = "No set plays: choose one first.";

}  // namespace

std::string EngineHost::saveSet(const std::string& name) {
  if (std::string problem = SetNameProblem(name); !problem.empty()) return problem;
  if (unreadable_)
    return "The settings file could not be read at the start: nothing is saved into it.";
  PrivateProfile file(settingsFile_);
  std::string error;
  if (!sets_.save(file, {name, setupKeys(), {}, true}, &error))
    return "The set could not be saved to " + file.path().string() + ": " + error;
  return {};
}

std::string EngineHost::exportSet(int index, const std::filesystem::path& file) const {
  if (index < 0 || index >= static_cast<int>(sets_.sets().size())) return kNoSetPlays;
  std::string error;
  if (!ExportSet(file, sets_.sets()[static_cast<std::size_t>(index)], &error))
    return "The set could not be written to " + file.string() + ": " + error;
  return {};
}

std::string EngineHost::importSet(const SetupSet& set) {
  if (std::string problem = SetNameProblem(set.name); !problem.empty()) return problem;
  if (unreadable_)
    return "The settings file could not be read at the start: nothing is saved into it.";
  PrivateProfile file(settingsFile_);
  std::string error;
  if (!sets_.save(file, set, &error))
    return "The set could not be saved to " + file.path().string() + ": " + error;
  useSet(sets_.find(set.name));
  return {};
}

std::string EngineHost::renameSet(int index, const std::string& name) {
  if (index < 0) return kNoSetPlays;
  if (std::string problem = SetNameProblem(name); !problem.empty()) return problem;
  PrivateProfile file(settingsFile_);
  std::string error;
  if (!sets_.rename(file, index, name, &error)) return error;
  return {};
}

std::string EngineHost::deleteSet(int index) {
  if (index < 0) return kNoSetPlays;
  PrivateProfile file(settingsFile_);
  std::string error;
  if (!sets_.remove(file, index, &error)) return error;
  return {};
}

std::string EngineHost::setSetButton(int index, const std::string& button) {
  if (index < 0) return kNoSetPlays;
  PrivateProfile file(settingsFile_);
  std::string error;
  if (!sets_.setButton(file, index, button, &error)) return error;
  return {};
}

bool EngineHost::buttonPlays(InputKind kind, unsigned index, ButtonEvent event) {
  const bool press = event == ButtonEvent::Press;
  auto follow = [&](auto& held) {
    if (index >= held.down.size()) return true;
    if (starting_ && held.toldAgain[index]) {
      held.toldAgain[index] = false;
      if (press) return false;  // held across the new capture: no new press
    }
    held.down[index] = press;
    if (!held.ended[index]) return true;
    held.ended[index] = false;  // a press plays again; the switch played the release
    return press;
  };
  if (!(kind == InputKind::HatDirection ? follow(hats_) : follow(buttons_))) return false;
  if (kind != InputKind::Button || !sets_.switches(index)) return true;
  // Switched once the messages of this delivery are handed out: one press, one switch.
  if (press && switchCount_ < switchPresses_.size()) {
    switchPresses_[switchCount_++] = static_cast<std::uint8_t>(index);
    switchTimer_.start(0);
  }
  return false;
}

void EngineHost::runSwitches() {
  for (std::size_t i = 0; i < switchCount_; ++i) {
    // Each press steps from the set the last one left.
    if (capturing_) useSet(sets_.target(switchPresses_[i]));
  }
  switchCount_ = 0;
}

void EngineHost::endCaptureStart() {
  starting_ = false;
  auto released = [this](auto& held, InputKind kind) {
    for (unsigned i = 0; i < held.toldAgain.size(); ++i) {
      if (!held.toldAgain[i]) continue;
      held.toldAgain[i] = false;
      if (!buttonPlays(kind, i, ButtonEvent::Release)) continue;
      if (kind == InputKind::Button && i < kMainInputs)
        JoyButton(records_, services_, midiOut_, i == 0 ? JOY_BUTTON1CHG : JOY_BUTTON2CHG,
                  ButtonEvent::Release, view_);
      else
        JoyInputButton(records_, services_, midiOut_, kind, i, ButtonEvent::Release, view_);
    }
  };
  released(buttons_, InputKind::Button);
  released(hats_, InputKind::HatDirection);
}

// ---- The capture ----

void EngineHost::captureRequest(bool samePad) {
  // Captured again as it plays: the pad that plays stays while it is there.
  const JoystickChoice kept = samePad ? keptPad() : JoystickChoice{};
  device_.follow(joystick_, kept);
  followRateMode();
  const int there = PlayingNumber(joystick_, services_, kept);
  const int found = there >= 0 || joystick_.chosen() ? there : static_cast<int>(JOYSTICKID1);
  if (found < 0) {
    services_.joyReleaseCapture(capturedJoy_);
    setPlaying(false, midiOut_);
    return;
  }
  capturedJoy_ = static_cast<unsigned>(found);
  setPlaying(CaptureRequest(records_, services_, captureTarget_, capturedJoy_), midiOut_);
  // A capture begins by telling the buttons held: those held already are no news.
  buttons_.toldAgain = capturing_ ? buttons_.down : decltype(buttons_.down){};
  hats_.toldAgain = capturing_ ? hats_.down : decltype(hats_.down){};
  starting_ = buttons_.toldAgain.any() || hats_.toldAgain.any();
  JoyCaps caps;
  playingPad_ = capturing_ && services_.joyGetDevCaps(capturedJoy_, caps) == JOYERR_NOERROR
                    ? ChoiceOf(caps)
                    : JoystickChoice{};
}

const JoyCaps& EngineHost::followDeviceKind() {
  const JoyCaps& caps = device_.follow(joystick_, keptPad());
  followRateMode();
  return caps;
}

bool EngineHost::startPlaying() {
  captureRequest();
  applyPlayRules();
  return capturing_;
}

void EngineHost::stopPlaying() {
  stopCapture();
  applyPlayRules();
}

void EngineHost::moveCapture(const std::function<void()>& remake) {
  services_.joyReleaseCapture(capturedJoy_);
  remake();
  captureRequest(true);
}

void EngineHost::restartCapture() {
  if (!capturing_) return;
  services_.joyReleaseCapture(capturedJoy_);
  captureRequest(true);
  // Gone: the releases of what the buttons hold will never come.
  if (!capturing_) stopCapture();
}

void EngineHost::stopCapture() {
  endSolo();
  SoloForgetHeld(records_);  // their releases will never come
  ReleaseHeld(records_, services_, midiOut_, view_);
  buttons_.reset();
  hats_.reset();
  starting_ = false;
  switchCount_ = 0;
  switchTimer_.stop();
  setPlaying(false, midiOut_);
  services_.joyReleaseCapture(capturedJoy_);
}

void EngineHost::setPause(Axis axis, bool down) {
  (axis == Axis::Horizontal ? choices_.xPause : choices_.yPause) = down;
  ApplyStopRule(axis == Axis::Horizontal ? records_.xSlot : records_.ySlot, down, capturing_);
}

bool EngineHost::chooseDefinition(int input, int index) {
  int* const lists[] = {&choices_.lists.x, &choices_.lists.y, &choices_.lists.b1,
                        &choices_.lists.b2};
  ControlSlot* const inputSlots[] = {&records_.xSlot, &records_.ySlot, &records_.b1Slot,
                                     &records_.b2Slot};
  if (input < 0 || input >= static_cast<int>(std::size(inputSlots))) return false;
  *lists[input] = index;
  const bool axis = input < kMainInputs;
  ControlSlot& slot = *inputSlots[input];
  const ControllerTemplate before = slot.Template;
  CopyTemplate(slot, axis ? records_.SliderTemplates : records_.ButtonTemplates, index);
  // A note the axis's old definition sounds ends now, not at the stick's next movement.
  return axis && EndReplacedNotes(services_, midiOut_, slot, before);
}

void EngineHost::applyPlayRules() {
  ApplyStopRule(records_.xSlot, choices_.xPause, capturing_);
  ApplyStopRule(records_.ySlot, choices_.yPause, capturing_);
  ApplyFurtherStopRule(records_, capturing_);
  CopyTemplates(records_, choices_.lists);
  // Rate-mode axes move on a clock while capturing; a stick held at the stop moves nothing.
  RestRateAxes(records_);
  followRateMode();
}

void EngineHost::followRateMode() {
  if (!capturing_ || !AnyRateAxis(records_))
    rateTimer_.stop();
  else if (!rateTimer_.isActive())
    rateTimer_.start(kRateTickEvery);
}

// ---- Solo ----

void EngineHost::solo(InputKind kind, unsigned index) {
  onOwnThread("solo");
  if (records_.Solo.On && records_.Solo.Kind == kind && records_.Solo.Index == index) return;
  SoloOn(records_, services_, midiOut_, kind, index, view_);
  music_.followState();  // a held shift ended: a light that shows it follows
  owner_.soloChanged();
}

void EngineHost::soloOff() {
  onOwnThread("soloOff");
  endSolo();
}

void EngineHost::endSolo() {
  if (!records_.Solo.On) return;
  SoloOff(records_, services_, midiOut_, view_);
  owner_.soloChanged();
}

std::optional<EngineHost::SoloInput> EngineHost::soloed() const {
  if (!records_.Solo.On) return std::nullopt;
  return SoloInput{records_.Solo.Kind, records_.Solo.Index};
}

// ---- The capture's messages ----

void EngineHost::dispatch(unsigned message, std::uint32_t wParam, std::uint32_t lParam) {
  onOwnThread("dispatch");
  switch (message) {
    case MM_JOY1MOVE:
      if (starting_) endCaptureStart();
      joyMove(lParam);
      break;
    case MM_JOY1BUTTONDOWN:
      joyButton(wParam, ButtonEvent::Press);
      break;
    case MM_JOY1BUTTONUP:
      joyButton(wParam, ButtonEvent::Release);
      break;
    case MM_JOYINPUT:
      joyInput(wParam, lParam);
      break;
    default:
      break;
  }
}

void EngineHost::joyMove(std::uint32_t lParam) {
  onOwnThread("joyMove");
  JoyMove(records_, services_, midiOut_, lParam, view_);
}

void EngineHost::joyButton(std::uint32_t wParam, ButtonEvent event) {
  onOwnThread("joyButton");
  // A button of the two that must not play is taken out; the other plays as it came.
  if (wParam & JOY_BUTTON1CHG && !buttonPlays(InputKind::Button, 0, event))
    wParam &= ~JOY_BUTTON1CHG;
  if (wParam & JOY_BUTTON2CHG && !buttonPlays(InputKind::Button, 1, event))
    wParam &= ~JOY_BUTTON2CHG;
  JoyButton(records_, services_, midiOut_, wParam, event, view_);
  // The octave shift or the shift layer may have changed: a light that shows them follows.
  music_.followState();
}

void EngineHost::joyInput(std::uint32_t wParam, std::uint32_t lParam) {
  onOwnThread("joyInput");
  const std::uint32_t kind = wParam >> 8;
  const unsigned index = wParam & 0xFF;
  if (kind == JOYINPUT_AXIS) {
    if (lParam & JOYINPUT_MORE)
      WaitAxisMove(records_, index, static_cast<std::uint16_t>(lParam));
    else
      JoyAxisMove(records_, services_, midiOut_, index, static_cast<std::uint16_t>(lParam), view_);
  } else if (kind == JOYINPUT_DEVICE) {
    JoyDevice(records_, services_, midiOut_, lParam != 0, view_);
  } else if (kind == JOYINPUT_BUTTON || kind == JOYINPUT_HATDIRECTION) {
    const ButtonEvent event = lParam != 0 ? ButtonEvent::Press : ButtonEvent::Release;
    const InputKind input = kind == JOYINPUT_BUTTON ? InputKind::Button : InputKind::HatDirection;
    if (!buttonPlays(input, index, event)) return;
    JoyInputButton(records_, services_, midiOut_, input, index, event, view_);
    if (kind == JOYINPUT_BUTTON && lParam != 0 && capturing_) device_.pressed(capturedJoy_, index);
    music_.followState();
  }
}

// ---- The output ----

MMResult EngineHost::openOutput(unsigned id) {
  closeOutput();
  MidiOutHandle handle = 0;
  const MMResult code = ErrorCode(services_.midiOutOpen(&handle, id));
  if (code != MMSYSERR_NOERROR) return code;
  outputState_ = services_.midiOutGetState(handle);
  everConnected_ = outputState_ == MidiOutState::Connected;
  setPlaying(capturing_, handle);
  outputTimer_.start(kOutputLookMs);
  return MMSYSERR_NOERROR;
}

MMResult EngineHost::openOutput(const OutputChoice& choice) {
  const unsigned id =
      choice.kind ? services_.midiOutFindDevice(*choice.kind, choice.name) : kNoMidiDevice;
  return id == kNoMidiDevice ? MMSYSERR_BADDEVICEID : openOutput(id);
}

void EngineHost::followOutput() {
  if (midiOut_ == 0) return;
  const MidiOutState now = services_.midiOutGetState(midiOut_);
  if (now == outputState_) return;
  const MidiOutState before = std::exchange(outputState_, now);
  everConnected_ = everConnected_ || now == MidiOutState::Connected;
  if (before == MidiOutState::Lost && now == MidiOutState::Connected)
    ReleaseHeld(records_, services_, midiOut_, view_);
  owner_.outputStateChanged(before, now);
}

void EngineHost::closeOutput() {
  if (midiOut_ == 0) return;
  endSolo();
  // What the buttons hold ends on the output it sounds on, before that output goes.
  ReleaseHeld(records_, services_, midiOut_, view_);
  if (const MMResult code = ErrorCode(services_.midiOutReset(midiOut_)))
    owner_.outputError(code, "midiOutReset");
  if (const MMResult code = ErrorCode(services_.midiOutClose(midiOut_)))
    owner_.outputError(code, "midiOutClose");
  outputTimer_.stop();
  outputState_ = MidiOutState::Connected;
  setPlaying(capturing_, 0);
}

void EngineHost::panic() {
  onOwnThread("panic");
  SendPanic(records_, services_, midiOut_, view_);
}

// ---- The tempo clock ----

void EngineHost::clockTick(std::uint32_t generation, std::int64_t position) {
  onOwnThread("clockTick");
  ArpeggioTick(records_, services_, midiOut_, generation, position, view_);
}

void EngineHost::ClockListener::clockStopped() {
  host_.onOwnThread("clockStopped");
  ArpeggioClockStopped(host_.records_, host_.services_, host_.midiOut_);
}

}  // namespace korvane
