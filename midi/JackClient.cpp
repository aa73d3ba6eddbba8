// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackClient.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"

namespace korvane::midi {

namespace {

// libjack prints to stderr when no server runs; the program keeps quiet.
void Silent(const char*) {}

// Every client of ours, under JackLock().
std::vector<JackClient*>& Clients() {
  static std::vector<JackClient*> clients;
  return clients;
}

// The shared client while someone holds it, under JackLock().
std::weak_ptr<JackClient>& Shared() {
  static std::weak_ptr<JackClient> shared;
  return shared;
}

struct WaitTotals {
  std::atomic<std::uint64_t> calls{0}, longestCallUs{0}, slowCalls{0}, removals{0},
      longestRemovalUs{0}, callbacks{0}, longestCallbackUs{0};
};
constinit WaitTotals counted;

void KeepLongest(std::atomic<std::uint64_t>& longest, std::uint64_t value) {
  std::uint64_t seen = longest.load(std::memory_order_relaxed);
  while (value > seen && !longest.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

std::uint64_t MicrosecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
}

void QuietLibjack() {
  static const bool silenced = [] {
    jack_set_error_function(Silent);
    jack_set_info_function(Silent);
    return true;
  }();
  (void)silenced;
}

}  // namespace

std::recursive_mutex& JackLock() {
  static std::recursive_mutex lock;
  return lock;
}

JackClient::Timed::~Timed() {
  const std::uint64_t us = MicrosecondsSince(start_);
  counted.calls.fetch_add(1, std::memory_order_relaxed);
  KeepLongest(counted.longestCallUs, us);
  if (us >= static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(kSlowCall).count())) {
    counted.slowCalls.fetch_add(1, std::memory_order_relaxed);
    MidiLog("%s waited %llu ms", call_, static_cast<unsigned long long>(us / 1000));
  }
}

JackClient::Waits JackClient::waits() {
  const auto read = [](const std::atomic<std::uint64_t>& c) {
    return c.load(std::memory_order_relaxed);
  };
  return {read(counted.calls),
          read(counted.longestCallUs),
          read(counted.slowCalls),
          read(counted.removals),
          read(counted.longestRemovalUs),
          read(counted.callbacks),
          read(counted.longestCallbackUs)};
}

void JackClient::closeDead() noexcept {
  const std::lock_guard lock(JackLock());
  // Once one client has heard its server go, libjack frees every client of the process at
  // the next opening, also those whose own word of it has not come yet: one dead client
  // means all of them are gone with the server.
  auto& clients = Clients();
  const bool serverGone = std::any_of(clients.begin(), clients.end(),
                                      [](const JackClient* c) { return c->client_ && c->dead(); });
  if (!serverGone) return;
  for (JackClient* c : clients) {
    if (!c->client_) continue;
    const Timed timed("jack_client_close (server gone)");
    jack_client_close(c->client_);  // no cycle runs without a server
    c->client_ = nullptr;
    c->dead_.store(true, std::memory_order_release);
  }
}

std::unique_ptr<JackClient> JackClient::open(const char* name, jack_status_t& status) {
  const std::lock_guard lock(JackLock());
  QuietLibjack();
  closeDead();
  status = jack_status_t{};
  std::unique_ptr<JackClient> self(new JackClient);
  Clients().reserve(Clients().size() + 1);  // the push below cannot throw once a client is open
  {
    const Timed timed("jack_client_open");
    self->client_ = jack_client_open(name, JackNoStartServer, &status);
  }
  MidiLog("jack_client_open(%s): status 0x%x", name, static_cast<unsigned>(status));
  if (!self->client_) return nullptr;
  Clients().push_back(self.get());
  jack_on_shutdown(self->client_, &JackClient::shutdown, self.get());
  return self;
}

std::shared_ptr<JackClient> JackClient::shared(jack_status_t& status) {
  const std::lock_guard lock(JackLock());
  closeDead();
  if (auto current = Shared().lock(); current && current->client_ && !current->dead()) {
    status = jack_status_t{};
    return current;
  }
  // One that its last holder let go may still wait for the lock to close: closed here
  // first, so that the new one opens alone and under the same name.
  for (JackClient* c : Clients()) {
    if (!c->shared_ || !c->client_) continue;
    if (c->active_ && !c->dead()) {
      const Timed timed("jack_deactivate");
      jack_deactivate(c->client_);
    }
    const Timed timed("jack_client_close");
    jack_client_close(c->client_);
    c->client_ = nullptr;
  }
  std::unique_ptr<JackClient> self = open(kClientName, status);
  if (!self) return nullptr;
  self->shared_ = true;
  jack_client_t* client = self->client_;
  const bool set =
      jack_set_process_callback(client, &JackClient::process, self.get()) == 0 &&
      jack_set_port_registration_callback(
          client, [](jack_port_id_t, int, void* arg) { portsChanged(arg); }, self.get()) == 0 &&
      jack_set_port_rename_callback(
          client, [](jack_port_id_t, const char*, const char*, void* arg) { portsChanged(arg); },
          self.get()) == 0;
  if (!set || !self->activate()) {
    status = static_cast<jack_status_t>(status | JackFailure);
    return nullptr;
  }
  std::shared_ptr<JackClient> made(self.release());
  Shared() = made;
  return made;
}

bool JackClient::activate() {
  const std::lock_guard lock(JackLock());
  const Timed timed("jack_activate");
  active_ = client_ && jack_activate(client_) == 0;
  return active_;
}

JackClient::~JackClient() {
  const std::lock_guard lock(JackLock());
  auto& clients = Clients();
  if (const auto it = std::find(clients.begin(), clients.end(), this); it != clients.end())
    clients.erase(it);
  if (!client_) return;
  // After a shutdown the server is gone and the close only frees our side.
  if (active_ && !dead()) {
    const Timed timed("jack_deactivate");
    jack_deactivate(client_);
  }
  const Timed timed("jack_client_close");
  jack_client_close(client_);
}

void JackClient::portsChanged(void* arg) {
  static_cast<JackClient*>(arg)->portChanges_.fetch_add(1, std::memory_order_acq_rel);
}

void JackClient::shutdown(void* arg) {
  static_cast<JackClient*>(arg)->dead_.store(true, std::memory_order_release);
}

bool JackClient::add(JackProcessor* processor) {
  const std::lock_guard lock(JackLock());
  for (auto& slot : processors_) {
    if (slot.load(std::memory_order_relaxed)) continue;
    slot.store(processor, std::memory_order_seq_cst);
    return true;
  }
  return false;
}

void JackClient::remove(JackProcessor* processor) {
  const std::lock_guard lock(JackLock());
  bool found = false;
  for (auto& slot : processors_) {
    if (slot.load(std::memory_order_relaxed) != processor) continue;
    slot.store(nullptr, std::memory_order_seq_cst);
    found = true;
  }
  // A run that began after the slot was emptied cannot see the processor: only those
  // already running may. They end within their bounded work; a closed client runs none.
  const std::uint64_t entered = entered_.load(std::memory_order_seq_cst);
  if (!found || !client_ || left_.load(std::memory_order_seq_cst) >= entered) return;
  const auto start = std::chrono::steady_clock::now();
  while (client_ && left_.load(std::memory_order_acquire) < entered)
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  counted.removals.fetch_add(1, std::memory_order_relaxed);
  KeepLongest(counted.longestRemovalUs, MicrosecondsSince(start));
}

jack_port_t* JackClient::registerPort(const char* name, const char* type, unsigned long flags) {
  const std::lock_guard lock(JackLock());
  if (!client_ || dead()) return nullptr;
  auto& names = portNames_;
  std::string chosen = name;
  for (int n = 2; std::find(names.begin(), names.end(), chosen) != names.end(); ++n)
    chosen = std::string(name) + "-" + std::to_string(n);
  names.reserve(names.size() + 1);
  jack_port_t* port = nullptr;
  {
    const Timed timed("jack_port_register");
    port = jack_port_register(client_, chosen.c_str(), type, flags, 0);
  }
  if (port) names.push_back(chosen);
  return port;
}

void JackClient::unregisterPort(jack_port_t* port) {
  const std::lock_guard lock(JackLock());
  if (!client_ || !port) return;
  auto& names = portNames_;
  const std::string shortName = jack_port_short_name(port);
  names.erase(std::remove(names.begin(), names.end(), shortName), names.end());
  if (dead()) return;  // the server is gone: the close frees the port with the client
  const Timed timed("jack_port_unregister");
  jack_port_unregister(client_, port);
}

int JackClient::process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackClient*>(arg);
  // The cycle the server runs now, by its first frame: read first, before anything else
  // can hold this thread up.
  const jack_nframes_t began = jack_last_frame_time(self->client_);
  const auto start = std::chrono::steady_clock::now();
  self->entered_.fetch_add(1, std::memory_order_seq_cst);
  for (auto& slot : self->processors_)
    if (JackProcessor* processor = slot.load(std::memory_order_seq_cst))
      processor->process(frames, began);
  self->left_.fetch_add(1, std::memory_order_seq_cst);
  const auto ns = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
  counted.callbacks.fetch_add(1, std::memory_order_relaxed);
  if (ns > self->longestRunNs_) {
    self->longestRunNs_ = ns;
    KeepLongest(counted.longestCallbackUs, ns / 1000);
  }
  return 0;
}

}  // namespace korvane::midi
