// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/PlayingDevice.h"

#include <cstdint>

#include "engine/CaptureControl.h"
#include "engine/PlayingOptions.h"
#include "engine/ShiftLayer.h"
#include "host/EngineHost.h"

namespace korvane {

int PlayingNumber(const JoystickChoice& chosen, MultimediaServices& services,
                  const JoystickChoice& kept) {
  if (kept.chosen())
    if (const int found = FindJoystick(kept, services); found >= 0) return found;
  if (chosen.chosen())
    if (const int found = FindJoystick(chosen, services); found >= 0) return found;
  return services.joyGetNumDevs() ? static_cast<int>(JOYSTICKID1) : -1;
}

bool FollowPresentPad(EngineHost& host) {
  if (!host.capturing()) return false;
  const JoystickChoice& playing = host.playingPad();
  MultimediaServices& services = host.services();
  // A device that gave no name cannot be told from another: its capture follows it alone.
  if (!playing.chosen() || FindJoystick(playing, services) >= 0) return false;
  if (PlayingNumber(host.joystick(), services) < 0) return false;  // none there: wait
  host.stopCapture();
  host.startPlaying();
  return true;
}

bool PlaysInPlaceOfChoice(const EngineHost& host) {
  const JoystickChoice& chosen = host.joystick();
  return host.capturing() && chosen.chosen() && host.playingPad().chosen() &&
         !IsChoice(chosen, host.playingPad());
}

namespace {

// A colour for each MIDI channel, around the colour wheel, so that neighbours differ.
constexpr std::uint8_t kChannelColours[16][3] = {
    {255, 0, 0},     {255, 128, 0},   {255, 255, 0},   {128, 255, 0},  {0, 255, 0},   {0, 255, 128},
    {0, 255, 255},   {0, 128, 255},   {0, 0, 255},     {128, 0, 255},  {255, 0, 255}, {255, 0, 128},
    {255, 255, 255}, {255, 160, 160}, {160, 255, 160}, {160, 160, 255}};
constexpr std::uint16_t kRumbleMs = 60;

}  // namespace

const JoyCaps& PlayingDevice::follow(const JoystickChoice& joystick, const JoystickChoice& kept) {
  const int found = PlayingNumber(joystick, services_, kept);
  JoyCaps caps;
  if (found < 0 || services_.joyGetDevCaps(static_cast<unsigned>(found), caps) != JOYERR_NOERROR)
    return caps_;
  caps_ = caps;
  const bool pad = caps.padMake != PadMake::None;
  if (setUps_.padLayout == pad) return caps_;
  UseGamepadLayout(setUps_, records_, pad);
  // A Start copied the templates of the set-up held then; the new one plays at once. Each
  // set-up has its own playing options: its splits play and its rate axes start afresh.
  CopyFurtherTemplates(records_);
  CopyShiftTemplates(records_);
  RestRateAxes(records_);
  return caps_;
}

bool PlayingDevice::setTiltCentre(const JoystickChoice& joystick, const JoystickChoice& kept) {
  const int found = PlayingNumber(joystick, services_, kept);
  JoyInfoEx info;
  if (found < 0 || services_.joyGetPosEx(static_cast<unsigned>(found), info) != JOYERR_NOERROR)
    return false;
  records_.TiltCentre = info.tilt;
  // The capture keeps it for the next captures too; one running plays around it at once.
  services_.joySetTiltCentre(static_cast<unsigned>(found), info.tilt);
  return true;
}

void PlayingDevice::pressed(unsigned joy, unsigned button) {
  const FurtherInput* input = records_.further(InputKind::Button, button);
  if (!input || !(input->Slot.Rumble || input->Slot.Light)) return;
  JoyFeedback feedback;
  if (input->Slot.Rumble) feedback.rumbleMs = kRumbleMs;
  if (input->Slot.Light) {
    const auto& colour = kChannelColours[input->Slot.Channel & 15];
    feedback = {feedback.rumbleMs, true, colour[0], colour[1], colour[2]};
  }
  services_.joyFeedback(joy, feedback);
}

}  // namespace korvane
