// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/JoystickCapture.h"

#include <SDL.h>

#include <algorithm>

#include "joystick/SdlJoystick.h"

namespace korvane::joystick {

namespace {

// SDL's axis value -32768..32767 as a position 0..65535, exactly and in order.
std::uint16_t Position(SDL_Joystick* stick, int axis) {
  return static_cast<std::uint16_t>(SDL_JoystickGetAxis(stick, axis) + 32768);
}

std::uint32_t Buttons(SDL_Joystick* stick) {
  return (SDL_JoystickGetButton(stick, 0) ? JOY_BUTTON1 : 0u) |
         (SDL_JoystickGetButton(stick, 1) ? JOY_BUTTON2 : 0u);
}

unsigned Distance(std::uint16_t a, std::uint16_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

JoystickCapture::JoystickCapture() {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

JoystickCapture::~JoystickCapture() {
  timer_.stop();
  detach();
  if (sdlStarted_) StopSdlJoysticks();
}

bool JoystickCapture::startSdl() {
  if (!sdlStarted_) sdlStarted_ = StartSdlJoysticks();
  return sdlStarted_;
}

bool JoystickCapture::attach() {
  if (stick_) return true;
  // SDL_JoystickUpdate also looks for sticks plugged in since the last look.
  SDL_JoystickUpdate();
  if (SDL_NumJoysticks() < 1) return false;
  stick_ = SDL_JoystickOpen(0);
  if (stick_) SDL_JoystickUpdate();  // the state as it is now, not as it was at open
  return stick_ != nullptr;
}

void JoystickCapture::detach() {
  if (stick_) SDL_JoystickClose(stick_);
  stick_ = nullptr;
}

MMResult JoystickCapture::setCapture(JoyWindow& window, unsigned joyId, unsigned periodMs,
                                     bool changedOnly) {
  if (joyId != JOYSTICKID1) return JOYERR_PARMS;
  // Another window holds it. The same window asking again (also with a new handle)
  // simply renews its capture.
  if (window_ && window_ != &window) return JOYERR_NOCANDO;
  if (!startSdl()) return JOYERR_NOCANDO;
  if (!attach()) return JOYERR_UNPLUGGED;

  window_ = &window;
  handle_ = window.windowHandle();
  changedOnly_ = changedOnly;
  told_ = false;  // the first poll tells the window where the stick is
  toldButtons_ = 0;
  timer_.start(static_cast<int>(std::clamp(periodMs, kMinPeriodMs, 60'000u)));
  return JOYERR_NOERROR;
}

MMResult JoystickCapture::setThreshold(unsigned joyId, unsigned threshold) {
  if (joyId != JOYSTICKID1) return JOYERR_PARMS;
  threshold_ = threshold;
  return JOYERR_NOERROR;
}

MMResult JoystickCapture::release(unsigned joyId) {
  if (joyId != JOYSTICKID1) return JOYERR_PARMS;
  timer_.stop();
  window_ = nullptr;
  detach();
  return JOYERR_NOERROR;
}

void JoystickCapture::poll() {
  if (!window_) return;
  if (window_->windowHandle() != handle_) {  // the window was recreated: its capture ended
    release(JOYSTICKID1);
    return;
  }
  if (stick_) {
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(stick_)) detach();  // unplugged: wait for it quietly
  }
  if (!stick_ && !attach()) return;

  // Buttons first, releases before presses, each message with its own changed bits.
  const std::uint32_t buttons = Buttons(stick_);
  const std::uint32_t changed = buttons ^ toldButtons_;
  if (const std::uint32_t released = changed & toldButtons_)
    window_->postJoyMessage(MM_JOY1BUTTONUP, released << 8 | buttons, 0);
  if (const std::uint32_t pressed = changed & buttons)
    window_->postJoyMessage(MM_JOY1BUTTONDOWN, pressed << 8 | buttons, 0);
  toldButtons_ = buttons;

  const std::uint16_t x = Position(stick_, 0);
  const std::uint16_t y = Position(stick_, 1);
  if (!told_ || !changedOnly_ || Distance(x, toldX_) > threshold_ ||
      Distance(y, toldY_) > threshold_) {
    window_->postJoyMessage(MM_JOY1MOVE, buttons, static_cast<std::uint32_t>(y) << 16 | x);
    told_ = true;
    toldX_ = x;
    toldY_ = y;
  }
}

}  // namespace korvane::joystick
