// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/InputWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace korvane::midi {

InputWake::InputWake() : native_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

InputWake::~InputWake() {
  notifier_.reset();
  if (native_ >= 0) ::close(static_cast<int>(native_));
}

bool InputWake::valid() const {
  return native_ >= 0;
}

void InputWake::set() noexcept {
  const std::uint64_t one = 1;
  (void)!::write(static_cast<int>(native_), &one, sizeof one);
}

void InputWake::clear() noexcept {
  std::uint64_t count;
  (void)!::read(static_cast<int>(native_), &count, sizeof count);
}

void InputWake::watch(std::function<void()> onSet) {
  auto notifier =
      std::make_unique<QSocketNotifier>(static_cast<int>(native_), QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, std::move(onSet));
  notifier_ = std::move(notifier);
}

void InputWake::unwatch() {
  notifier_.reset();
}

}  // namespace korvane::midi
