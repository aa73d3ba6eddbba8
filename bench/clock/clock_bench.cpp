// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-clock-bench [TICKS] [BPM] [NOTE]: how late the tempo clock's ticks reach the
// owner's thread (a Qt event loop, as the window's) after the time their position falls
// on, asked for one after another as the arpeggio asks: a step of a note value (NOTE: 4,
// 8, 16 or 32 notes a whole) at BPM, TICKS times. Prints the lateness's median, 99th
// percentile and most, and the clock thread's counts.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "clock/ClockThread.h"

namespace {

using korvane::kTicksPerQuarter;
using korvane::clock::ClockThread;
using korvane::clock::SteadyNowNs;

class Measure : public korvane::ClockTarget {
 public:
  Measure(ClockThread& clock, int ticks, double bpm, int note)
      : clock_(clock), ticks_(ticks), step_(kTicksPerQuarter * 4 / note), bpm_(bpm) {}
  void begin() {
    clock_.setTempo(static_cast<std::uint32_t>(bpm_ * 100));
    clock_.begin(1, true);
  }
  void clockTick(std::uint32_t, std::int64_t position) override {
    const std::int64_t now = SteadyNowNs();
    if (startNs_ < 0) {
      startNs_ = now - static_cast<std::int64_t>(static_cast<double>(position) * nsPerTick());
    } else {
      const double due = static_cast<double>(startNs_) + static_cast<double>(asked_) * nsPerTick();
      lateUs_.push_back((static_cast<double>(now) - due) / 1000.0);
    }
    if (static_cast<int>(lateUs_.size()) == ticks_) {
      QCoreApplication::quit();
      return;
    }
    asked_ = (position / step_ + 1) * step_;
    clock_.wakeAt(1, asked_);
  }
  std::vector<double>& late() { return lateUs_; }

 private:
  double nsPerTick() const { return 60e9 / (bpm_ * kTicksPerQuarter); }
  ClockThread& clock_;
  int ticks_;
  std::int64_t step_;
  double bpm_;
  std::int64_t startNs_ = -1;
  std::int64_t asked_ = 0;
  std::vector<double> lateUs_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 400;
  const double bpm = argc > 2 ? std::atof(argv[2]) : 120.0;
  const int note = argc > 3 ? std::atoi(argv[3]) : 16;
  if (ticks < 1 || bpm < 20 || bpm > 300 || (note != 4 && note != 8 && note != 16 && note != 32)) {
    std::fprintf(stderr, "usage: korvane-clock-bench [TICKS] [BPM 20-300] [NOTE 4|8|16|32]\n");
    return 2;
  }
  ClockThread clock;
  Measure measure(clock, ticks, bpm, note);
  clock.setTarget(&measure);
  QTimer::singleShot(0, [&] { measure.begin(); });
  app.exec();
  std::vector<double>& late = measure.late();
  std::sort(late.begin(), late.end());
  const ClockThread::Counts counts = clock.counts();
  std::printf(
      "ticks %zu at %.2f BPM, 1/%d: late by median %.1f us, p99 %.1f us, most %.1f us; "
      "realtime %s, thread wake-ups %llu, dropped %llu\n",
      late.size(), bpm, note, late[late.size() / 2], late[late.size() * 99 / 100], late.back(),
      clock.realtime() ? "yes" : "no", static_cast<unsigned long long>(counts.wakeups),
      static_cast<unsigned long long>(counts.dropped));
  return 0;
}
