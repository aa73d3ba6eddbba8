// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/JoystickList.h"

#include <SDL.h>

#include <algorithm>

#include "joystick/JoystickCapture.h"
#include "joystick/SdlJoystick.h"

namespace korvane::joystick {

namespace {

void Close(const JoystickList::Open& open) {
  if (open.pad)
    SDL_GameControllerClose(open.pad);
  else
    SDL_JoystickClose(open.stick);
}

}  // namespace

JoystickList::~JoystickList() {
  if (open_.empty()) return;
  thread_.call([this](bool) {
    for (const auto& [id, stick] : open_) Close(stick);
  });
}

unsigned JoystickList::count() {
  unsigned count = 0;
  thread_.call([&](bool sdlReady) {
    if (!sdlReady) return;
    for (auto it = open_.begin(); it != open_.end();) {
      if (SDL_JoystickGetAttached(it->second.stick)) {
        ++it;
      } else {
        Close(it->second);
        it = open_.erase(it);
      }
    }
    count = static_cast<unsigned>(std::max(SDL_NumJoysticks(), 0));
  });
  return count;
}

JoystickList::Open JoystickList::open(unsigned index) {
  if (index >= static_cast<unsigned>(std::max(SDL_NumJoysticks(), 0))) return {};
  const int id = SDL_JoystickGetDeviceInstanceID(static_cast<int>(index));
  if (const auto it = open_.find(id); it != open_.end()) return it->second;
  Open opened;
  if (SDL_IsGameController(static_cast<int>(index))) {
    opened.pad = SDL_GameControllerOpen(static_cast<int>(index));
    opened.stick = opened.pad ? SDL_GameControllerGetJoystick(opened.pad) : nullptr;
    if (opened.pad) EnableMotion(opened.pad);
  } else {
    opened.stick = SDL_JoystickOpen(static_cast<int>(index));
  }
  if (opened.stick) open_[id] = opened;
  return opened;
}

MMResult JoystickList::caps(unsigned index, JoyCaps& caps) {
  MMResult result = JOYERR_UNPLUGGED;
  thread_.call([&](bool sdlReady) {
    const Open opened = sdlReady ? open(index) : Open{};
    SDL_Joystick* stick = opened.stick;
    if (!stick) return;
    caps = JoyCaps{};
    FillIdentity(stick, caps);
    caps.rumble = SDL_JoystickHasRumble(stick) == SDL_TRUE;
    caps.light = SDL_JoystickHasLED(stick) == SDL_TRUE;
    result = JOYERR_NOERROR;
    if (opened.pad) return FillPadCaps(opened.pad, caps);
    caps.wNumAxes = static_cast<unsigned>(std::max(SDL_JoystickNumAxes(stick), 0));
    caps.wNumButtons = static_cast<unsigned>(std::max(SDL_JoystickNumButtons(stick), 0));
    caps.wNumHats = static_cast<unsigned>(std::max(SDL_JoystickNumHats(stick), 0));
  });
  return result;
}

MMResult JoystickList::position(unsigned index, JoyInfoEx& info) {
  MMResult result = JOYERR_UNPLUGGED;
  const PadTilt centre = thread_.tiltCentre();
  thread_.call([&](bool sdlReady) {
    const Open opened = sdlReady ? open(index) : Open{};
    SDL_Joystick* stick = opened.stick;
    if (!stick || !SDL_JoystickGetAttached(stick)) return;
    info = JoyInfoEx{};
    result = JOYERR_NOERROR;
    if (SDL_GameController* pad = opened.pad) {
      for (unsigned a = 0; a < kPadStickAxes; ++a)
        info.axes[a] =
            PadPosition(a, SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a)));
      // Around the centre the capture plays them with; the tilt itself whatever it is.
      std::uint16_t extras[kPadAxes];
      PadExtraPositions(pad, centre, extras);
      for (unsigned a = kPadStickAxes; a < kPadAxes; ++a) info.axes[a] = extras[a];
      info.tilt = PadTiltNow(pad);
      for (unsigned b = 0; b < kPadButtons; ++b)
        if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)))
          info.dwButtons |= 1u << b;
      return;
    }
    const int axes = std::min(SDL_JoystickNumAxes(stick), static_cast<int>(kMaxJoyAxes));
    for (int a = 0; a < axes; ++a)
      info.axes[a] = static_cast<std::uint16_t>(SDL_JoystickGetAxis(stick, a) + 32768);
    const int buttons = std::min(SDL_JoystickNumButtons(stick), static_cast<int>(kMaxJoyButtons));
    for (int b = 0; b < buttons; ++b)
      info.dwButtons |= SDL_JoystickGetButton(stick, b) ? 1u << b : 0u;
    const int hats = std::min(SDL_JoystickNumHats(stick), static_cast<int>(kMaxJoyHats));
    for (int h = 0; h < hats; ++h) info.hats[h] = SDL_JoystickGetHat(stick, h);
  });
  return result;
}

}  // namespace korvane::joystick
