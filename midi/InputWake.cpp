// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/InputWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace korvane::midi {

InputWake::InputWake() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

InputWake::~InputWake() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void InputWake::set() noexcept {
  const std::uint64_t one = 1;
  (void)!::write(fd_, &one, sizeof one);
}

void InputWake::clear() noexcept {
  std::uint64_t count;
  (void)!::read(fd_, &count, sizeof count);
}

void InputWake::watch(std::function<void()> onSet) {
  auto notifier = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, std::move(onSet));
  notifier_ = std::move(notifier);
}

void InputWake::unwatch() {
  notifier_.reset();
}

}  // namespace korvane::midi
