// SPDX-License-Identifier: GPL-3.0-or-later
// One JACK client of ours, opened and closed so that several threads may hold clients.
//
// libjack (JACK2) frees every client of a dead server itself when the next client is
// opened, so a client kept past that would dangle. Each opening therefore first closes
// our clients whose server went away, and every call that uses a client outside its
// audio callbacks runs under JackLock(), so that no thread uses a client while another
// closes it.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace korvane::midi {

// Held around every use of a client of ours outside its own callbacks.
std::recursive_mutex& JackLock();

// Whether a JACK server answers (asked without starting one).
bool JackServerRunning();

class JackClient {
 public:
  // Opens a client named `name`, never starting a server. Null on failure, with
  // libjack's status bits in `status`.
  //
  // Every callback of a client only sets atomic flags: libjack cancels a dead client's
  // threads asynchronously when it is closed, wherever they are, so a callback may hold
  // no lock and must let the cancellation unwind through it (no noexcept).
  static std::unique_ptr<JackClient> open(const char* name, jack_status_t& status);
  ~JackClient();
  JackClient(const JackClient&) = delete;
  JackClient& operator=(const JackClient&) = delete;

  // The client, under JackLock() only; null once its server died and it was closed (all
  // of ours are, at the next opening after any one heard of it).
  jack_client_t* get() const { return client_; }
  bool dead() const { return dead_.load(std::memory_order_acquire); }
  // Activates the client; false when the server refused.
  bool activate();

  // Closes the clients whose server went away, the built-in synth's included (takes
  // JackLock()).
  static void closeDead() noexcept;

 private:
  JackClient() = default;
  static void shutdown(void* self);

  jack_client_t* client_ = nullptr;
  bool active_ = false;
  std::atomic<bool> dead_{false};
};

}  // namespace korvane::midi
