// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/EngineHost.h"

#include <chrono>
#include <utility>

#include "engine/AxisMapping.h"
#include "engine/PlayingOptions.h"
#include "engine/ShiftLayer.h"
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
  // The load leaves in the records what the window's controls' handlers would.
  loaded.shown = LoadSettings(profile, counts, records_);
  gamepadRead_ = ReadGamepadSettings(profile, counts);
  loaded.output = LoadOutputChoice(profile);
  ApplyGamepadSettings(gamepadRead_, records_);
  layerRead_ = layerKept_ = ReadShiftLayer(profile, counts);
  ApplyShiftLayer(layerRead_, records_);
  loaded.joystick = gamepadRead_.joystick;
  loaded.gamepad = gamepadRead_;
  joystick_ = loaded.joystick;
  device_.setUpsRead(gamepadRead_);
  return loaded;
}

SaveResult EngineHost::save(const SavedControls& controls, const GamepadSettings& gamepad,
                            const std::optional<OutputChoice>& output) const {
  if (unreadable_) return {};  // what it could not read it must not replace
  PrivateProfile profile(settingsFile_);
  // The gamepad's own keys (the playing options among them) and the output only where the
  // user changed them, so that an untouched file keeps its bytes; all in the one
  // replacement of the file.
  std::vector<IniDocument::Write> more = GamepadWrites(gamepadRead_, gamepad);
  ShiftLayerSettings layer = CurrentShiftLayer(records_, layerKept_);
  if (savedPlace_) {
    auto place = [this](DefinitionKind kind, auto& inputs) {
      for (LayerKeys& keys : inputs) keys.controller = savedPlace_(kind, keys.controller);
    };
    place(DefinitionKind::Slider, layer.axes);
    place(DefinitionKind::Slider, layer.padAxes);
    place(DefinitionKind::Button, layer.buttons);
    place(DefinitionKind::Button, layer.hatDirections);
    place(DefinitionKind::Button, layer.padButtons);
  }
  for (IniDocument::Write& write : ShiftLayerWrites(layerRead_, layer))
    more.push_back(std::move(write));
  if (output) {
    for (IniDocument::Write& write : OutputChoiceWrites(*output)) more.push_back(std::move(write));
  }
  return SaveSettings(profile, records_, controls, more);
}

void EngineHost::useShiftLayerLayout(bool pad) {
  UseShiftLayerLayout(layerKept_, records_, pad);
  CopyShiftTemplates(records_);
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
  JoyCaps caps;
  playingPad_ = capturing_ && services_.joyGetDevCaps(capturedJoy_, caps) == JOYERR_NOERROR
                    ? ChoiceOf(caps)
                    : JoystickChoice{};
}

const JoyCaps& EngineHost::followDeviceKind() {
  const bool padBefore = device_.kept().padLayout;
  const JoyCaps& caps = device_.follow(joystick_);
  if (device_.kept().padLayout != padBefore) useShiftLayerLayout(device_.kept().padLayout);
  followRateMode();
  return caps;
}

void EngineHost::releaseCapture() {
  services_.joyReleaseCapture(capturedJoy_);
}

void EngineHost::stopCapture() {
  ReleaseHeld(records_, services_, midiOut_, view_);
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
  JoyButton(records_, services_, midiOut_, wParam, event, view_);
}

void EngineHost::joyInput(std::uint32_t wParam, std::uint32_t lParam) {
  const std::uint32_t kind = wParam >> 8;
  const unsigned index = wParam & 0xFF;
  if (kind == JOYINPUT_AXIS) {
    JoyAxisMove(records_, services_, midiOut_, index, static_cast<std::uint16_t>(lParam), view_);
  } else if (kind == JOYINPUT_BUTTON || kind == JOYINPUT_HATDIRECTION) {
    JoyInputButton(records_, services_, midiOut_,
                   kind == JOYINPUT_BUTTON ? InputKind::Button : InputKind::HatDirection, index,
                   lParam != 0 ? ButtonEvent::Press : ButtonEvent::Release, view_);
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
