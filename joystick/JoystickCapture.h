// SPDX-License-Identifier: GPL-3.0-or-later
// The capture of joystick 1 through SDL2: a timer of the layer polls SDL's first
// joystick on the user-interface thread and posts the three joystick messages to the
// capturing window.
#pragma once

#include <QTimer>

#include <cstdint>

#include "services/MultimediaServices.h"

struct _SDL_Joystick;

namespace korvane::joystick {

// The shortest polling period the capture runs at; shorter requests are raised to it.
constexpr unsigned kMinPeriodMs = 1;

class JoystickCapture {
 public:
  JoystickCapture();
  ~JoystickCapture();
  JoystickCapture(const JoystickCapture&) = delete;
  JoystickCapture& operator=(const JoystickCapture&) = delete;

  MMResult setCapture(JoyWindow& window, unsigned joyId, unsigned periodMs, bool changedOnly);
  MMResult setThreshold(unsigned joyId, unsigned threshold);
  MMResult release(unsigned joyId);

 private:
  bool startSdl();
  bool attach();  // opens SDL's first joystick when none is open; true when one is
  void detach();
  void poll();

  QTimer timer_;
  bool sdlStarted_ = false;
  _SDL_Joystick* stick_ = nullptr;

  JoyWindow* window_ = nullptr;  // the capturing window, null when no capture is held
  WindowHandle handle_ = 0;      // its handle at the request
  bool changedOnly_ = true;
  unsigned threshold_ = 0;  // kept across captures, as the system keeps it

  // What the window was last told: nothing yet, or these positions and buttons.
  bool told_ = false;
  std::uint16_t toldX_ = 0, toldY_ = 0;
  std::uint32_t toldButtons_ = 0;
};

}  // namespace korvane::joystick
