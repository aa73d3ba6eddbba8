// SPDX-License-Identifier: GPL-3.0-or-later
// The capture of a joystick on a thread of its own, which is the one thread that calls
// SDL's joystick functions (the joystick list reads through it too).
//
// The thread sleeps in ppoll() on a wake-up eventfd and, while a stick is captured, on the
// stick's device node (SDL_JoystickPath, opened read-only; its events are read and thrown
// away, SDL reads its own copy), so a still stick costs nothing and a change wakes it at
// once. A stick without a node (SDL's virtual sticks) is looked at every millisecond. After
// each wake it reads SDL's joystick events in order and turns them into the joystick
// messages (JoyMessageMaker: the three classic ones and MM_JOYINPUT), which reach the
// window on the thread that asked for the capture: through a ring and an eventfd that the
// thread's Qt event loop watches, with no allocation and no lock on the way.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "joystick/JoyMessageMaker.h"
#include "services/MultimediaServices.h"

class QObject;

namespace korvane::joystick {

// Joystick numbers a capture may name, as the system numbers them: 0 to 15.
constexpr unsigned kJoystickIds = 16;

// The shortest period the capture keeps between two movement messages; shorter requests
// are raised to it.
constexpr unsigned kMinPeriodMs = 1;

// Opens a stick's device node for waiting on it (read-only, not blocking), or gives -1
// when there is none: SDL gives no path for its virtual sticks. Tests give their own.
using NodeOpener = std::function<int(const char* path)>;
int OpenDeviceNode(const char* path);

class JoystickCapture {
 public:
  explicit JoystickCapture(NodeOpener openNode = OpenDeviceNode);
  ~JoystickCapture();
  JoystickCapture(const JoystickCapture&) = delete;
  JoystickCapture& operator=(const JoystickCapture&) = delete;

  // A file of further pad mappings (SDL's gamecontrollerdb.txt format), read when SDL
  // starts, at the first need of the joystick thread; an absent file is passed over.
  void setPadMappings(std::string file);
  // Why that file was refused (StartSdlJoysticks), in words; empty when it was read, is
  // not there or SDL has not started yet.
  std::string padMappingsRefused() const;

  // Called on one thread, whose Qt event loop then delivers the messages to the window.
  // One capture at a time: of the joystick numbered joyId when it is asked for, followed
  // by its GUID and name when it is unplugged and plugged in again; thresholds and the
  // release name it by that joyId.
  MMResult setCapture(JoyWindow& window, unsigned joyId, unsigned periodMs, bool changedOnly);
  MMResult setThreshold(unsigned joyId, unsigned threshold);
  MMResult release(unsigned joyId);
  // Feedback to the captured stick: handed to the joystick thread through atomics and its
  // wake-up, no lock and no allocation; a newer request before it ran replaces it.
  MMResult feedback(unsigned joyId, const JoyFeedback& feedback);
  // The tilt that plays the middle of a pad's tilt axes; kept across captures, as the
  // threshold is, and handed to the joystick thread through an atomic.
  MMResult setTiltCentre(unsigned joyId, const PadTilt& centre);
  PadTilt tiltCentre() const { return tiltCentre_; }

  // Runs `work` on the joystick thread and returns when it has run; `sdlReady` says whether
  // SDL's joysticks could be started. The sticks were read just before.
  void call(const std::function<void(bool sdlReady)>& work);

  // For tests and the benchmark: the capture's time of the message being delivered now
  // (steady clock, ns), and how often the thread has woken up.
  std::int64_t deliveringAtNs() const { return deliveringAtNs_; }
  std::uint64_t wakeups() const;
  // Whether the joystick thread got its realtime priority (the system may refuse it).
  bool realtime() const;

  // For the benchmark: what the joystick thread has done since it started. Counted with
  // relaxed atomic additions only.
  struct Counts {
    std::uint64_t reads = 0;     // changes of the captured stick's inputs read from SDL
    std::uint64_t messages = 0;  // messages put into the ring for the window
    std::uint64_t dropped = 0;   // messages the full ring had no room for
  };
  Counts counts() const;

 private:
  class Worker;  // the thread and everything it alone touches
  void deliver();

  NodeOpener openNode_;
  std::string padMappings_;
  std::unique_ptr<Worker> worker_;  // started at the first need
  std::unique_ptr<QObject> notifier_;

  JoyWindow* window_ = nullptr;  // the capturing window, null when no capture is held
  WindowHandle handle_ = 0;      // its handle at the request
  unsigned joyId_ = 0;           // the joystick number the capture held was asked with
  unsigned generation_ = 0;      // of the capture held; messages of older ones are dropped
  unsigned threshold_ = 0;       // kept across captures, as the system keeps it
  PadTilt tiltCentre_;           // likewise
  bool delivering_ = false;
  std::int64_t deliveringAtNs_ = 0;
};

}  // namespace korvane::joystick
