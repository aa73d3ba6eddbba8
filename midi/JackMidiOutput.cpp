// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackMidiOutput.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "midi/DeviceNames.h"
#include "midi/FluidSynthOutput.h"
#include "midi/MidiLog.h"

namespace korvane::midi {

namespace {

// One queued message: its length and up to three bytes. Always written and read whole.
struct Record {
  std::uint8_t size;
  std::uint8_t data[3];
};
static_assert(sizeof(Record) == 4);

// Room for 1023 messages, several hundred times what a joystick produces per cycle.
constexpr std::size_t kRingBytes = 4096;

// How long a close waits for the messages it has taken to go out.
constexpr auto kDrainBound = std::chrono::milliseconds(500);

// How long an open waits for its connection to carry messages.
constexpr auto kConnectBound = std::chrono::milliseconds(200);

// libjack prints to stderr when no server runs; the program logs nothing.
void Silent(const char*) {}
void SilenceJack() {
  static std::once_flag once;
  std::call_once(once, [] {
    jack_set_error_function(Silent);
    jack_set_info_function(Silent);
  });
}

// The open outputs, to close the dead among them before a client is opened. Like every
// JACK call of the layer, used on the user-interface thread only.
std::vector<JackMidiOutput*>& OpenOutputs() {
  static std::vector<JackMidiOutput*> outputs;
  return outputs;
}

jack_client_t* OpenClient() {
  SilenceJack();
  JackMidiOutput::closeDeadClients();
  FluidSynthOutput::closeDeadDrivers();  // the built-in synth's JACK client, likewise
  jack_status_t status{};
  jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
  if (!client) qCInfo(midiLog, "JACK client not opened: status 0x%x", unsigned(status));
  return client;
}

}  // namespace

std::vector<std::string> JackMidiDestinations(bool& present) {
  std::vector<std::string> names;
  jack_client_t* client = OpenClient();
  present = client != nullptr;
  if (!client) return names;
  if (const char** ports =
          jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
    for (const char** p = ports; *p; ++p) names.emplace_back(*p);
    jack_free(ports);
  }
  jack_client_close(client);
  return names;
}

void JackMidiOutput::closeDeadClients() noexcept {
  for (JackMidiOutput* out : OpenOutputs()) {
    if (out->client_ && out->dead_.load(std::memory_order_acquire)) {
      jack_client_close(out->client_);  // no process callback runs after a shutdown
      out->client_ = nullptr;
    }
  }
}

std::unique_ptr<JackMidiOutput> JackMidiOutput::open(const std::string& destination,
                                                     MMResult& result) {
  std::unique_ptr<JackMidiOutput> out(new JackMidiOutput);
  out->client_ = OpenClient();
  if (!out->client_) {
    result = MIDIERR_NODEVICE;
    return nullptr;
  }
  // Listed only once it has a client to close; the destructor copes with a failed push.
  OpenOutputs().push_back(out.get());
  out->ring_ = jack_ringbuffer_create(kRingBytes);
  if (!out->ring_) {
    result = MMSYSERR_NOMEM;
    return nullptr;
  }
  jack_ringbuffer_mlock(out->ring_);  // best effort: keeps the process callback off page faults
  out->port_ =
      jack_port_register(out->client_, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!out->port_ ||
      jack_set_process_callback(out->client_, &JackMidiOutput::process, out.get()) != 0) {
    result = MMSYSERR_NOTENABLED;
    return nullptr;
  }
  jack_on_shutdown(out->client_, &JackMidiOutput::shutdown, out.get());
  if (jack_activate(out->client_) != 0) {
    result = MMSYSERR_NOTENABLED;
    return nullptr;
  }
  out->active_ = true;
  if (!destination.empty()) {
    if (jack_connect(out->client_, jack_port_name(out->port_), destination.c_str()) != 0) {
      result = MIDIERR_NODEVICE;
      return nullptr;
    }
    // A message sent before the server runs its graph with the new connection reaches
    // nobody: the output is ready once the connection shows and cycles have run with it.
    jack_port_t* port = out->port_;
    out->settle(
        [port, &destination] { return jack_port_connected_to(port, destination.c_str()) != 0; },
        std::chrono::steady_clock::now() + kConnectBound);
  }
  qCInfo(midiLog, "JACK output %s opened, to %s", jack_port_name(out->port_),
         destination.empty() ? "nobody (our virtual port)" : destination.c_str());
  result = MMSYSERR_NOERROR;
  return out;
}

void JackMidiOutput::settle(const std::function<bool()>& ready,
                            std::chrono::steady_clock::time_point deadline) const {
  const auto waiting = [&] {
    return !dead_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline;
  };
  while (!ready() && waiting()) std::this_thread::sleep_for(std::chrono::microseconds(250));
  const std::uint32_t seen = cycles_.load(std::memory_order_acquire);
  while (cycles_.load(std::memory_order_acquire) - seen < 2 && waiting())
    std::this_thread::sleep_for(std::chrono::microseconds(250));
}

void JackMidiOutput::drain() const {
  // The cycle that takes the last messages, and the receivers after us in it, complete.
  settle([this] { return jack_ringbuffer_read_space(ring_) == 0; },
         std::chrono::steady_clock::now() + kDrainBound);
}

JackMidiOutput::~JackMidiOutput() {
  auto& outputs = OpenOutputs();
  if (const auto it = std::find(outputs.begin(), outputs.end(), this); it != outputs.end()) {
    outputs.erase(it);
  }
  // Only a running client has cycles to drain the ring; an inactive one would just wait
  // out the whole bound.
  if (client_ && active_) drain();
  // The client goes first: once jack_client_close returns, the process callback no
  // longer runs and nothing touches the ring. After a shutdown the server is gone and
  // the close only frees the client's side.
  if (client_) {
    qCInfo(midiLog, "JACK output closed%s", dead_.load() ? " (its server had stopped)" : "");
    if (active_ && !dead_.load(std::memory_order_acquire)) jack_deactivate(client_);
    jack_client_close(client_);
  }
  if (ring_) jack_ringbuffer_free(ring_);
}

MMResult JackMidiOutput::send(const MidiBytes& message) noexcept {
  if (dead_.load(std::memory_order_acquire)) return MIDIERR_NODEVICE;
  if (jack_ringbuffer_write_space(ring_) < sizeof(Record)) return MIDIERR_NOTREADY;
  const Record record{message.size, {message.data[0], message.data[1], message.data[2]}};
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&record), sizeof record);
  return MMSYSERR_NOERROR;
}

std::string JackMidiOutput::portName() const {
  return jack_port_name(port_);
}

int JackMidiOutput::process(jack_nframes_t frames, void* arg) noexcept {
  auto* self = static_cast<JackMidiOutput*>(arg);
  void* buffer = jack_port_get_buffer(self->port_, frames);
  jack_midi_clear_buffer(buffer);
  Record record;
  while (jack_ringbuffer_read_space(self->ring_) >= sizeof record) {
    jack_ringbuffer_peek(self->ring_, reinterpret_cast<char*>(&record), sizeof record);
    // A full port buffer keeps the rest queued, in order, for the next cycle.
    if (jack_midi_event_write(buffer, 0, record.data, record.size) != 0) break;
    jack_ringbuffer_read_advance(self->ring_, sizeof record);
  }
  self->cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

void JackMidiOutput::shutdown(void* arg) noexcept {
  static_cast<JackMidiOutput*>(arg)->dead_.store(true, std::memory_order_release);
}

}  // namespace korvane::midi
