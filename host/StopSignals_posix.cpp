// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <utility>

namespace korvane {
namespace {

int stopPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(stopPipe[1], &byte, 1);
  errno = saved;
}

void SetHandler(const int* numbers, int count, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < count; ++i) ::sigaction(numbers[i], &action, nullptr);
}

// A logout or kill, Ctrl+C, the terminal gone.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kCount = static_cast<int>(std::size(kSignals));

}  // namespace

StopSignals::StopSignals(std::function<void()> stop, QObject* parent)
    : QObject(parent), stop_(std::move(stop)) {
  if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
  notifier_ = notifier;
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(stopPipe[0], bytes, sizeof bytes) > 0) {
    }
    stop_();
  });
  SetHandler(kSignals, kCount, OnStopSignal);
}

StopSignals::~StopSignals() {
  if (!notifier_) return;
  SetHandler(kSignals, kCount, SIG_DFL);
  delete notifier_;
  ::close(stopPipe[0]);
  ::close(stopPipe[1]);
  stopPipe[0] = stopPipe[1] = -1;
}

}  // namespace korvane
