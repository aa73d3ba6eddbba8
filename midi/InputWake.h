// SPDX-License-Identifier: GPL-3.0-or-later
// The wake-up of the thread that opened an input: the ports' reading threads set it (any
// thread, never waits), and that thread's Qt event loop runs the delivery. One file per
// platform: an eventfd, or an event object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace korvane::midi {

class InputWake {
 public:
  InputWake();
  ~InputWake();  // on the watching thread, when it watches
  InputWake(const InputWake&) = delete;
  InputWake& operator=(const InputWake&) = delete;

  bool valid() const;
  void set() noexcept;
  void clear() noexcept;
  // Runs `onSet` on the calling thread's event loop whenever it is set, until unwatch()
  // (on the same thread).
  void watch(std::function<void()> onSet);
  void unwatch();

 private:
  std::intptr_t native_ = -1;  // the eventfd, or the event object's handle
  std::unique_ptr<QObject> notifier_;
};

}  // namespace korvane::midi
