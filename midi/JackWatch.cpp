// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackWatch.h"

#include <mutex>
#include <string_view>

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
    sources_.clear();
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
    const std::vector<std::string> before = destinations_, sourcesBefore = sources_;
    readPorts();
    changed = changed || destinations_ != before || sources_ != sourcesBefore;
  }
  return changed;
}

void JackWatch::readPorts() {
  std::vector<std::string> inputs, outputs;
  {
    const std::lock_guard lock(JackLock());
    jack_client_t* client = client_->get();
    if (!client) return;
    // Our own ports are neither: a message would come back to us.
    const std::string ours = std::string(jack_get_client_name(client)) + ":";
    const auto read = [&](unsigned long flags, std::vector<std::string>& names) {
      const JackClient::Timed timed("jack_get_ports");
      if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** p = ports; *p; ++p)
          if (std::string_view(*p).substr(0, ours.size()) != ours) names.emplace_back(*p);
        jack_free(ports);
      }
    };
    read(JackPortIsInput, inputs);
    read(JackPortIsOutput, outputs);
  }
  if (MidiLogOn()) {
    for (const std::string& name : inputs) MidiLog("JACK MIDI input: %s", name.c_str());
    for (const std::string& name : outputs) MidiLog("JACK MIDI output: %s", name.c_str());
  }
  destinations_ = std::move(inputs);
  sources_ = std::move(outputs);
}

}  // namespace korvane::midi
