// SPDX-License-Identifier: GPL-3.0-or-later
// The joystick thread's wait on Windows: event objects. Windows' joystick drivers give
// SDL no device node to wait on, so a captured stick is looked at every millisecond, as
// SDL's virtual sticks are on POSIX. SDL asks for a 1 ms timer resolution while it runs
// (SDL_HINT_TIMER_RESOLUTION), so such a wait lasts a millisecond, not a scheduler tick.
#include <windows.h>

#include <QWinEventNotifier>

#include "joystick/CaptureWait.h"
#include "joystick/JoystickCapture.h"
#include "joystick/JoystickLog.h"

namespace korvane::joystick {

namespace {

HANDLE Event(std::intptr_t native) {
  return reinterpret_cast<HANDLE>(native);
}

}  // namespace

WakeEvent::WakeEvent()
    : native_(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, FALSE, FALSE, nullptr))) {}

WakeEvent::~WakeEvent() {
  CloseHandle(Event(native_));
}

void WakeEvent::set() noexcept {
  SetEvent(Event(native_));
}

void WakeEvent::clear() noexcept {
  ResetEvent(Event(native_));
}

std::unique_ptr<QObject> WakeEvent::watch(std::function<void()> onSet) const {
  auto notifier = std::make_unique<QWinEventNotifier>(Event(native_));
  QObject::connect(notifier.get(), &QWinEventNotifier::activated,
                   [onSet = std::move(onSet)](HANDLE) { onSet(); });
  return notifier;
}

bool WaitForWork(WakeEvent& wake, int /*node*/, std::int64_t timeoutNs) noexcept {
  // Rounded up: a wait never ends before its deadline.
  const DWORD ms = timeoutNs < 0 ? INFINITE
                                 : static_cast<DWORD>(std::min<std::int64_t>(
                                       (timeoutNs + 999'999) / 1'000'000, 0x7FFFFFFF));
  WaitForSingleObject(Event(wake.native_), ms);
  // A wake-up that came after the last wait ended but before the thread looked at what it
  // asks for is taken too: the thread looks now, and would otherwise wake once for nothing.
  ResetEvent(Event(wake.native_));
  return false;
}

void DrainNode(int& node) noexcept {
  node = -1;
}

void CloseNode(int& node) noexcept {
  node = -1;
}

// Above every ordinary thread of the desktop, as the realtime priority is on Linux.
bool AskForRealtime() {
  const bool raised = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
  qCDebug(joystickLog, "joystick thread: %s priority", raised ? "time-critical" : "ordinary");
  return raised;
}

int OpenDeviceNode(const char* /*path*/) {
  return -1;
}

}  // namespace korvane::joystick
