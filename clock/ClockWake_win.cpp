// SPDX-License-Identifier: GPL-3.0-or-later
// The clock thread's sleep and wake-ups on Windows: auto-reset event objects, and a
// waitable timer of high resolution for the sleep, since a plain wait's timeout is
// counted in scheduler ticks (up to 15.6 ms) and a tick of the tempo must come on time.
#include <windows.h>

#include <QWinEventNotifier>
#include <chrono>

#include "clock/ClockWake.h"
#include "clock/MusicalClock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace korvane::clock {

namespace {

HANDLE Event(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t NewEvent() {
  return reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

// One timer per clock thread: made at its first sleep, on that thread.
HANDLE ThreadTimer() {
  thread_local const HANDLE timer = [] {
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
    if (!made) made = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    return made;
  }();
  return timer;
}

// The MMCSS-free way to the top of the desktop's priorities: above every ordinary thread.
constexpr int kPriority = THREAD_PRIORITY_TIME_CRITICAL;

}  // namespace

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ThreadWake::ThreadWake() : fd_(NewEvent()) {}
ThreadWake::~ThreadWake() {
  CloseHandle(Event(fd_));
}

void ThreadWake::wake() {
  SetEvent(Event(fd_));
}

void ThreadWake::sleep(std::int64_t untilNs) {
  if (untilNs == kNever) {
    WaitForSingleObject(Event(fd_), INFINITE);
    return;
  }
  const std::int64_t left = untilNs - SteadyNowNs();
  if (left <= 0) {
    WaitForSingleObject(Event(fd_), 0);  // a wake-up that came is taken all the same
    return;
  }
  const HANDLE timer = ThreadTimer();
  LARGE_INTEGER due{};
  due.QuadPart = -(left + 99) / 100;  // relative, in units of 100 ns
  if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(Event(fd_), static_cast<DWORD>((left + 999'999) / 1'000'000));
    return;
  }
  const HANDLE both[2] = {Event(fd_), timer};
  WaitForMultipleObjects(2, both, FALSE, INFINITE);
  CancelWaitableTimer(timer);
}

OwnerWake::OwnerWake() : fd_(NewEvent()) {}
OwnerWake::~OwnerWake() {
  CloseHandle(Event(fd_));
}

void OwnerWake::wake() {
  SetEvent(Event(fd_));
}

void OwnerWake::take() {
  ResetEvent(Event(fd_));
}

std::unique_ptr<QObject> OwnerWake::watch(std::function<void()> onWake) const {
  auto notifier = std::make_unique<QWinEventNotifier>(Event(fd_));
  QObject::connect(notifier.get(), &QWinEventNotifier::activated,
                   [onWake = std::move(onWake)](HANDLE) { onWake(); });
  return notifier;
}

bool AskForRealtime() {
  return SetThreadPriority(GetCurrentThread(), kPriority) != 0;
}

}  // namespace korvane::clock
