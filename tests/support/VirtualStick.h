// SPDX-License-Identifier: GPL-3.0-or-later
// SDL virtual joysticks for the capture tests, and a window that records what the
// capture posts to it.
#pragma once

#include <SDL.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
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
    if (!ok_) std::fprintf(stderr, "SDL_InitSubSystem(SDL_INIT_JOYSTICK): %s\n", SDL_GetError());
  }
  ~SdlJoysticks() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// What a virtual stick has and how it calls itself; the name, vendor and product make
// its GUID, so two shapes with different names are two models.
// A pad SDL knows (SDL_JOYSTICK_TYPE_GAMECONTROLLER: it maps the device for its game
// controller API) or a numbered joystick, which it does not map.
struct StickShape {
  int axes = 2, buttons = 2, hats = 0;
  const char* name = "Korvane test stick";
  Uint16 vendor = 0, product = 0;
  bool pad = false;
};
// A gamepad as a musician owns one: two sticks and two triggers, fifteen buttons, a hat,
// that SDL has no mapping for: a numbered joystick.
constexpr StickShape kGamepad{6, 15, 1, "Korvane test gamepad", 0x1209, 0x4b01};
// Pads SDL maps: an Xbox 360 pad by SDL's database (left trigger on axis 2, right on axis 5,
// the d-pad on a hat) and a DualShock 4 in SDL's own order for virtual pads (the
// triggers on axes 4 and 5, the d-pad on buttons 11 to 14). The south button is button 0 on both.
constexpr StickShape kXbox360Pad{6, 11, 1, "Xbox 360 Controller", 0x045e, 0x028e, true};
constexpr StickShape kDualShock4Pad{6, 15, 0, "Wireless Controller", 0x054c, 0x09cc, true};
// A Switch Pro pad, in SDL's own order too: its south button (labelled B) is button 0.
constexpr StickShape kSwitchProPad{6, 15, 0, "Pro Controller", 0x057e, 0x2009, true};

// A virtual stick; by default two axes and two buttons, as joystick 1 has. It can be
// unplugged and plugged in again, and finds its place in SDL's list wherever it sits.
class VirtualStick {
 public:
  VirtualStick() = default;
  // `feedback`: it can rumble and has a light, and records what it was asked for.
  explicit VirtualStick(const StickShape& shape, bool feedback = false)
      : shape_(shape), feedback_(feedback) {}
  ~VirtualStick() { detach(); }
  VirtualStick(const VirtualStick&) = delete;
  VirtualStick& operator=(const VirtualStick&) = delete;

  bool attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = shape_.pad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = static_cast<Uint16>(shape_.axes);
    desc.nbuttons = static_cast<Uint16>(shape_.buttons);
    desc.nhats = static_cast<Uint16>(shape_.hats);
    desc.vendor_id = shape_.vendor;
    desc.product_id = shape_.product;
    desc.name = shape_.name;
    if (feedback_) {
      desc.userdata = this;
      desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
        static_cast<VirtualStick*>(self)->record("rumble " + std::to_string(low) + " " +
                                                 std::to_string(high));
        return 0;
      };
      desc.SetLED = [](void* self, Uint8 red, Uint8 green, Uint8 blue) {
        static_cast<VirtualStick*>(self)->record("light " + std::to_string(red) + " " +
                                                 std::to_string(green) + " " +
                                                 std::to_string(blue));
        return 0;
      };
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return false;
    stick_ = SDL_JoystickOpen(index);
    return stick_ != nullptr;
  }
  // Unplugs it.
  void detach() {
    const int at = index();
    if (stick_) SDL_JoystickClose(stick_);
    stick_ = nullptr;
    if (at >= 0) SDL_JoystickDetachVirtual(at);
  }
  // Its number in SDL's list now; -1 when unplugged.
  int index() const {
    if (!stick_) return -1;
    const SDL_JoystickID id = SDL_JoystickInstanceID(stick_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
  }
  // Position 0..65535 as the capture reports it.
  void setAxis(int axis, int position) {
    SDL_JoystickSetVirtualAxis(stick_, axis, static_cast<Sint16>(position - 32768));
  }
  void setX(int position) { setAxis(0, position); }
  void setY(int position) { setAxis(1, position); }
  void setButton(int button, bool down) {
    SDL_JoystickSetVirtualButton(stick_, button, down ? 1 : 0);
  }
  // What the feedback callbacks were asked for, in order ("rumble 49152 49152",
  // "light 255 0 0"); SDL calls them on the thread that asked it, the joystick thread.
  std::vector<std::string> feedback() const {
    const std::lock_guard lock(mutex_);
    return asked_;
  }
  // When each of them was asked for, on the steady clock (ns), in the same order.
  std::vector<std::int64_t> feedbackTimes() const {
    const std::lock_guard lock(mutex_);
    return askedAt_;
  }
  // SDL's hat bits: SDL_HAT_UP 1, RIGHT 2, DOWN 4, LEFT 8.
  void setHat(int hat, int bits) {
    SDL_JoystickSetVirtualHat(stick_, hat, static_cast<Uint8>(bits));
  }

 private:
  void record(std::string what) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const std::lock_guard lock(mutex_);
    asked_.push_back(std::move(what));
    askedAt_.push_back(now);
  }
  StickShape shape_;
  bool feedback_ = false;
  SDL_Joystick* stick_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::string> asked_;
  std::vector<std::int64_t> askedAt_;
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
