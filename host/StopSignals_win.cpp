// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/StopSignals.h"

#include <windows.h>

#include <QWinEventNotifier>
#include <utility>

namespace korvane {
namespace {

// Longer than this the system does not wait for a console's close (5 s): the handler
// gives the stop that long, then lets the process end.
constexpr DWORD kCloseWaitMs = 4500;

HANDLE stopEvent = nullptr;  // auto-reset: set by the handler, taken by the loop's watch
HANDLE doneEvent = nullptr;  // manual-reset: set once a stop has run

BOOL WINAPI OnConsoleEvent(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SetEvent(stopEvent);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends when this returns: first every held note is ended.
      ResetEvent(doneEvent);
      SetEvent(stopEvent);
      WaitForSingleObject(doneEvent, kCloseWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

StopSignals::StopSignals(std::function<void()> stop, QObject* parent)
    : QObject(parent), stop_(std::move(stop)) {
  stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  doneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!stopEvent || !doneEvent) return;
  auto* notifier = new QWinEventNotifier(stopEvent, this);
  notifier_ = notifier;
  connect(notifier, &QWinEventNotifier::activated, this, [this] {
    stop_();
    SetEvent(doneEvent);
  });
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
  if (notifier_) {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    delete notifier_;
    notifier_ = nullptr;
  }
  // A close under way stops waiting: there is nothing left to stop.
  if (doneEvent) SetEvent(doneEvent);
  if (stopEvent) CloseHandle(stopEvent);
  stopEvent = nullptr;
  // doneEvent stays: a handler thread may still be waiting on it.
}

}  // namespace korvane
