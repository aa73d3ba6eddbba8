// SPDX-License-Identifier: GPL-3.0-or-later
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "clock/ClockWake.h"
#include "clock/MusicalClock.h"

namespace korvane::clock {

namespace {

// Below the JACK server's (which runs its clients at 10 and more on these systems) and
// beside the joystick thread's: a tick is as urgent as a movement.
constexpr int kRealtimePriority = 5;

void Take(std::intptr_t fd) {
  std::uint64_t count;
  (void)!::read(static_cast<int>(fd), &count, sizeof count);
}

void Give(std::intptr_t fd) {
  const std::uint64_t one = 1;
  (void)!::write(static_cast<int>(fd), &one, sizeof one);
}

}  // namespace

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ThreadWake::ThreadWake() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
ThreadWake::~ThreadWake() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

void ThreadWake::wake() {
  Give(fd_);
}

void ThreadWake::sleep(std::int64_t untilNs) {
  pollfd fds[1] = {{static_cast<int>(fd_), POLLIN, 0}};
  timespec timeout{};
  timespec* wait = nullptr;
  if (untilNs != kNever) {
    const std::int64_t left = untilNs - SteadyNowNs();
    if (left > 0) {
      timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
    }
    wait = &timeout;
  }
  if (::ppoll(fds, 1, wait, nullptr) > 0 && (fds[0].revents & POLLIN)) Take(fd_);
}

OwnerWake::OwnerWake() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
OwnerWake::~OwnerWake() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

void OwnerWake::wake() {
  Give(fd_);
}

void OwnerWake::take() {
  Take(fd_);
}

std::unique_ptr<QObject> OwnerWake::watch(std::function<void()> onWake) const {
  auto notifier = std::make_unique<QSocketNotifier>(static_cast<int>(fd_), QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, std::move(onWake));
  return notifier;
}

bool AskForRealtime() {
  sched_param param{};
  param.sched_priority = kRealtimePriority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

}  // namespace korvane::clock
