// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackMidiOutput.h"

#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"
#include "midi/OutputErrors.h"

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

}  // namespace

std::unique_ptr<JackMidiOutput> JackMidiOutput::open(const std::string& destination,
                                                     MMResult& result) {
  std::unique_ptr<JackMidiOutput> out(new JackMidiOutput);
  jack_status_t status{};
  out->client_ = JackClient::open(kClientName, status);
  if (!out->client_) {
    result = JackOpenResult(status);
    return nullptr;
  }
  out->ring_ = jack_ringbuffer_create(kRingBytes);
  if (!out->ring_) {
    result = MMSYSERR_NOMEM;
    return nullptr;
  }
  jack_ringbuffer_mlock(out->ring_);  // best effort: keeps the process callback off page faults
  {
    const std::lock_guard lock(JackLock());
    jack_client_t* client = out->client_->get();
    out->port_ =
        client ? jack_port_register(client, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0)
               : nullptr;
    if (!out->port_) {
      result = KVERR_JACK_PORT;
      return nullptr;
    }
    if (jack_set_process_callback(client, &JackMidiOutput::process, out.get()) != 0) {
      result = KVERR_JACK_ACTIVATE;
      return nullptr;
    }
  }
  out->active_ = out->client_->activate();
  if (!out->active_) {
    result = KVERR_JACK_ACTIVATE;
    return nullptr;
  }
  result = destination.empty() ? MMSYSERR_NOERROR : out->connect(destination);
  if (result != MMSYSERR_NOERROR) return nullptr;
  MidiLog("JACK output open: %s -> %s", out->portName().c_str(),
          destination.empty() ? "(unconnected)" : destination.c_str());
  return out;
}

MMResult JackMidiOutput::connect(const std::string& destination) {
  {
    const std::lock_guard lock(JackLock());
    jack_client_t* client = client_->get();
    if (!client || dead()) return MIDIERR_NODEVICE;
    if (!jack_port_by_name(client, destination.c_str())) return KVERR_NODESTINATION;
    const int failed = jack_connect(client, jack_port_name(port_), destination.c_str());
    if (failed != 0 && failed != EEXIST) return KVERR_JACK_CONNECT;
  }
  // A message sent before the server runs its graph with the new connection reaches
  // nobody: the output is ready once the connection shows and cycles have run with it.
  settle(
      [this, &destination] {
        const std::lock_guard lock(JackLock());
        return client_->get() && jack_port_connected_to(port_, destination.c_str()) != 0;
      },
      std::chrono::steady_clock::now() + kConnectBound);
  return MMSYSERR_NOERROR;
}

void JackMidiOutput::settle(const std::function<bool()>& ready,
                            std::chrono::steady_clock::time_point deadline) const {
  const auto waiting = [&] { return !dead() && std::chrono::steady_clock::now() < deadline; };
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
  // Only a running client drains: one never activated runs no cycles to wait for.
  if (active_ && ring_ && !dead()) drain();
  // The client goes first: once it is closed, the process callback no longer runs and
  // nothing touches the ring.
  if (client_) MidiLog("JACK output closed%s", dead() ? " (server gone)" : "");
  client_.reset();
  if (ring_) jack_ringbuffer_free(ring_);
}

MMResult JackMidiOutput::send(const MidiBytes& message) noexcept {
  if (dead()) return MIDIERR_NODEVICE;
  if (jack_ringbuffer_write_space(ring_) < sizeof(Record)) return MIDIERR_NOTREADY;
  const Record record{message.size, {message.data[0], message.data[1], message.data[2]}};
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&record), sizeof record);
  return MMSYSERR_NOERROR;
}

bool JackMidiOutput::connectedTo(const std::string& destination) const {
  const std::lock_guard lock(JackLock());
  return client_->get() && !dead() && jack_port_connected_to(port_, destination.c_str()) != 0;
}

std::string JackMidiOutput::portName() const {
  const std::lock_guard lock(JackLock());
  return client_->get() ? jack_port_name(port_) : std::string();
}

int JackMidiOutput::process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackMidiOutput*>(arg);
  void* buffer = jack_port_get_buffer(self->port_, frames);
  jack_midi_clear_buffer(buffer);
  // A cycle takes what was queued when it began, at most the ring's 1023 messages: the
  // callback's work stays bounded while a sender keeps filling the ring, and a cycle never
  // carries more than PipeWire's JACK passes on (its 32 KB a cycle hold some 1360 short
  // messages; a cycle with more is dropped whole, without a word).
  Record record;
  for (std::size_t queued = jack_ringbuffer_read_space(self->ring_) / sizeof record; queued > 0;
       --queued) {
    jack_ringbuffer_peek(self->ring_, reinterpret_cast<char*>(&record), sizeof record);
    // A full port buffer keeps the rest queued, in order, for the next cycle.
    if (jack_midi_event_write(buffer, 0, record.data, record.size) != 0) break;
    jack_ringbuffer_read_advance(self->ring_, sizeof record);
  }
  self->cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

}  // namespace korvane::midi
