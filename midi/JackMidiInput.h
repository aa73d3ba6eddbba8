// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI input on a JACK server: a MIDI input port "midi_in" of the program's one client
// (JackClient::shared; never a client of its own), connected from the chosen source, or
// left for others to connect to for our own input port. The shared client's process
// callback reads the port each cycle and hands what came to MidiInputPort's sorting, each
// message at the time of its frame in the cycle, so that a clock's pulses keep their pace
// whatever the server's period.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <string>

#include "midi/JackClient.h"
#include "midi/MidiInputPort.h"
#include "midi/OutputErrors.h"

namespace korvane::midi {

class JackMidiInput final : public MidiInputPort, private JackProcessor {
 public:
  // Our port connected from `source` (a JACK MIDI output's full name), or unconnected when
  // it is empty. Null and the cause in `result` (KVERR_JACK_NOSERVER, KVERR_NODESTINATION
  // for a source that is not there, another KVERR_JACK_ code).
  static std::unique_ptr<JackMidiInput> open(const std::string& source, InputListener& listener,
                                             OpenResult& result);
  ~JackMidiInput() override;

  bool gone() const noexcept override { return client_->dead(); }

  // Connects `source` to our port (again, after its program came back), and waits, within
  // a bound, until the connection carries messages. MMSYSERR_NOERROR,
  // KVERR_NODESTINATION, KVERR_JACK_CONNECT or MIDIERR_NODEVICE (server gone).
  MMResult connect(const std::string& source);
  bool connectedFrom(const std::string& source) const;
  // The full name of our port; empty once the server is gone.
  std::string portName() const;

 private:
  explicit JackMidiInput(InputListener& listener) : MidiInputPort(listener) {}
  // Not noexcept: see JackProcessor.
  void process(jack_nframes_t frames, jack_nframes_t began) override;

  std::shared_ptr<JackClient> client_;
  jack_client_t* jack_ = nullptr;  // for the process callback's clock
  jack_port_t* port_ = nullptr;
  bool active_ = false;
  std::atomic<std::uint32_t> cycles_{0};  // process cycles run so far
  // The process callback's alone: the cycle it read last, so that a run that libjack
  // starts again in the same cycle does not read the same events twice.
  bool read_ = false;
  jack_nframes_t readCycle_ = 0;
};

}  // namespace korvane::midi
