// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <QWinEventNotifier>

#include "midi/InputWake.h"

namespace korvane::midi {

namespace {

HANDLE Event(std::intptr_t native) {
  return reinterpret_cast<HANDLE>(native);
}

}  // namespace

InputWake::InputWake()
    : native_(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, FALSE, FALSE, nullptr))) {}

InputWake::~InputWake() {
  notifier_.reset();
  if (valid()) CloseHandle(Event(native_));
}

bool InputWake::valid() const {
  return native_ != 0 && native_ != -1;
}

void InputWake::set() noexcept {
  SetEvent(Event(native_));
}

void InputWake::clear() noexcept {
  ResetEvent(Event(native_));
}

void InputWake::watch(std::function<void()> onSet) {
  auto notifier = std::make_unique<QWinEventNotifier>(Event(native_));
  QObject::connect(notifier.get(), &QWinEventNotifier::activated,
                   [onSet = std::move(onSet)](HANDLE) { onSet(); });
  notifier_ = std::move(notifier);
}

void InputWake::unwatch() {
  notifier_.reset();
}

}  // namespace korvane::midi
