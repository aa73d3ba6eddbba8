// SPDX-License-Identifier: GPL-3.0-or-later
// What the clock thread needs of the system, one file per platform: the steady clock, a
// sleep until a time that another thread can cut short, the owner's wake-up that its event
// loop watches, and a realtime priority where the system grants it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace korvane::clock {

// Nanoseconds of the steady clock, the one the whole program measures time with.
std::int64_t SteadyNowNs();

// The clock thread's sleep. wake() may come from any thread.
class ThreadWake {
 public:
  ThreadWake();
  ~ThreadWake();
  ThreadWake(const ThreadWake&) = delete;
  ThreadWake& operator=(const ThreadWake&) = delete;

  void wake();
  // Until `untilNs` of the steady clock (kNever: no end) or a wake(), whichever is first;
  // the wake-ups are taken.
  void sleep(std::int64_t untilNs);

 private:
  std::intptr_t fd_ = -1;  // an eventfd, or an event object's handle
};

// The wake-up of the owner's event loop: a handle it watches (an eventfd, or an event
// object on Windows).
class OwnerWake {
 public:
  OwnerWake();
  ~OwnerWake();
  OwnerWake(const OwnerWake&) = delete;
  OwnerWake& operator=(const OwnerWake&) = delete;

  void wake();
  void take();  // on the owner's thread, before it looks at what came
  // Runs `onWake` on the calling thread's Qt event loop at each wake-up; destroying the
  // returned object stops it.
  std::unique_ptr<QObject> watch(std::function<void()> onWake) const;

 private:
  std::intptr_t fd_ = -1;
};

// Best effort: where the system does not allow it, the calling thread stays as it was.
bool AskForRealtime();

}  // namespace korvane::clock
