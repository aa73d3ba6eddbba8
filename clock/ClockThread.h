// SPDX-License-Identifier: GPL-3.0-or-later
// The tempo clock on a thread of its own. The thread that sets the target (its owner, the
// window's or the rig's) asks for a tick at a musical position; the clock thread sleeps
// until the position's time on the clock (MusicalClock) and hands the tick back through a
// ring and a wake-up that the owner's Qt event loop watches, as the joystick thread hands
// over its messages: no lock and no allocation on the way, and no wake-up while nothing
// waits for a tick.
//
// The owner's requests reach the thread through one atomic word (the newest request
// wins: a tick is asked for one position at a time) and the tempo through another. An
// incoming MIDI clock, read by a thread of its own, hands its messages over through a
// second ring, so that it can drive the position instead of the clock's own tempo.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "clock/ClockWake.h"
#include "clock/MusicalClock.h"
#include "clock/SingleRing.h"
#include "services/TempoClock.h"

class QObject;

namespace korvane::clock {

class ClockThread {
 public:
  ClockThread();
  ~ClockThread();
  ClockThread(const ClockThread&) = delete;
  ClockThread& operator=(const ClockThread&) = delete;

  // ---- The owner's thread, which has a Qt event loop ----
  // The ticks go to `target` (null: nowhere) from the owner's event loop.
  void setTarget(ClockTarget* target);
  // The requests of services/MultimediaServices.h (clockBegin, clockWakeAt, clockHalt).
  // A generation is counted modulo kClockGenerations: a tick gives it back so.
  void begin(std::uint32_t generation, bool restart);
  void wakeAt(std::uint32_t generation, std::int64_t position);
  void halt();
  void setTempo(std::uint32_t centiBpm);
  std::uint32_t tempo() const { return tempo_; }
  // A tap now; from the second tap of a count on, the tempo follows the taps.
  void tap();
  // Follows an incoming clock's messages (true) or its own tempo.
  void followIncoming(bool on);
  // Hands the ticks that came over to the target now (the event loop does it by itself).
  void deliver();

  // ---- One other thread: the incoming clock's reader ----
  // A MIDI clock message (0xF8, 0xFA, 0xFB, 0xFC) as it arrived, at `atNs` of the steady
  // clock; false when the ring is full (the message is lost and counted).
  bool feedIncoming(std::uint8_t status, std::int64_t atNs);

  // For the tests and the benchmark: counted with relaxed atomic additions.
  struct Counts {
    std::uint64_t wakeups = 0;  // the clock thread's
    std::uint64_t ticks = 0;    // ticks handed to the owner
    std::uint64_t dropped = 0;  // ticks and incoming messages a full ring had no room for
  };
  Counts counts() const;
  bool started() const { return thread_.joinable(); }
  bool realtime() const { return realtime_.load(std::memory_order_acquire); }

 private:
  struct Incoming {
    std::uint8_t status = 0;
    std::int64_t atNs = 0;
  };
  struct Outgoing {
    bool stopped = false;  // the clock stopped; else a tick
    std::uint32_t generation = 0;
    std::int64_t position = 0;
  };
  void request(std::uint64_t word);
  void startThread();
  void run();
  void post(const Outgoing& entry);

  ThreadWake threadWake_;
  OwnerWake ownerWake_;
  SingleRing<Incoming, 256> incoming_;
  SingleRing<Outgoing, 64> outgoing_;
  std::atomic<std::uint64_t> request_{0};
  std::atomic<std::uint32_t> tempoRequest_{0};
  std::atomic<std::uint32_t> followRequest_{0};  // 0: none, 1: own tempo, 2: incoming
  std::atomic<bool> quit_{false};
  std::atomic<bool> realtime_{false};
  std::atomic<std::uint64_t> wakeups_{0}, ticks_{0}, dropped_{0};
  std::thread thread_;
  MusicalClock clock_;  // the clock thread's alone once it runs

  // The owner's.
  std::unique_ptr<QObject> notifier_;
  ClockTarget* target_ = nullptr;
  TapTempo taps_;
  std::uint32_t tempo_ = kDefaultTempo;
  bool delivering_ = false;
};

}  // namespace korvane::clock
