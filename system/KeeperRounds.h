// SPDX-License-Identifier: GPL-3.0-or-later
// The thread of a device keeper (the outputs', the inputs', on every system): the first
// round at once on the caller's thread, then a round every tick, or at once when woken,
// until the keeper stops. A stop wakes the thread at once; a round under way sees
// stopping() and opens nothing more.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace korvane {

class KeeperRounds {
 public:
  explicit KeeperRounds(std::chrono::milliseconds tick) : tick_(tick) {}
  ~KeeperRounds() { stop(); }
  KeeperRounds(const KeeperRounds&) = delete;
  KeeperRounds& operator=(const KeeperRounds&) = delete;

  // The first call runs `round` here and starts the thread that runs it from then on.
  void start(const std::function<void()>& round) {
    std::call_once(started_, [&] {
      round();
      thread_ = std::thread([this, round] { run(round); });
    });
  }
  // The next round now, without waiting for the tick.
  void wake() {
    {
      const std::lock_guard guard(wakeLock_);
      wakeUp_ = true;
    }
    woken_.notify_all();
  }
  // Ends the rounds; the owner calls it before what its rounds use goes.
  void stop() {
    stopping_.store(true, std::memory_order_release);
    {
      const std::lock_guard guard(wakeLock_);
      stop_ = true;
    }
    woken_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool stopping() const { return stopping_.load(std::memory_order_acquire); }

 private:
  void run(const std::function<void()>& round) {
    for (;;) {
      {
        std::unique_lock guard(wakeLock_);
        woken_.wait_for(guard, tick_, [this] { return wakeUp_ || stop_; });
        if (stop_) return;
        wakeUp_ = false;
      }
      try {
        round();
      } catch (...) {
        // Out of memory: the next round tries again.
      }
    }
  }

  const std::chrono::milliseconds tick_;
  std::once_flag started_;
  std::thread thread_;
  std::mutex wakeLock_;
  std::condition_variable woken_;
  bool wakeUp_ = false;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};  // read by a round under way, without the wake lock
};

}  // namespace korvane
