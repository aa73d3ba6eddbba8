// SPDX-License-Identifier: GPL-3.0-or-later
// SDL's joystick part, set up the way this program reads sticks: on the capture's own
// thread, through SDL's joystick events, whatever window has the focus. Counted: each
// start needs a stop. Pads that SDL knows open through its game controller API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/JoystickChoice.h"
#include "services/MultimediaServices.h"

struct _SDL_Joystick;
struct _SDL_GameController;

namespace korvane::joystick {

// SDL searches every mapping it holds before it adds one, so the number of a file's
// mappings for this system, not its size alone, bounds the time its read takes: 2,000 take
// ~25 ms (four times the Linux mappings of the community's database), 20,000 took 2 s.
inline constexpr std::size_t kMaxPadMappings = 2000;

// The lines of `text` that SDL takes as mappings for `platform`: those whose "platform:"
// field names it, letter case aside.
std::size_t CountPadMappings(std::string_view text, std::string_view platform);

// `padMappings`: a file of further game controller mappings (SDL's gamecontrollerdb.txt
// format), read when it is there: a regular file (ReadPadMappingsFile) with at most
// kMaxPadMappings for this system. Any other is refused, which the log tells and
// `refused` says in words (empty when nothing was refused); the joysticks start all the
// same. SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE are read by SDL itself.
bool StartSdlJoysticks(const std::string& padMappings = {}, std::string* refused = nullptr);
void StopSdlJoysticks();

// A stick's name and GUID as its capabilities give them (JoyCaps' fields), from the open
// stick or, before it is opened, from its number in SDL's list.
void FillIdentity(_SDL_Joystick* stick, JoyCaps& caps);
JoystickChoice IdentityAt(int deviceIndex);

// A pad's make, axes and buttons into caps (PadControls.h).
void FillPadCaps(_SDL_GameController* pad, JoyCaps& caps);

// Turns on the motion sensors of a pad that has them. Only for the joystick thread.
void EnableMotion(_SDL_GameController* pad);
// The positions of those axes now (from PadTiltForward on; a sensor it lacks rests), and
// its tilt as it is held, whatever the centre.
void PadExtraPositions(_SDL_GameController* pad, const PadTilt& centre,
                       std::uint16_t (&positions)[kPadAxes]);
PadTilt PadTiltNow(_SDL_GameController* pad);

// A pad's axis value as a position 0 to 65535: a stick's -32768..32767 in the middle as a
// joystick's axis, a trigger's 0..32767 over the whole travel, so that it rests at 0.
std::uint16_t PadPosition(unsigned axis, int value);

}  // namespace korvane::joystick
