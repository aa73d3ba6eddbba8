// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/MusicInput.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// A note's rumble: long enough to be felt, short enough for a quick run of notes.
constexpr std::uint16_t kNoteRumbleMs = 80;

// A fully saturated colour at `hue` degrees.
std::array<std::uint8_t, 3> Hue(int hue) {
  hue = ((hue % 360) + 360) % 360;
  const int sector = hue / 60, within = (hue % 60) * 255 / 60;
  const auto up = static_cast<std::uint8_t>(within), down = static_cast<std::uint8_t>(255 - within);
  switch (sector) {
    case 0:
      return {255, up, 0};
    case 1:
      return {down, 255, 0};
    case 2:
      return {0, 255, up};
    case 3:
      return {0, down, 255};
    case 4:
      return {up, 0, 255};
    default:
      return {255, 0, down};
  }
}

bool OnChannel(int chosen, unsigned channel) {
  return chosen == 0 || chosen == static_cast<int>(channel) + 1;
}

}  // namespace

std::array<std::uint8_t, 3> ControllerColour(int value) {
  return Hue(std::clamp(value, 0, 127) * 300 / 127);
}

std::array<std::uint8_t, 3> NoteColour(int note) {
  return Hue((note % 12) * 30);
}

std::array<std::uint8_t, 3> SetColour(int index) {
  // Eight that tell each other apart at a glance; no set: white.
  constexpr std::array<std::uint8_t, 3> kSets[8] = {{255, 0, 0},   {0, 255, 0},   {0, 64, 255},
                                                    {255, 200, 0}, {255, 0, 255}, {0, 255, 255},
                                                    {255, 96, 0},  {160, 0, 255}};
  if (index < 0) return {255, 255, 255};
  return kSets[index % 8];
}

std::array<std::uint8_t, 3> OctaveColour(int shift) {
  return Hue(120 + 30 * std::clamp(shift, -kShiftOctaves, kShiftOctaves));
}

std::array<std::uint8_t, 3> ShiftColour(bool shifted) {
  return shifted ? std::array<std::uint8_t, 3>{255, 96, 0}
                 : std::array<std::uint8_t, 3>{0, 64, 255};
}

std::uint16_t RumbleStrength(int velocity) {
  return static_cast<std::uint16_t>(std::clamp(velocity, 1, 127) * 65535 / 127);
}

MusicInput::~MusicInput() {
  close();
  if (now_.followClock) services_.clockFollowInput(false);
}

void MusicInput::read(const MidiInSettings& read) {
  close();
  read_ = now_ = read;
  const InputChoice input = now_.input;
  now_.input = {};
  choose(input);
}

void MusicInput::close() {
  if (handle_ == 0) return;
  services_.midiInClose(handle_);
  handle_ = 0;
}

MMResult MusicInput::choose(const InputChoice& input) {
  close();
  now_.input = input;
  MMResult code = MMSYSERR_NOERROR;
  if (input.kind) {
    const unsigned id = services_.midiInFindDevice(*input.kind, input.name);
    code = id == kNoMidiDevice ? MMSYSERR_BADDEVICEID
                               : services_.midiInOpen(&handle_, id, *this) & 0xFFFF;
    if (code != MMSYSERR_NOERROR) handle_ = 0;
  }
  followClockNow();
  return code;
}

void MusicInput::followClock(bool on) {
  now_.followClock = on;
  followClockNow();
}

void MusicInput::followClockNow() {
  services_.clockFollowInput(now_.followClock && handle_ != 0);
}

void MusicInput::setFeedback(const PadFeedbackChoice& feedback) {
  now_.feedback = feedback;
  lit_ = false;  // a light chosen anew shows at once
  followState();
}

MidiOutState MusicInput::state() const {
  return handle_ ? services_.midiInGetState(handle_) : MidiOutState::Lost;
}

void MusicInput::playing(bool capturing, unsigned joy) {
  capturing_ = capturing;
  joy_ = joy;
  lit_ = false;
  followState();
}

bool MusicInput::showsState() const {
  const LightFrom light = now_.feedback.light;
  return light == LightFrom::Set || light == LightFrom::Octave || light == LightFrom::Shift;
}

void MusicInput::followState() {
  if (!capturing_ || !showsState()) return;
  switch (now_.feedback.light) {
    case LightFrom::Set:
      show(SetColour(sets_.active()));
      break;
    case LightFrom::Octave:
      show(OctaveColour(records_.Play.OctaveShift));
      break;
    default:
      show(ShiftColour(records_.ShiftsHeld != 0));
      break;
  }
}

void MusicInput::show(const Colour& colour) {
  if (lit_ && colour == shown_) return;
  JoyFeedback feedback;
  feedback.light = true;
  feedback.red = colour[0];
  feedback.green = colour[1];
  feedback.blue = colour[2];
  if (services_.joyFeedback(joy_, feedback) != JOYERR_NOERROR) return;
  lit_ = true;
  shown_ = colour;
}

void MusicInput::midiInMessage(std::uint32_t message, std::int64_t /*atNs*/) {
  if (!capturing_) return;
  const unsigned kind = message & 0xF0, channel = message & 0x0F;
  const int first = static_cast<int>(message >> 8 & 0x7F),
            second = static_cast<int>(message >> 16 & 0x7F);
  const PadFeedbackChoice& f = now_.feedback;
  JoyFeedback feedback;
  if (kind == 0x90 && second > 0) {
    if (f.rumble == RumbleFrom::Notes && OnChannel(f.rumbleChannel, channel)) {
      feedback.rumbleMs = kNoteRumbleMs;
      feedback.rumbleStrength = RumbleStrength(second);
    }
    if (f.light == LightFrom::Notes && OnChannel(f.lightChannel, channel)) {
      const Colour colour = NoteColour(first);
      feedback.light = true;
      feedback.red = colour[0], feedback.green = colour[1], feedback.blue = colour[2];
    }
  } else if (kind == 0xB0 && f.light == LightFrom::Controller && first == f.lightController &&
             OnChannel(f.lightChannel, channel)) {
    const Colour colour = ControllerColour(second);
    feedback.light = true;
    feedback.red = colour[0], feedback.green = colour[1], feedback.blue = colour[2];
  }
  if (!feedback.rumbleMs && !feedback.light) return;
  if (services_.joyFeedback(joy_, feedback) != JOYERR_NOERROR) return;
  ++answered_;
  if (feedback.light) {
    lit_ = true;
    shown_ = {feedback.red, feedback.green, feedback.blue};
  }
}

}  // namespace korvane
