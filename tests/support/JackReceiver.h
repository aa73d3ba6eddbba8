// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client with one MIDI input port, like a synthesizer: it records every event
// that reaches it, with its bytes and the moment its cycle ran. Its client is one of the
// program's own (midi::JackClient): libjack frees the clients of a dead server when the
// next client opens, which the program's output keeper may do at any moment, so the
// receiver's client must be closed first with the program's, under the same lock.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "midi/JackClient.h"

namespace korvane::test {

struct ReceivedEvent {
  std::vector<std::uint8_t> bytes;
  std::int64_t steadyNs = 0;  // steady_clock when the receiving cycle ran
  std::uint32_t frame = 0;    // the event's frame within its cycle
  std::uint32_t cycle = 0;    // the receiving cycle's first frame (jack_last_frame_time)
};

// One run of the receiver's process callback: the server's cycle (its first frame) when
// the run began and when it ended, and how many events it read. A cycle the server ran
// without this receiver, or one it ran twice, shows in the sequence of these.
struct ReceiverCycle {
  std::int64_t steadyNs = 0;  // steady_clock when the run began
  std::uint32_t began = 0, ended = 0;
  std::uint32_t events = 0;
};

class JackReceiver {
 public:
  explicit JackReceiver(const char* client = "TestSynth", const char* port = "midi_in") {
    jack_status_t status{};
    const std::lock_guard lock(midi::JackLock());
    jack_ = midi::JackClient::open(client, status);
    if (!jack_) return;
    jack_client_t* c = jack_->get();
    client_ = c;
    ring_ = jack_ringbuffer_create(1 << 20);
    cycleRing_ = jack_ringbuffer_create(1 << 20);
    // Locked in memory, as a synthesizer's are: the process callback meets no page fault.
    if (ring_) jack_ringbuffer_mlock(ring_);
    if (cycleRing_) jack_ringbuffer_mlock(cycleRing_);
    port_ = jack_port_register(c, port, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(c, &JackReceiver::process, this);
    jack_set_xrun_callback(
        c,
        [](void* self) {
          ++static_cast<JackReceiver*>(self)->xruns_;
          return 0;
        },
        this);
    ok_ = port_ && jack_->activate();
  }
  ~JackReceiver() {
    jack_.reset();  // under the lock; a client its server took along is closed already
    if (ring_) jack_ringbuffer_free(ring_);
    if (cycleRing_) jack_ringbuffer_free(cycleRing_);
  }
  JackReceiver(const JackReceiver&) = delete;
  JackReceiver& operator=(const JackReceiver&) = delete;

  bool ok() const { return ok_; }
  bool dead() const { return jack_ && jack_->dead(); }
  // Cycles the server missed: JACK drops the MIDI data of a missed cycle.
  int xruns() const { return xruns_; }
  std::string portName() const { return jack_port_name(port_); }
  jack_client_t* client() const { return jack_ ? jack_->get() : nullptr; }

  // Connects `source` (a full port name) to our input.
  bool connectFrom(const std::string& source) {
    const std::lock_guard lock(midi::JackLock());
    return client() && jack_connect(client(), source.c_str(), jack_port_name(port_)) == 0;
  }

  // Moves what has arrived into events(); waits until at least `count` are there or the
  // time is up. True when `count` arrived.
  bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      drain();
      if (events_.size() >= count) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Events collected so far (drains the ring first).
  const std::vector<ReceivedEvent>& events() {
    drain();
    return events_;
  }
  void clear() {
    drain();
    events_.clear();
  }
  // What has arrived, handed over and forgotten in one step: events() then clear() would
  // drop whatever arrived between the two.
  std::vector<ReceivedEvent> take() {
    drain();
    return std::exchange(events_, {});
  }
  // The runs of the process callback since the last call, oldest first. Runs that found
  // no room (nobody asked for some 55 s) are left out.
  std::vector<ReceiverCycle> takeCycles() {
    std::vector<ReceiverCycle> runs;
    ReceiverCycle run;
    while (jack_ringbuffer_read_space(cycleRing_) >= sizeof run) {
      jack_ringbuffer_read(cycleRing_, reinterpret_cast<char*>(&run), sizeof run);
      runs.push_back(run);
    }
    return runs;
  }

 private:
  struct Record {
    std::int64_t steadyNs;
    std::uint32_t frame;
    std::uint32_t cycle;
    std::uint32_t size;
    std::uint8_t data[16];
  };

  static int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackReceiver*>(arg);
    const jack_nframes_t began = jack_last_frame_time(self->client_);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      Record record{now, event.time, began, static_cast<std::uint32_t>(event.size), {}};
      std::memcpy(record.data, event.buffer, std::min<std::size_t>(event.size, sizeof record.data));
      if (jack_ringbuffer_write_space(self->ring_) >= sizeof record)
        jack_ringbuffer_write(self->ring_, reinterpret_cast<const char*>(&record), sizeof record);
    }
    const ReceiverCycle run{now, began, jack_last_frame_time(self->client_), count};
    if (jack_ringbuffer_write_space(self->cycleRing_) >= sizeof run)
      jack_ringbuffer_write(self->cycleRing_, reinterpret_cast<const char*>(&run), sizeof run);
    return 0;
  }

  void drain() {
    Record record;
    while (jack_ringbuffer_read_space(ring_) >= sizeof record) {
      jack_ringbuffer_read(ring_, reinterpret_cast<char*>(&record), sizeof record);
      const std::size_t kept = std::min<std::size_t>(record.size, sizeof record.data);
      events_.push_back({std::vector<std::uint8_t>(record.data, record.data + kept),
                         record.steadyNs, record.frame, record.cycle});
      if (record.size > kept)
        events_.back().bytes.resize(record.size, 0xEE);  // marks an oversized event
    }
  }

  std::unique_ptr<midi::JackClient> jack_;
  // The client for the process callback, which runs on while jack_ is being reset.
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  jack_ringbuffer_t* ring_ = nullptr;
  jack_ringbuffer_t* cycleRing_ = nullptr;
  std::atomic<int> xruns_{0};
  bool ok_ = false;
  std::vector<ReceivedEvent> events_;
};

}  // namespace korvane::test
