// SPDX-License-Identifier: GPL-3.0-or-later
// SDL virtual joysticks for the capture tests, and a window that records what the
// capture posts to it.
#pragma once

#include <SDL.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

#include "services/MultimediaServices.h"

namespace korvane::test {

// Lets the Qt event loop run for `ms` milliseconds.
inline void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done` holds or `ms` pass; true when it held.
inline bool RunUntil(const std::function<bool()>& done, int ms = 2000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    RunFor(2);
  }
  return true;
}

// SDL with its joystick part, for the test's own virtual sticks. The capture's thread
// sets up the rest (joystick events) when it starts.
class SdlJoysticks {
 public:
  SdlJoysticks() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ok_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }
  ~SdlJoysticks() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// A stick with two axes and two buttons, as joystick 1 has.
class VirtualStick {
 public:
  ~VirtualStick() { detach(); }

  bool attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    desc.nbuttons = 2;
    desc.name = "Korvane test stick";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ < 0) return false;
    stick_ = SDL_JoystickOpen(index_);
    return stick_ != nullptr;
  }
  void detach() {
    if (stick_) SDL_JoystickClose(stick_);
    stick_ = nullptr;
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }
  // Position 0..65535 as the capture reports it.
  void setX(int position) {
    SDL_JoystickSetVirtualAxis(stick_, 0, static_cast<Sint16>(position - 32768));
  }
  void setY(int position) {
    SDL_JoystickSetVirtualAxis(stick_, 1, static_cast<Sint16>(position - 32768));
  }
  void setButton(int button, bool down) {
    SDL_JoystickSetVirtualButton(stick_, button, down ? 1 : 0);
  }

 private:
  int index_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

struct JoyMessage {
  unsigned message;
  std::uint32_t wParam;
  std::uint32_t lParam;
  qint64 atMs;            // when it was delivered
  std::int64_t postedNs;  // when the capture made it (steady clock), where known
};

class RecordingWindow : public JoyWindow {
 public:
  RecordingWindow() { clock.start(); }
  WindowHandle windowHandle() const override { return handle; }
  void postJoyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) override {
    messages.push_back({message, wParam, lParam, clock.elapsed(), postedAt ? postedAt() : 0});
  }
  int count(unsigned message) const {
    int n = 0;
    for (const auto& m : messages) n += m.message == message;
    return n;
  }

  WindowHandle handle = 0x1234;
  std::function<std::int64_t()> postedAt;  // the capture's time of the message delivered now
  std::vector<JoyMessage> messages;
  QElapsedTimer clock;
};

}  // namespace korvane::test
