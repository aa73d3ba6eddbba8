// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one JACK client, shared by everything of ours that uses JACK: the watch of
// the server's ports, every MIDI output's port and the built-in synth's audio ports.
//
// One client a process, because libjack (JACK2) cannot be trusted with two. It keeps one
// table of the clients' semaphores for the whole process, which each client of the process
// changes when the server tells it, asynchronously, that a client came or went. When
// another program's client goes (a `jack_lsp` that has done) and a new client of ours
// takes its number before an older client of ours has heard that it went, the new one
// finds the slot still holding the old semaphore and waits on it: the server wakes it on
// its own, which it never hears, and every cycle from then on stalls the whole graph
// ("client = Korvane was not finished"). A single client has nobody beside it in the
// process to hear of such comings and goings, so its slot is always its own.
//
// libjack (JACK2) also frees every client of a dead server itself when the next client is
// opened, so a client kept past that would dangle. Each opening therefore first closes
// our clients whose server went away, and every call that uses a client outside its
// audio callbacks runs under JackLock(), so that no thread uses a client while another
// closes it.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvane::midi {

// Held around every use of a client of ours outside its own callbacks. The process
// callback never takes it.
std::recursive_mutex& JackLock();

// What runs in the shared client's process callback, each cycle, in the order added.
// `began` is the cycle's first frame as the callback found it when it began. Bounded work,
// no lock, no allocation. Not noexcept: libjack cancels a dead client's thread when it is
// closed, wherever it is, and the cancellation must unwind through it.
class JackProcessor {
 public:
  virtual void process(jack_nframes_t frames, jack_nframes_t began) = 0;

 protected:
  ~JackProcessor() = default;
};

class JackClient {
 public:
  // The program's client ("Korvane"), open and active, with its watch of the ports; the
  // same one for every caller while one holds it and its server lives, closed when the
  // last lets go. Null when no server answers, with libjack's status bits in `status`.
  static std::shared_ptr<JackClient> shared(jack_status_t& status);

  // A client of its own named `name`, never starting a server, for the tests' and the
  // benchmark's peers (the program itself uses shared() only). Null on failure, with
  // libjack's status bits in `status`. Its callbacks may only set atomic flags.
  static std::unique_ptr<JackClient> open(const char* name, jack_status_t& status);

  ~JackClient();
  JackClient(const JackClient&) = delete;
  JackClient& operator=(const JackClient&) = delete;

  // The client, under JackLock() only; null once its server died and it was closed (all
  // of ours are, at the next opening after any one heard of it).
  jack_client_t* get() const { return client_; }
  bool dead() const { return dead_.load(std::memory_order_acquire); }
  // Activates a client of its own; false when the server refused.
  bool activate();

  // The shared client's: adds `processor` to the process callback (false when there is
  // no room), or takes it out again and waits until no callback runs it any more.
  bool add(JackProcessor* processor);
  void remove(JackProcessor* processor);
  // The shared client's: registers a port named `name`, or `name-2`, `name-3`... when the
  // name is taken (by another output of ours); null when the server refused. Unregisters.
  jack_port_t* registerPort(const char* name, const char* type, unsigned long flags);
  void unregisterPort(jack_port_t* port);
  // The shared client's: how many times ports were registered, unregistered or renamed
  // in the server since the client opened.
  std::uint32_t portChanges() const { return portChanges_.load(std::memory_order_acquire); }

  // Closes the clients whose server went away (takes JackLock()).
  static void closeDead() noexcept;

  // Where the program's JACK calls and its process callback waited, since the process
  // started: for the log, the tests and the benchmark. A call outside the callback that
  // waits longer than kSlowCall is also logged.
  struct Waits {
    std::uint64_t calls = 0;  // libjack calls made outside the process callback
    std::uint64_t longestCallUs = 0;
    std::uint64_t slowCalls = 0;  // of those, ones longer than kSlowCall
    std::uint64_t removals = 0;   // processors taken out while the callback ran
    std::uint64_t longestRemovalUs = 0;
    std::uint64_t callbacks = 0;  // runs of the shared client's process callback
    std::uint64_t longestCallbackUs = 0;
  };
  static constexpr std::chrono::milliseconds kSlowCall{50};
  static Waits waits();
  // Times one libjack call made outside the process callback, for waits().
  class Timed {
   public:
    explicit Timed(const char* call) : call_(call), start_(std::chrono::steady_clock::now()) {}
    ~Timed();
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

   private:
    const char* call_;
    std::chrono::steady_clock::time_point start_;
  };

 private:
  static constexpr std::size_t kProcessors = 16;

  JackClient() = default;
  static void shutdown(void* self);
  static void portsChanged(void* self);
  static int process(jack_nframes_t frames, void* self);

  jack_client_t* client_ = nullptr;
  bool active_ = false;
  bool shared_ = false;
  std::atomic<bool> dead_{false};
  std::atomic<std::uint32_t> portChanges_{0};
  std::vector<std::string> portNames_;  // the ports registerPort() made, under JackLock()
  // The process callback's processors, and its runs begun and ended: a processor taken
  // out is let go once every run that may have seen it has ended.
  std::atomic<JackProcessor*> processors_[kProcessors] = {};
  std::atomic<std::uint64_t> entered_{0}, left_{0};
  std::uint64_t longestRunNs_ = 0;  // the process callback's alone
};

}  // namespace korvane::midi
