// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackWatch.h"

#include <mutex>

#include "midi/MidiLog.h"
#include "midi/OutputErrors.h"

namespace korvane::midi {

namespace {

constexpr const char* kWatchName = "Korvane-watch";

}  // namespace

// How long the port list is read again after a change was announced.
constexpr std::chrono::milliseconds kSettling{600};

JackWatch::JackWatch() = default;

void JackWatch::portsChanged(void* self) {
  static_cast<JackWatch*>(self)->portsChanged_.store(true, std::memory_order_release);
}

JackWatch::~JackWatch() = default;

bool JackWatch::poll() {
  bool changed = false;
  if (client_ && client_->dead()) {
    MidiLog("JACK server gone");
    client_.reset();
    destinations_.clear();
    changed = true;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!client_ && (!looked_ || now - lastLook_ >= kRetry)) {
    looked_ = true;
    lastLook_ = now;
    jack_status_t status{};
    client_ = JackClient::open(kWatchName, status);
    if (!client_) return changed;
    bool ok = false;
    {
      const std::lock_guard lock(JackLock());
      ok = jack_set_port_registration_callback(
               client_->get(), [](jack_port_id_t, int, void* self) { portsChanged(self); }, this) ==
               0 &&
           jack_set_port_rename_callback(
               client_->get(),
               [](jack_port_id_t, const char*, const char*, void* self) { portsChanged(self); },
               this) == 0;
    }
    if (!ok || !client_->activate()) {
      client_.reset();
      return changed;
    }
    MidiLog("JACK server found");
    portsChanged_.store(true, std::memory_order_release);
    changed = true;
  }
  if (portsChanged_.exchange(false, std::memory_order_acq_rel)) rereadUntil_ = now + kSettling;
  if (client_ && now <= rereadUntil_) {
    const std::vector<std::string> before = destinations_;
    readPorts();
    changed = changed || destinations_ != before;
  }
  return changed;
}

void JackWatch::readPorts() {
  std::vector<std::string> names;
  {
    const std::lock_guard lock(JackLock());
    if (!client_->get()) return;
    if (const char** ports =
            jack_get_ports(client_->get(), nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
      for (const char** p = ports; *p; ++p) names.emplace_back(*p);
      jack_free(ports);
    }
  }
  if (MidiLogOn()) {
    for (const std::string& name : names) MidiLog("JACK MIDI input: %s", name.c_str());
  }
  destinations_ = std::move(names);
}

}  // namespace korvane::midi
