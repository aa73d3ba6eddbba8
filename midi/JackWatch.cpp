// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackWatch.h"

#include <mutex>

#include "midi/MidiLog.h"
#include "midi/OutputErrors.h"

namespace korvane::midi {

// How long the port list is read again after a change was announced.
constexpr std::chrono::milliseconds kSettling{600};

JackWatch::JackWatch() = default;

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
    client_ = JackClient::shared(status);
    if (!client_) return changed;
    MidiLog("JACK server found");
    changesSeen_ = client_->portChanges() - 1;  // the ports are read at once
    changed = true;
  }
  if (client_) {
    const std::uint32_t changes = client_->portChanges();
    if (changes != changesSeen_) rereadUntil_ = now + kSettling;
    changesSeen_ = changes;
  }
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
    const JackClient::Timed timed("jack_get_ports");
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
