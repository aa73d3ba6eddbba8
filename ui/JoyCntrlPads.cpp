// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part in pads by their named controls: the records hold the named
// set-up while the device that plays opens as a pad, the numbered one otherwise.
#include "ui/JoyCntrl.h"

namespace korvane {

namespace {

// The number of the device that plays now, -1 when there is none.
int PlayingDevice(const JoystickChoice& joystick, MultimediaServices& services) {
  return joystick.chosen()          ? FindJoystick(joystick, services)
         : services.joyGetNumDevs() ? static_cast<int>(JOYSTICKID1)
                                    : -1;
}

}  // namespace

const JoyCaps& TJoyCntrl::followDeviceKind() {
  const int found = PlayingDevice(host_.joystick(), services_);
  JoyCaps caps;
  if (found < 0 || services_.joyGetDevCaps(static_cast<unsigned>(found), caps) != JOYERR_NOERROR)
    return deviceCaps_;
  deviceCaps_ = caps;
  const bool pad = caps.padMake != PadMake::None;
  if (gamepadKept_.padLayout == pad) return deviceCaps_;
  UseGamepadLayout(gamepadKept_, records_, pad);
  // A Start copied the templates of the set-up held then; the new one plays at once.
  for (FurtherInput& axis : records_.furtherAxes)
    CopyTemplate(axis.Slot, records_.SliderTemplates, axis.Controller);
  for (FurtherInput& button : records_.furtherButtons)
    CopyTemplate(button.Slot, records_.ButtonTemplates, button.Controller);
  for (FurtherInput& direction : records_.hatDirections)
    CopyTemplate(direction.Slot, records_.ButtonTemplates, direction.Controller);
  return deviceCaps_;
}

namespace {

// A colour for each MIDI channel, around the colour wheel, so that neighbours differ.
constexpr std::uint8_t kChannelColours[16][3] = {
    {255, 0, 0},     {255, 128, 0},   {255, 255, 0},   {128, 255, 0},  {0, 255, 0},   {0, 255, 128},
    {0, 255, 255},   {0, 128, 255},   {0, 0, 255},     {128, 0, 255},  {255, 0, 255}, {255, 0, 128},
    {255, 255, 255}, {255, 160, 160}, {160, 255, 160}, {160, 160, 255}};
constexpr std::uint16_t kRumbleMs = 60;

}  // namespace

bool TJoyCntrl::setTiltCentre() {
  const int found = PlayingDevice(host_.joystick(), services_);
  JoyInfoEx info;
  if (found < 0 || services_.joyGetPosEx(static_cast<unsigned>(found), info) != JOYERR_NOERROR)
    return false;
  records_.TiltCentre = info.tilt;
  // The capture keeps it for the next captures too; one running plays around it at once.
  services_.joySetTiltCentre(static_cast<unsigned>(found), info.tilt);
  return true;
}

void TJoyCntrl::giveFeedback(unsigned button) {
  const FurtherInput* input = records_.further(InputKind::Button, button);
  if (!input || !host_.capturing() || !(input->Slot.Rumble || input->Slot.Light)) return;
  JoyFeedback feedback;
  if (input->Slot.Rumble) feedback.rumbleMs = kRumbleMs;
  if (input->Slot.Light) {
    const auto& colour = kChannelColours[input->Slot.Channel & 15];
    feedback = {feedback.rumbleMs, true, colour[0], colour[1], colour[2]};
  }
  services_.joyFeedback(host_.capturedJoy(), feedback);
}

}  // namespace korvane
