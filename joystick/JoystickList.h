// SPDX-License-Identifier: GPL-3.0-or-later
// Every joystick connected now, for looking at: names, axes and buttons, read on the
// capture's joystick thread. Reading them never disturbs a capture: SDL shares an open
// stick between its users.
#pragma once

#include <map>

#include "services/MultimediaServices.h"

struct _SDL_Joystick;
struct _SDL_GameController;

namespace korvane::joystick {

class JoystickCapture;

class JoystickList {
 public:
  explicit JoystickList(JoystickCapture& thread) : thread_(thread) {}
  ~JoystickList();
  JoystickList(const JoystickList&) = delete;
  JoystickList& operator=(const JoystickList&) = delete;

  unsigned count();
  MMResult caps(unsigned index, JoyCaps& caps);
  MMResult position(unsigned index, JoyInfoEx& info);

  // A device as it is open: a pad SDL knows through its game controller API, else a
  // numbered joystick (pad null).
  struct Open {
    _SDL_Joystick* stick = nullptr;
    _SDL_GameController* pad = nullptr;
  };

 private:
  // On the joystick thread only.
  Open open(unsigned index);  // kept open until it is unplugged

  JoystickCapture& thread_;
  std::map<int, Open> open_;  // by SDL's instance id, stable while plugged in
};

}  // namespace korvane::joystick
