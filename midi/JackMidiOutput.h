// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI output on a JACK server, written directly on libjack.
//
// Each open output is a MIDI output port "midi_out" of the program's one client
// "Korvane" (JackClient::shared; a second output open at once gets "midi_out-2"),
// connected to the chosen destination (or left for the user to connect, for our
// virtual port). Messages pass from the sending thread to JACK's process callback
// through a lock-free ring of fixed-size records; the callback writes every queued
// message at frame 0 of its cycle, the earliest moment the server allows.
//
// A callback that finds the server has begun a later cycle than the one it was meant for
// (it ran late) takes its messages back and leaves them queued for the next run: libjack
// runs a callback that the server woke again while it ran once more at once, and that run
// clears the port buffer, most often before the receivers have read what the late one
// wrote. That second run writes nothing either: the receivers, woken when the late one
// ended, may read its port while it runs and again once it has ended.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/JackClient.h"
#include "midi/MessageRing.h"
#include "midi/MidiPort.h"
#include "midi/OutputErrors.h"

namespace korvane::midi {

class JackMidiOutput final : public MidiPort, private JackProcessor {
 public:
  // Opens a client connected to `destination`, or unconnected when it is empty.
  // Returns null and sets `result` to the cause (KVERR_JACK_NOSERVER, KVERR_NODESTINATION,
  // another KVERR_JACK_ code, MMSYSERR_NOMEM).
  static std::unique_ptr<JackMidiOutput> open(const std::string& destination, OpenResult& result);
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

  // What the JACK outputs of this process have done since it started, for the benchmark
  // and the tests. Counted with relaxed atomic additions, nothing else, on either side.
  struct Counts {
    std::uint64_t queued = 0;     // messages send() took
    std::uint64_t written = 0;    // messages left in a port buffer for the receivers
    std::uint64_t cycles = 0;     // process callbacks run
    std::uint64_t late = 0;       // callbacks that ran late
    std::uint64_t overran = 0;    // of those, ones during which the server began a cycle
    std::uint64_t takenBack = 0;  // messages late callbacks took back for the next run
    std::uint64_t leftLate = 0;   // messages late callbacks left (too many late in a row)
  };
  static Counts totals();

  // The cycle, by its first frame, whose port buffer the `index`th message written
  // (counted from 0, as totals().written counts) was left in; nullopt once it is older than
  // the last kCyclesKept written. For the benchmark, which looks whether the receiver of a
  // lost message ran that cycle. Kept with relaxed atomic stores, one a message.
  static constexpr std::size_t kCyclesKept = 4096;
  static std::optional<jack_nframes_t> writtenInCycle(std::uint64_t index);

  // For tests: called by the process callback after it has written its messages and
  // before it looks whether the server has moved on, with the client and the number of
  // messages written; may stall there, as a thread the system held up would.
  using CycleHook = void (*)(jack_client_t* client, std::uint32_t written);
  static void setCycleHookForTest(CycleHook hook);

 private:
  JackMidiOutput() = default;
  // Not noexcept: see JackProcessor.
  void process(jack_nframes_t frames, jack_nframes_t began) override;
  void drain() const;
  // Waits until `ready` holds and then two more process cycles have run, so that what
  // the last cycle saw is complete; gives up when the server is gone or at `deadline`.
  void settle(const std::function<bool()>& ready,
              std::chrono::steady_clock::time_point deadline) const;

  std::shared_ptr<JackClient> client_;
  jack_client_t* jack_ = nullptr;  // the client, for the process callback's clock
  jack_port_t* port_ = nullptr;
  MessageRing ring_;
  bool active_ = false;                   // the client's process callback runs this output
  std::atomic<std::uint32_t> cycles_{0};  // process cycles run so far
  // The process callback's alone: the server's cycle (its first frame) when the last
  // callback ended, and how many callbacks in a row took their messages back.
  bool served_ = false;
  jack_nframes_t servedFrame_ = 0;
  unsigned takenBackInARow_ = 0;
};

}  // namespace korvane::midi
