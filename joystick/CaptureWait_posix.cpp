// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include "joystick/CaptureWait.h"
#include "joystick/JoystickCapture.h"
#include "joystick/JoystickLog.h"

namespace korvane::joystick {

WakeEvent::WakeEvent() : native_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeEvent::~WakeEvent() {
  ::close(static_cast<int>(native_));
}

void WakeEvent::set() noexcept {
  const std::uint64_t one = 1;
  (void)!::write(static_cast<int>(native_), &one, sizeof one);
}

void WakeEvent::clear() noexcept {
  std::uint64_t count;
  (void)!::read(static_cast<int>(native_), &count, sizeof count);
}

std::unique_ptr<QObject> WakeEvent::watch(std::function<void()> onSet) const {
  auto notifier =
      std::make_unique<QSocketNotifier>(static_cast<int>(native_), QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, std::move(onSet));
  return notifier;
}

bool WaitForWork(WakeEvent& wake, int node, std::int64_t timeoutNs) noexcept {
  pollfd fds[2] = {{static_cast<int>(wake.native_), POLLIN, 0}, {node, POLLIN, 0}};
  timespec timeout{};
  if (timeoutNs >= 0) {
    timeout = {static_cast<time_t>(timeoutNs / 1'000'000'000),
               static_cast<long>(timeoutNs % 1'000'000'000)};
  }
  ::ppoll(fds, 2, timeoutNs < 0 ? nullptr : &timeout, nullptr);
  if (fds[0].revents) wake.clear();
  return node >= 0 && fds[1].revents;
}

void DrainNode(int& node) noexcept {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(node, buffer, sizeof buffer);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    if (n < 0 && errno == EAGAIN) return;
    ::close(node);  // gone: the stick is looked at every millisecond until it is let go
    node = -1;
    return;
  }
}

void CloseNode(int& node) noexcept {
  if (node >= 0) ::close(node);
  node = -1;
}

// The joystick thread's realtime priority: below JACK's threads (its servers run theirs at
// 10 and above, PipeWire's higher still), above every ordinary thread. A loaded machine
// keeps an ordinary thread waiting behind its busy processes, at worst for hundreds of
// milliseconds, while a player's movement waits with it.
constexpr int kRealtimePriority = 5;

// Best effort: where the system does not allow it, the thread stays as it was.
bool AskForRealtime() {
  sched_param param{};
  param.sched_priority = kRealtimePriority;
  const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  if (error)
    qCDebug(joystickLog, "joystick thread: ordinary priority (realtime not allowed)");
  else
    qCDebug(joystickLog, "joystick thread: realtime priority %d", kRealtimePriority);
  return error == 0;
}

int OpenDeviceNode(const char* path) {
  return path ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
}

}  // namespace korvane::joystick
