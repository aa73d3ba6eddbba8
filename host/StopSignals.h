// SPDX-License-Identifier: GPL-3.0-or-later
// What ends a program from outside turned into a call on the event loop: SIGTERM, SIGINT
// and SIGHUP on POSIX, whose handler only writes a byte into a pipe that the loop's
// notifier reads; Ctrl+C, Ctrl+Break and the console's close, logoff and shutdown on
// Windows, whose handler (on a thread of the system's) only sets an event that the loop
// watches, and for the console's close waits until the stop has run, since the process
// ends when it returns.
#pragma once

#include <QObject>
#include <functional>

namespace korvane {

class StopSignals : public QObject {
 public:
  // One per process, made once the application object exists. `stop` runs on the event
  // loop at each signal that arrives (a second one too: it is up to `stop` to be harmless
  // then).
  explicit StopSignals(std::function<void()> stop, QObject* parent = nullptr);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether the handlers are in place.
  bool ok() const { return notifier_ != nullptr; }

 private:
  std::function<void()> stop_;
  QObject* notifier_ = nullptr;  // the loop's watch on the handler's pipe or event
};

}  // namespace korvane
