// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/EngineHost.h"

#include <chrono>
#include <utility>

#include "engine/AxisMapping.h"
#include "engine/PlayingOptions.h"
#include "settings/PrivateProfile.h"

namespace korvane {

namespace {

// A reset or close fails when the low 16 bits of its result are not 0; they are the error
// code told.
MMResult ErrorCode(MMResult result) {
  return result & 0xFFFF;
}

}  // namespace

EngineHost::EngineHost(MultimediaServices& services, Records& records,
                       std::filesystem::path settingsFile, StatusView& view, HostOwner& owner,
                       bool& capturing, MidiOutHandle& midiOut)
    : services_(services),
      records_(records),
      settingsFile_(std::move(settingsFile)),
      view_(view),
      owner_(owner),
      capturing_(capturing),
      midiOut_(midiOut) {
  rateClock_.start();
  rateTimer_.callOnTimeout([this] {
    TickRateAxes(records_, services_, midiOut_, std::chrono::milliseconds(rateClock_.elapsed()),
                 view_);
    owner_.rateTicked();
  });
  switchTimer_.setSingleShot(true);
  switchTimer_.callOnTimeout([this] { runSwitches(); });
}

EngineHost::~EngineHost() {
  // The capture posts to the target; it must not outlive it.
  services_.joyReleaseCapture(capturedJoy_);
}

// ---- Settings ----

EngineHost::Loaded EngineHost::load(ControllerListSink& lists) {
  // One read of the file for the definitions and the user's choices.
  const ProfileSnapshot profile = ReadSettingsFile(settingsFile_);
  Loaded loaded;
  if (profile.unreadable()) {
    // The run goes on with the defaults; the save must not replace what it never read.
    unreadable_ = true;
    loaded.unreadable = profile.reason();
  }
  const DefinitionCounts counts = ReadControllerDefinitions(
      MakeProfileReader(profile), records_.SliderTemplates, records_.ButtonTemplates, lists);
  loaded.definitions = ListDefinitions(MakeProfileReader(profile));
  loaded.counts = counts;
  // The load leaves in the records what the window's controls' handlers would.
  const SetUpRead read = readSetUp(profile, counts, false);
  loaded.shown = read.shown;
  gamepadRead_ = read.gamepad;
  loaded.output = LoadOutputChoice(profile);
  sets_.read(ReadSets(profile));
  loaded.joystick = gamepadRead_.joystick;
  loaded.gamepad = gamepadRead_;
  joystick_ = loaded.joystick;
  device_.setUpsRead(gamepadRead_);
  return loaded;
}

EngineHost::SetUpRead EngineHost::readSetUp(const ProfileSnapshot& profile,
                                            const DefinitionCounts& counts, bool padLayout) {
  SetUpRead read;
  read.shown = LoadSettings(profile, counts, records_);
  read.gamepad = ReadGamepadSettings(profile, counts);
  read.gamepad.padLayout = padLayout;
  ApplyGamepadSettings(read.gamepad, records_);
  return read;
}

SaveResult EngineHost::save(const SavedControls& controls, const GamepadSettings& gamepad,
                            const std::optional<OutputChoice>& output) const {
  if (unreadable_) return {};  // what it could not read it must not replace
  PrivateProfile profile(settingsFile_);
  // The gamepad's own keys and the output only where the user changed them, so that an
  // untouched file keeps its bytes; all in the one replacement of the file.
  std::vector<IniDocument::Write> more = setupWrites(gamepad);
  if (output) {
    for (IniDocument::Write& write : OutputChoiceWrites(*output)) more.push_back(std::move(write));
  }
  for (IniDocument::Write& write : sets_.closeWrites()) more.push_back(std::move(write));
  return SaveSettings(profile, records_, controls, more);
}

std::vector<IniDocument::Write> EngineHost::setupWrites(const GamepadSettings& gamepad) const {
  return GamepadWrites(gamepadRead_, gamepad);
}

// ---- Sets ----

EngineHost::SetUpRead EngineHost::useSet(int index, const DefinitionCounts& counts) {
  // What sounds ends on the definitions and channels that started it, before they change.
  buttons_.ended[0] = records_.b1Slot.Held;
  buttons_.ended[1] = records_.b2Slot.Held;
  for (std::size_t i = 0; i < records_.furtherButtons.size(); ++i)
    buttons_.ended[i + kMainInputs] = records_.furtherButtons[i].Slot.Held;
  for (std::size_t i = 0; i < records_.hatDirections.size(); ++i)
    hats_.ended[i] = records_.hatDirections[i].Slot.Held;
  ReleaseHeld(records_, services_, midiOut_, view_);
  const ProfileSnapshot set = SetupSnapshot(sets_.sets()[static_cast<std::size_t>(index)].keys);
  // The set-up of the device's kind plays on; the other waits in the device's keeping.
  SetUpRead read = readSetUp(set, counts, device_.setUps().padLayout);
  read.gamepad.joystick = joystick_;  // the pad that plays is no part of a set
  device_.setUpsRead(read.gamepad);
  sets_.setActive(index);
  return read;
}

SetKeys EngineHost::setupKeys(const SavedControls& controls, const GamepadSettings& gamepad) const {
  // The file as the close would leave it, of which a set keeps the set-up's sections.
  IniDocument document(ReadTextFile(settingsFile_).text);
  std::vector<IniDocument::Write> writes = SettingsWrites(records_, controls);
  for (IniDocument::Write& write : setupWrites(gamepad)) writes.push_back(std::move(write));
  document.applyWritable(writes);
  return SetupKeys(document);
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
    if (capturing_) owner_.padChoseSet(sets_.target(switchPresses_[i]));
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

void EngineHost::captureRequest() {
  followDeviceKind();
  const int found = joystick_.chosen() ? FindJoystick(joystick_, services_) : JOYSTICKID1;
  if (found < 0) {
    services_.joyReleaseCapture(capturedJoy_);
    capturing_ = false;
    return;
  }
  capturedJoy_ = static_cast<unsigned>(found);
  capturing_ = CaptureRequest(services_, captureTarget_, records_, capturedJoy_);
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
  const JoyCaps& caps = device_.follow(joystick_);
  followRateMode();
  return caps;
}

void EngineHost::releaseCapture() {
  services_.joyReleaseCapture(capturedJoy_);
}

void EngineHost::restartCapture() {
  if (!capturing_) return;
  services_.joyReleaseCapture(capturedJoy_);
  captureRequest();
  // Gone: the releases of what the buttons hold will never come.
  if (!capturing_) stopCapture();
}

void EngineHost::stopCapture() {
  ReleaseHeld(records_, services_, midiOut_, view_);
  buttons_.reset();
  hats_.reset();
  starting_ = false;
  switchCount_ = 0;
  switchTimer_.stop();
  capturing_ = false;
  services_.joyReleaseCapture(capturedJoy_);
}

void EngineHost::applyPlayRules(bool xPauseDown, bool yPauseDown, const ListSelection& selection) {
  ApplyStopRule(records_.xSlot, xPauseDown, capturing_);
  ApplyStopRule(records_.ySlot, yPauseDown, capturing_);
  ApplyFurtherStopRule(records_, capturing_);
  CopyTemplates(records_, selection);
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

// ---- The capture's messages ----

void EngineHost::dispatch(unsigned message, std::uint32_t wParam, std::uint32_t lParam) {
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
  JoyMove(records_, services_, midiOut_, lParam, view_);
}

void EngineHost::joyButton(std::uint32_t wParam, ButtonEvent event) {
  // A button of the two that must not play is taken out; the other plays as it came.
  if (wParam & JOY_BUTTON1CHG && !buttonPlays(InputKind::Button, 0, event))
    wParam &= ~JOY_BUTTON1CHG;
  if (wParam & JOY_BUTTON2CHG && !buttonPlays(InputKind::Button, 1, event))
    wParam &= ~JOY_BUTTON2CHG;
  JoyButton(records_, services_, midiOut_, wParam, event, view_);
}

void EngineHost::joyInput(std::uint32_t wParam, std::uint32_t lParam) {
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
  }
}

// ---- The output ----

void EngineHost::closeOutput() {
  if (midiOut_ == 0) return;
  // What the buttons hold ends on the output it sounds on, before that output goes.
  ReleaseHeld(records_, services_, midiOut_, view_);
  if (const MMResult code = ErrorCode(services_.midiOutReset(midiOut_)))
    owner_.outputError(code, "midiOutReset");
  if (const MMResult code = ErrorCode(services_.midiOutClose(midiOut_)))
    owner_.outputError(code, "midiOutClose");
  midiOut_ = 0;
}

void EngineHost::outputStateChanged(MidiOutState before, MidiOutState now) {
  if (before == MidiOutState::Lost && now == MidiOutState::Connected)
    ReleaseHeld(records_, services_, midiOut_, view_);
}

void EngineHost::panic() {
  SendPanic(services_, midiOut_, records_, view_);
}

}  // namespace korvane
