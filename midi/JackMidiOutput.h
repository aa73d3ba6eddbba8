// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI output on a JACK server, written directly on libjack.
//
// Each open output is a client "Korvane" with one MIDI output port "midi_out",
// connected to the chosen destination (or left for the user to connect, for our
// virtual port). Messages pass from the sending thread to JACK's process callback
// through a lock-free ring of fixed-size records; the callback writes every queued
// message at frame 0 of its cycle, the earliest moment the server allows.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midi/JackClient.h"
#include "midi/MidiPort.h"

namespace korvane::midi {

class JackMidiOutput final : public MidiPort {
 public:
  // Opens a client connected to `destination`, or unconnected when it is empty.
  // Returns null and sets `result` to the cause (KVERR_JACK_NOSERVER, KVERR_NODESTINATION,
  // another KVERR_JACK_ code, MMSYSERR_NOMEM).
  static std::unique_ptr<JackMidiOutput> open(const std::string& destination, MMResult& result);
  // Lets what was taken go out first (within a bound), then closes.
  ~JackMidiOutput() override;

  JackMidiOutput(const JackMidiOutput&) = delete;
  JackMidiOutput& operator=(const JackMidiOutput&) = delete;

  // MIDIERR_NOTREADY when the ring is full, MIDIERR_NODEVICE once the server is gone.
  MMResult send(const MidiBytes& message) noexcept override;

  // The server went away: the output can never send again.
  bool dead() const { return client_->dead(); }

  // Connects our port to `destination` again, after its program came back; waits, within
  // a bound, until the connection carries messages. MMSYSERR_NOERROR, KVERR_NODESTINATION,
  // KVERR_JACK_CONNECT or MIDIERR_NODEVICE (server gone).
  MMResult connect(const std::string& destination);

  // Our port is connected to `destination` now.
  bool connectedTo(const std::string& destination) const;

  // The full name of our port, as other JACK clients see it; empty once the server is gone.
  std::string portName() const;

 private:
  JackMidiOutput() = default;
  // Not noexcept: see JackClient on the cancellation of a dead client's threads.
  static int process(jack_nframes_t frames, void* self);
  void drain() const;
  // Waits until `ready` holds and then two more process cycles have run, so that what
  // the last cycle saw is complete; gives up when the server is gone or at `deadline`.
  void settle(const std::function<bool()>& ready,
              std::chrono::steady_clock::time_point deadline) const;

  std::unique_ptr<JackClient> client_;
  jack_port_t* port_ = nullptr;
  jack_ringbuffer_t* ring_ = nullptr;
  bool active_ = false;                   // the server runs our process callback
  std::atomic<std::uint32_t> cycles_{0};  // process cycles run so far
};

}  // namespace korvane::midi
