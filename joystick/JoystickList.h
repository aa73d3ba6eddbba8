// SPDX-License-Identifier: GPL-3.0-or-later
// Every joystick connected now, for looking at: names, axes and buttons through SDL2.
// Reading them never disturbs a capture: SDL shares an open stick between its users.
#pragma once

#include <map>

#include "services/MultimediaServices.h"

struct _SDL_Joystick;

namespace korvane::joystick {

class JoystickList {
 public:
  JoystickList() = default;
  ~JoystickList();
  JoystickList(const JoystickList&) = delete;
  JoystickList& operator=(const JoystickList&) = delete;

  unsigned count();
  MMResult caps(unsigned index, JoyCaps& caps);
  MMResult position(unsigned index, JoyInfoEx& info);

 private:
  bool start();
  _SDL_Joystick* open(unsigned index);  // kept open until it is unplugged

  bool sdlStarted_ = false;
  std::map<int, _SDL_Joystick*> open_;  // by SDL's instance id, stable while plugged in
};

}  // namespace korvane::joystick
