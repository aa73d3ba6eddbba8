// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM and SIGINT (and any others asked for) turned into a call on the event loop: the
// handler only writes a byte into a pipe, and the loop's notifier reading the other end
// runs the stop, so nothing but that write happens in the signal handler.
#pragma once

#include <QObject>
#include <functional>
#include <initializer_list>

class QSocketNotifier;

namespace korvane {

class StopSignals : public QObject {
 public:
  // One per process, made once the application object exists. `stop` runs on the event
  // loop at each signal that arrives (a second one too: it is up to `stop` to be harmless
  // then).
  StopSignals(std::initializer_list<int> which, std::function<void()> stop,
              QObject* parent = nullptr);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether the pipe and the handlers are in place.
  bool ok() const { return notifier_ != nullptr; }

 private:
  std::function<void()> stop_;
  QSocketNotifier* notifier_ = nullptr;
  int signals_[8] = {};
  int count_ = 0;
};

}  // namespace korvane
