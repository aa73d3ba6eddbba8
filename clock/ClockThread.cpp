// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock/ClockThread.h"

#include <QObject>
#include <algorithm>

namespace korvane::clock {

namespace {

// The request word: its kind in the top two bits, then whether to restart, the
// generation, and the position in the low 40 bits (a year and more at the fastest tempo).
enum Kind : std::uint64_t { kNone = 0, kBegin = 1, kWakeAt = 2, kHalt = 3 };
constexpr int kKindShift = 62;
constexpr int kRestartShift = 61;
constexpr int kGenerationShift = 40;
constexpr std::uint64_t kPositionMask = (std::uint64_t{1} << 40) - 1;

std::uint64_t Word(Kind kind, bool restart, std::uint32_t generation, std::int64_t position) {
  const std::uint64_t at = position < 0 ? 0 : std::min<std::uint64_t>(position, kPositionMask);
  return std::uint64_t{kind} << kKindShift | std::uint64_t{restart} << kRestartShift |
         std::uint64_t{generation % kClockGenerations} << kGenerationShift | at;
}

}  // namespace

ClockThread::ClockThread() = default;

ClockThread::~ClockThread() {
  notifier_.reset();
  if (thread_.joinable()) {
    quit_.store(true, std::memory_order_release);
    threadWake_.wake();
    thread_.join();
  }
}

void ClockThread::setTarget(ClockTarget* target) {
  target_ = target;
  if (!notifier_ && target) {
    notifier_ = ownerWake_.watch([this] { deliver(); });
  }
}

void ClockThread::startThread() {
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void ClockThread::request(std::uint64_t word) {
  startThread();
  request_.store(word, std::memory_order_release);
  threadWake_.wake();
}

void ClockThread::begin(std::uint32_t generation, bool restart) {
  request(Word(kBegin, restart, generation, 0));
}

void ClockThread::wakeAt(std::uint32_t generation, std::int64_t position) {
  request(Word(kWakeAt, false, generation, position));
}

void ClockThread::halt() {
  if (!thread_.joinable()) return;
  request(Word(kHalt, false, 0, 0));
}

void ClockThread::setTempo(std::uint32_t centiBpm) {
  tempo_ = LimitedTempo(centiBpm);
  tempoRequest_.store(tempo_, std::memory_order_release);
  if (thread_.joinable()) threadWake_.wake();
}

void ClockThread::tap() {
  if (const std::uint32_t tempo = taps_.tap(SteadyNowNs())) setTempo(tempo);
}

void ClockThread::followIncoming(bool on) {
  startThread();
  followRequest_.store(on ? 2 : 1, std::memory_order_release);
  threadWake_.wake();
}

bool ClockThread::feedIncoming(std::uint8_t status, std::int64_t atNs) {
  if (!incoming_.push({status, atNs})) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  threadWake_.wake();
  return true;
}

ClockThread::Counts ClockThread::counts() const {
  return {wakeups_.load(std::memory_order_relaxed), ticks_.load(std::memory_order_relaxed),
          dropped_.load(std::memory_order_relaxed)};
}

void ClockThread::deliver() {
  ownerWake_.take();
  // A handler's nested event loop: the delivery under way goes on when it returns.
  if (delivering_) return;
  delivering_ = true;
  Outgoing entry;
  while (outgoing_.pop(entry)) {
    if (!target_) continue;
    if (entry.stopped)
      target_->clockStopped();
    else
      target_->clockTick(entry.generation, entry.position);
  }
  delivering_ = false;
}

// ---- The clock thread ----

void ClockThread::post(const Outgoing& entry) {
  if (!outgoing_.push(entry)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (!entry.stopped) ticks_.fetch_add(1, std::memory_order_relaxed);
  ownerWake_.wake();
}

void ClockThread::run() {
  realtime_.store(AskForRealtime(), std::memory_order_release);
  clock_.restart(SteadyNowNs());
  bool waiting = false;  // for a tick at `deadline`
  std::int64_t deadline = 0;
  std::uint32_t generation = 0;
  while (!quit_.load(std::memory_order_acquire)) {
    const std::int64_t now = SteadyNowNs();
    if (const std::uint32_t tempo = tempoRequest_.exchange(0, std::memory_order_acquire))
      clock_.setTempo(tempo, now);
    if (const std::uint32_t follow = followRequest_.exchange(0, std::memory_order_acquire))
      clock_.followIncoming(follow == 2, now);

    const bool wasRunning = clock_.running();
    Incoming message;
    while (incoming_.pop(message)) {
      switch (message.status) {
        case 0xF8:
          clock_.pulse(message.atNs);
          break;
        case 0xFA:
          clock_.start();
          break;
        case 0xFB:
          clock_.resume();
          break;
        case 0xFC:
          clock_.stop();
          break;
        default:
          break;
      }
    }
    if (wasRunning && !clock_.running()) post({true, 0, clock_.position(now)});

    const std::uint64_t word = request_.exchange(0, std::memory_order_acquire);
    const auto kind = static_cast<Kind>(word >> kKindShift);
    if (kind == kBegin || kind == kWakeAt)
      generation = static_cast<std::uint32_t>(word >> kGenerationShift) % kClockGenerations;
    if (kind == kBegin) {
      if ((word >> kRestartShift) & 1u) clock_.restart(now);
      waiting = false;
      post({false, generation, clock_.position(now)});
    } else if (kind == kWakeAt) {
      waiting = true;
      deadline = static_cast<std::int64_t>(word & kPositionMask);
    } else if (kind == kHalt) {
      waiting = false;
    }

    std::int64_t until = kNever;
    if (waiting) {
      const std::int64_t at = clock_.timeOf(deadline, now);
      if (at <= now) {
        waiting = false;
        post({false, generation, std::max(clock_.position(now), deadline)});
      } else {
        until = at;
      }
    }
    threadWake_.sleep(until);
    wakeups_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace korvane::clock
