// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackMidiInput.h"

#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"

namespace korvane::midi {

namespace {

// How long a connection waits to carry messages.
constexpr auto kConnectBound = std::chrono::milliseconds(200);

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::unique_ptr<JackMidiInput> JackMidiInput::open(const std::string& source,
                                                   InputListener& listener, OpenResult& result) {
  std::unique_ptr<JackMidiInput> in(new JackMidiInput(listener));
  jack_status_t status{};
  in->client_ = JackClient::shared(status);
  if (!in->client_) {
    result = {JackOpenResult(status)};
    return nullptr;
  }
  {
    const std::lock_guard lock(JackLock());
    in->jack_ = in->client_->get();
    in->port_ = in->client_->registerPort(kInputPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    if (!in->port_) {
      result = {KVERR_JACK_PORT};
      return nullptr;
    }
  }
  in->active_ = in->client_->add(in.get());
  if (!in->active_) {
    result = {KVERR_JACK_ACTIVATE};
    return nullptr;
  }
  result = {source.empty() ? MMSYSERR_NOERROR : in->connect(source)};
  if (result.code != MMSYSERR_NOERROR) return nullptr;
  MidiLog("JACK input open: %s -> %s", source.empty() ? "(unconnected)" : source.c_str(),
          in->portName().c_str());
  return in;
}

JackMidiInput::~JackMidiInput() {
  if (!client_) return;
  // Out of the callback first: once it is out, nothing touches the ring or the port.
  if (active_) client_->remove(this);
  client_->unregisterPort(port_);
  MidiLog("JACK input closed%s", client_->dead() ? " (server gone)" : "");
}

MMResult JackMidiInput::connect(const std::string& source) {
  {
    const std::lock_guard lock(JackLock());
    jack_client_t* client = client_->get();
    if (!client || client_->dead()) return MIDIERR_NODEVICE;
    if (!jack_port_by_name(client, source.c_str())) return KVERR_NODESTINATION;
    const JackClient::Timed timed("jack_connect");
    const int failed = jack_connect(client, source.c_str(), jack_port_name(port_));
    if (failed != 0 && failed != EEXIST) return KVERR_JACK_CONNECT;
  }
  // What the source sends before the server runs its graph with the connection reaches
  // nobody: the input listens once the connection shows and cycles have run with it.
  const auto deadline = std::chrono::steady_clock::now() + kConnectBound;
  const auto waiting = [&] {
    return !client_->dead() && std::chrono::steady_clock::now() < deadline;
  };
  while (!connectedFrom(source) && waiting())
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  const std::uint32_t seen = cycles_.load(std::memory_order_acquire);
  while (cycles_.load(std::memory_order_acquire) - seen < 2 && waiting())
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  return MMSYSERR_NOERROR;
}

bool JackMidiInput::connectedFrom(const std::string& source) const {
  const std::lock_guard lock(JackLock());
  return client_->get() && !client_->dead() && jack_port_connected_to(port_, source.c_str()) != 0;
}

std::string JackMidiInput::portName() const {
  const std::lock_guard lock(JackLock());
  return client_->get() ? jack_port_name(port_) : std::string();
}

void JackMidiInput::process(jack_nframes_t frames, jack_nframes_t began) {
  const std::int64_t now = SteadyNs();
  void* buffer = jack_port_get_buffer(port_, frames);
  if (read_ && began == readCycle_) {
    listener().looked(id(), now);
    cycles_.fetch_add(1, std::memory_order_release);
    return;
  }
  read_ = true;
  readCycle_ = began;
  // Each event at the time of its frame, as JACK counts frames: the cycle's start on the
  // steady clock, and the cycle's length spread over its frames. A sender's event late in
  // the cycle so lies a little ahead of now; what counts for a clock is that the pulses
  // keep their distances, however many one cycle brings.
  jack_nframes_t cycleFrame = 0;
  jack_time_t cycleUs = 0, nextUs = 0;
  float periodUs = 0;
  std::int64_t startNs = now;
  double nsPerFrame = 0;
  if (jack_get_cycle_times(jack_, &cycleFrame, &cycleUs, &nextUs, &periodUs) == 0 &&
      nextUs > cycleUs && frames > 0) {
    const std::int64_t sinceStartNs =
        (static_cast<std::int64_t>(jack_get_time()) - static_cast<std::int64_t>(cycleUs)) * 1000;
    startNs = now - (sinceStartNs > 0 ? sinceStartNs : 0);
    nsPerFrame = static_cast<double>(nextUs - cycleUs) * 1000.0 / frames;
  }
  bool queued = false;
  const jack_nframes_t count = jack_midi_get_event_count(buffer);
  for (jack_nframes_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    const std::int64_t at = startNs + static_cast<std::int64_t>(event.time * nsPerFrame);
    queued = arrived(event.buffer, event.size, at) || queued;
  }
  listener().looked(id(), now);
  if (queued) listener().messagesArrived();
  cycles_.fetch_add(1, std::memory_order_release);
}

}  // namespace korvane::midi
