// SPDX-License-Identifier: GPL-3.0-or-later
// The device that plays, as both hosts see it: which of the two set-ups the records hold
// follows its kind (the named [Pad.*] one while it opens as a pad, the numbered one
// otherwise), and a pad button's press gives the feedback its input asks for. The window
// and the rig share it, so a pad plays the same set-up and rumbles the same way in both.
#pragma once

#include "engine/ControllerTemplate.h"
#include "services/JoystickChoice.h"
#include "services/MultimediaServices.h"
#include "settings/GamepadSettings.h"

namespace korvane {

class EngineHost;

// The number of the device that plays for `chosen`, in the window and the rig alike: the
// chosen pad wherever it sits; while it is not plugged in, the first device there plays in
// its place (a set-up moves between makes, and a player who brought another pad expects it
// to play); with nothing chosen, the first. `kept`, the pad a capture that goes on follows
// (captured again for another period or window), stays while it is plugged in. -1 while no
// device is there. The choice itself stays as it is: only the player changes it.
int PlayingNumber(const JoystickChoice& chosen, MultimediaServices& services,
                  const JoystickChoice& kept = {});

// Looked at a few times a second by the host's owner while it plays: when the pad the
// capture follows was unplugged and another device is there, the capture moves to the one
// PlayingNumber gives (what the gone pad held ended at its unplug, and ends here again, as
// a Stop would). A pad that plays is never swapped while it is plugged in, not even for the
// chosen one coming back: the player may be in the middle of a song. True when it moved.
bool FollowPresentPad(EngineHost& host);

// Whether a device plays in the chosen one's place: the host captures one that is not the
// chosen pad (nor of its model), while a pad is chosen.
bool PlaysInPlaceOfChoice(const EngineHost& host);

class PlayingDevice {
 public:
  PlayingDevice(MultimediaServices& services, Records& records)
      : services_(services), records_(records) {}

  // Both set-ups as the file was read; the records hold the numbered one.
  void setUpsRead(const GamepadSettings& read) { setUps_ = read; }
  // Both set-ups: the one the records do not hold as it was last left, and in `padLayout`
  // which one the records hold. A save gathers the records' further inputs into it
  // (CurrentGamepadSettings); a definitions' reload moves its choices with their definitions.
  const GamepadSettings& setUps() const { return setUps_; }
  GamepadSettings& setUps() { return setUps_; }

  // Finds the device that plays for `joystick` (PlayingNumber, with `kept`) and makes the
  // records hold the set-up of its kind. Its capabilities (PadMake::None for a numbered
  // joystick); while no device is found, those seen last.
  const JoyCaps& follow(const JoystickChoice& joystick, const JoystickChoice& kept = {});
  const JoyCaps& caps() const { return caps_; }

  // The tilt of the device that plays for `joystick` (PlayingNumber, with `kept`) now becomes
  // the middle of its tilt axes, in the records and in the capture; false when it cannot.
  bool setTiltCentre(const JoystickChoice& joystick, const JoystickChoice& kept = {});

  // A press of button `button` on the captured device `joy`, after its MIDI went out: a
  // short rumble and the light in its channel's colour, where its input asks for them.
  void pressed(unsigned joy, unsigned button);

 private:
  MultimediaServices& services_;
  Records& records_;
  GamepadSettings setUps_;
  JoyCaps caps_;
};

}  // namespace korvane
