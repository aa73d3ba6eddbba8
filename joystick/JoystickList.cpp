// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/JoystickList.h"

#include <SDL.h>

#include <algorithm>

#include "joystick/JoystickCapture.h"
#include "joystick/SdlJoystick.h"

namespace korvane::joystick {

JoystickList::~JoystickList() {
  if (open_.empty()) return;
  thread_.call([this](bool) {
    for (const auto& [id, stick] : open_) SDL_JoystickClose(stick);
  });
}

unsigned JoystickList::count() {
  unsigned count = 0;
  thread_.call([&](bool sdlReady) {
    if (!sdlReady) return;
    for (auto it = open_.begin(); it != open_.end();) {
      if (SDL_JoystickGetAttached(it->second)) {
        ++it;
      } else {
        SDL_JoystickClose(it->second);
        it = open_.erase(it);
      }
    }
    count = static_cast<unsigned>(std::max(SDL_NumJoysticks(), 0));
  });
  return count;
}

SDL_Joystick* JoystickList::open(unsigned index) {
  if (index >= static_cast<unsigned>(std::max(SDL_NumJoysticks(), 0))) return nullptr;
  const int id = SDL_JoystickGetDeviceInstanceID(static_cast<int>(index));
  if (const auto it = open_.find(id); it != open_.end()) return it->second;
  SDL_Joystick* stick = SDL_JoystickOpen(static_cast<int>(index));
  if (stick) open_[id] = stick;
  return stick;
}

MMResult JoystickList::caps(unsigned index, JoyCaps& caps) {
  MMResult result = JOYERR_UNPLUGGED;
  thread_.call([&](bool sdlReady) {
    SDL_Joystick* stick = sdlReady ? open(index) : nullptr;
    if (!stick) return;
    caps = JoyCaps{};
    FillIdentity(stick, caps);
    caps.wNumAxes = static_cast<unsigned>(std::max(SDL_JoystickNumAxes(stick), 0));
    caps.wNumButtons = static_cast<unsigned>(std::max(SDL_JoystickNumButtons(stick), 0));
    caps.wNumHats = static_cast<unsigned>(std::max(SDL_JoystickNumHats(stick), 0));
    result = JOYERR_NOERROR;
  });
  return result;
}

MMResult JoystickList::position(unsigned index, JoyInfoEx& info) {
  MMResult result = JOYERR_UNPLUGGED;
  thread_.call([&](bool sdlReady) {
    SDL_Joystick* stick = sdlReady ? open(index) : nullptr;
    if (!stick || !SDL_JoystickGetAttached(stick)) return;
    info = JoyInfoEx{};
    const int axes = std::min(SDL_JoystickNumAxes(stick), static_cast<int>(kMaxJoyAxes));
    for (int a = 0; a < axes; ++a)
      info.axes[a] = static_cast<std::uint16_t>(SDL_JoystickGetAxis(stick, a) + 32768);
    const int buttons = std::min(SDL_JoystickNumButtons(stick), static_cast<int>(kMaxJoyButtons));
    for (int b = 0; b < buttons; ++b)
      info.dwButtons |= SDL_JoystickGetButton(stick, b) ? 1u << b : 0u;
    const int hats = std::min(SDL_JoystickNumHats(stick), static_cast<int>(kMaxJoyHats));
    for (int h = 0; h < hats; ++h) info.hats[h] = SDL_JoystickGetHat(stick, h);
    result = JOYERR_NOERROR;
  });
  return result;
}

}  // namespace korvane::joystick
