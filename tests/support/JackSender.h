// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client with one MIDI output port, like a keyboard or a drum machine: it sends the
// messages it is given at the start of its next cycle, and a MIDI clock (24 pulses a
// quarter) at a tempo, each pulse at its own frame, exactly, whatever the server's period.
// It keeps the frame of every pulse it sent, and its cycle's. Its client is one of the program's
// own (midi::JackClient), closed under the program's lock, as JackReceiver's is.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/JackClient.h"

namespace korvane::test {

class JackSender {
 public:
  explicit JackSender(const char* client = "TestKeys", const char* port = "out") {
    jack_status_t status{};
    const std::lock_guard lock(midi::JackLock());
    jack_ = midi::JackClient::open(client, status);
    if (!jack_) return;
    client_ = jack_->get();
    queue_ = jack_ringbuffer_create(1 << 16);
    pulses_ = jack_ringbuffer_create(1 << 20);
    if (queue_) jack_ringbuffer_mlock(queue_);
    if (pulses_) jack_ringbuffer_mlock(pulses_);
    port_ = jack_port_register(client_, port, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    rate_ = jack_get_sample_rate(client_);
    jack_set_process_callback(client_, &JackSender::process, this);
    jack_set_xrun_callback(
        client_,
        [](void* self) {
          static_cast<JackSender*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
          return 0;
        },
        this);
    ok_ = port_ && queue_ && pulses_ && jack_->activate();
  }
  ~JackSender() {
    jack_.reset();
    if (queue_) jack_ringbuffer_free(queue_);
    if (pulses_) jack_ringbuffer_free(pulses_);
  }
  JackSender(const JackSender&) = delete;
  JackSender& operator=(const JackSender&) = delete;

  bool ok() const { return ok_; }
  // Cycles the server missed (a client of it did not finish in time): JACK drops the MIDI of
  // a missed cycle, a clock's pulse or Start among it.
  int xruns() const { return xruns_.load(std::memory_order_relaxed); }
  std::string portName() const { return jack_port_name(port_); }
  jack_client_t* client() const { return jack_ ? jack_->get() : nullptr; }

  // Connects our output to `destination` (a full port name).
  bool connectTo(const std::string& destination) {
    const std::lock_guard lock(midi::JackLock());
    return client() && jack_connect(client(), jack_port_name(port_), destination.c_str()) == 0;
  }

  // Whether our output is connected to `port` (a full port name) now.
  bool connectedTo(const std::string& port) const {
    const std::lock_guard lock(midi::JackLock());
    return client() && jack_port_connected_to(port_, port.c_str()) != 0;
  }

  // One message (up to 15 bytes), sent at the next cycle's first frame.
  void send(std::vector<std::uint8_t> bytes) {
    Message message{};
    message.size = static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 15));
    std::memcpy(message.data, bytes.data(), message.size);
    jack_ringbuffer_write(queue_, reinterpret_cast<const char*>(&message), sizeof message);
  }

  // The clock's pulses at `centiBpm` from the next cycle on (0: no more pulses); a change
  // of tempo takes the pulse after the next. Start, Stop and Continue go by send().
  void clock(std::uint32_t centiBpm) { tempo_.store(centiBpm, std::memory_order_release); }

  // A pulse sent: its frame and the first frame of the cycle that carried it (the
  // server's frame time).
  struct Pulse {
    jack_nframes_t frame;
    jack_nframes_t cycle;
  };
  // The pulses sent since the last call.
  std::vector<Pulse> takePulses() {
    std::vector<Pulse> pulses;
    Pulse pulse;
    while (jack_ringbuffer_read_space(pulses_) >= sizeof pulse) {
      jack_ringbuffer_read(pulses_, reinterpret_cast<char*>(&pulse), sizeof pulse);
      pulses.push_back(pulse);
    }
    return pulses;
  }
  // A frame of the server's as a time of the steady clock.
  std::int64_t steadyNsOf(jack_nframes_t frame) const {
    const std::lock_guard lock(midi::JackLock());
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const jack_time_t jackNow = jack_get_time();
    const jack_time_t at = jack_frames_to_time(client(), frame);
    return now - (static_cast<std::int64_t>(jackNow) - static_cast<std::int64_t>(at)) * 1000;
  }
  std::uint32_t sampleRate() const { return rate_; }
  std::uint32_t cycleFrames() const {
    const std::lock_guard lock(midi::JackLock());
    return client() ? jack_get_buffer_size(client()) : 0;
  }

 private:
  struct Message {
    std::uint8_t size;
    std::uint8_t data[15];
  };

  static int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackSender*>(arg);
    const jack_nframes_t began = jack_last_frame_time(self->client_);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    jack_midi_clear_buffer(buffer);
    Message message;
    while (jack_ringbuffer_read_space(self->queue_) >= sizeof message) {
      jack_ringbuffer_read(self->queue_, reinterpret_cast<char*>(&message), sizeof message);
      jack_midi_event_write(buffer, 0, message.data, message.size);
    }
    const std::uint32_t tempo = self->tempo_.load(std::memory_order_acquire);
    if (tempo == 0) {
      self->pulsing_ = false;
      return 0;
    }
    const double framesPerPulse = 60.0 * 100.0 * self->rate_ / (24.0 * tempo);
    if (!self->pulsing_) {
      self->pulsing_ = true;
      self->nextPulse_ = began;
    }
    // Every pulse that falls in this cycle, at its own frame (a message written at frame 0
    // above goes first).
    while (self->nextPulse_ < static_cast<double>(began) + frames) {
      const double offset = self->nextPulse_ - began;
      const auto at = static_cast<jack_nframes_t>(offset > 0 ? offset : 0);
      const std::uint8_t pulse = 0xF8;
      jack_midi_event_write(buffer, at, &pulse, 1);
      const Pulse sent{began + at, began};
      jack_ringbuffer_write(self->pulses_, reinterpret_cast<const char*>(&sent), sizeof sent);
      self->nextPulse_ += framesPerPulse;
    }
    return 0;
  }

  std::unique_ptr<midi::JackClient> jack_;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  jack_ringbuffer_t* queue_ = nullptr;
  jack_ringbuffer_t* pulses_ = nullptr;
  std::uint32_t rate_ = 48000;
  std::atomic<std::uint32_t> tempo_{0};
  std::atomic<int> xruns_{0};
  bool ok_ = false;
  // The process callback's alone.
  bool pulsing_ = false;
  double nextPulse_ = 0;
};

}  // namespace korvane::test
