// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackClient.h"

#include <algorithm>
#include <vector>

#include "midi/FluidSynthOutput.h"
#include "midi/MidiLog.h"

namespace korvane::midi {

namespace {

// libjack prints to stderr when no server runs; the program keeps quiet.
void Silent(const char*) {}

std::vector<JackClient*>& Clients() {
  static std::vector<JackClient*> clients;
  return clients;
}

}  // namespace

std::recursive_mutex& JackLock() {
  static std::recursive_mutex lock;
  return lock;
}

void JackClient::closeDead() noexcept {
  const std::lock_guard lock(JackLock());
  // Once one client has heard its server go, libjack frees every client of the process at
  // the next opening, also those whose own word of it has not come yet: one dead client
  // means all of them are gone with the server.
  auto& clients = Clients();
  const bool serverGone = std::any_of(clients.begin(), clients.end(),
                                      [](const JackClient* c) { return c->client_ && c->dead(); });
  for (JackClient* c : clients) {
    if (serverGone && c->client_) {
      jack_client_close(c->client_);  // no cycle runs without a server
      c->client_ = nullptr;
      c->dead_.store(true, std::memory_order_release);
    }
  }
  FluidSynthOutput::closeDeadDrivers();  // the built-in synth's JACK client, likewise
}

bool JackServerRunning() {
  jack_status_t status{};
  return JackClient::open("Korvane-probe", status) != nullptr;
}

std::unique_ptr<JackClient> JackClient::open(const char* name, jack_status_t& status) {
  const std::lock_guard lock(JackLock());
  static const bool silenced = [] {
    jack_set_error_function(Silent);
    jack_set_info_function(Silent);
    return true;
  }();
  (void)silenced;
  closeDead();
  status = jack_status_t{};
  std::unique_ptr<JackClient> self(new JackClient);
  Clients().reserve(Clients().size() + 1);  // the push below cannot throw once a client is open
  self->client_ = jack_client_open(name, JackNoStartServer, &status);
  MidiLog("jack_client_open(%s): status 0x%x", name, static_cast<unsigned>(status));
  if (!self->client_) return nullptr;
  Clients().push_back(self.get());
  jack_on_shutdown(self->client_, &JackClient::shutdown, self.get());
  return self;
}

bool JackClient::activate() {
  const std::lock_guard lock(JackLock());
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
  if (active_ && !dead()) jack_deactivate(client_);
  jack_client_close(client_);
}

void JackClient::shutdown(void* arg) {
  static_cast<JackClient*>(arg)->dead_.store(true, std::memory_order_release);
}

}  // namespace korvane::midi
