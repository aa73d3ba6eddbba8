// SPDX-License-Identifier: GPL-3.0-or-later
// The joystick thread's sleep and the two wake-ups around it, one file per platform: an
// eventfd and ppoll() on POSIX, event objects on Windows. Nothing here allocates once made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace korvane::joystick {

// A wake-up that any thread sets and one waiter takes; sets before the take count once.
class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  void set() noexcept;
  void clear() noexcept;  // takes a set that no wait took

  // Runs `onSet` on the calling thread's Qt event loop whenever the event is set; the
  // slot clears it. Destroying the returned object stops it.
  std::unique_ptr<QObject> watch(std::function<void()> onSet) const;

 private:
  friend bool WaitForWork(WakeEvent& wake, int node, std::int64_t timeoutNs) noexcept;
  std::intptr_t native_;  // the eventfd, or the event object's handle
};

// Sleeps until `wake` is set, the device node `node` has something to read (when it is
// not -1), or `timeoutNs` has passed (negative: no limit). Takes the wake-up. Returns
// whether the node is ready.
bool WaitForWork(WakeEvent& wake, int node, std::int64_t timeoutNs) noexcept;

// Reads and drops what the node holds (SDL reads its own copy); a node that is gone is
// closed and set to -1.
void DrainNode(int& node) noexcept;
void CloseNode(int& node) noexcept;

// The joystick thread's priority above every ordinary thread, where the system allows it.
bool AskForRealtime();

}  // namespace korvane::joystick
