// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI output to the ALSA sequencer, on alsa-lib: a client "Korvane" with one port
// "midi_out", connected to the chosen port or left for others to connect to.
//
// Written on alsa-lib rather than RtMidi, whose ALSA output reports a refused message as
// a mere warning, keeps refused messages in a buffer of its own to be sent at some later
// call, and cannot tell that the destination has gone: a synthesizer that hung or ended
// silently swallowed every message. Here each message is handed to the sequencer at once
// (a direct event, which never waits) and either delivered or refused with a code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "midi/MidiPort.h"
#include "midi/OutputErrors.h"

struct _snd_seq;
struct snd_midi_event;
struct _snd_seq_port_subscribe;

namespace korvane::midi {

// The sequencer's ports that other programs let us write to, named as RtMidi names them
// ("Client:Port 128:0"), in the sequencer's order (clients by number, then their ports);
// empty when there is no sequencer. Sets `present` when the sequencer could be opened.
std::vector<std::string> AlsaMidiDestinations(bool& present);

class AlsaMidiOutput final : public MidiPort {
 public:
  // Opens our port connected to the port named `destination` (a name as listed, its
  // client and port numbers not counted, since they change as programs come and go), or a
  // virtual port that others connect to when it is empty. Returns null and sets `result`
  // to the cause on failure: KVERR_ALSA_NOSEQ or KVERR_ALSA_SYSTEM without a sequencer,
  // KVERR_NODESTINATION when there is no such port, MMSYSERR_ALLOCATED when the port
  // refuses us (another program holds it), KVERR_ALSA_DRIVER when the sequencer refused.
  static std::unique_ptr<AlsaMidiOutput> open(const std::string& destination, OpenResult& result);
  ~AlsaMidiOutput() override;
  AlsaMidiOutput(const AlsaMidiOutput&) = delete;
  AlsaMidiOutput& operator=(const AlsaMidiOutput&) = delete;

  // MIDIERR_NOTREADY when a receiver's queue is full; MIDIERR_NODEVICE once the
  // destination has gone (its program ended, or the connection was taken away).
  MMResult send(const MidiBytes& message) noexcept override;

  // Whether our connection to the destination still stands (always, for the virtual
  // port). The kernel drops it when the destination's program ends, even if a program
  // of the same name takes the same client number at once. Not with a send at once.
  bool connected() noexcept;

 private:
  AlsaMidiOutput() = default;

  _snd_seq* seq_ = nullptr;
  snd_midi_event* encoder_ = nullptr;
  _snd_seq_port_subscribe* connection_ = nullptr;  // ours to the destination; null when virtual
  int port_ = -1;
  int fd_ = -1;           // the sequencer device, to ask about the destination's queue
  int destination_ = -1;  // the destination's client; -1 when virtual
  bool gone_ = false;
};

}  // namespace korvane::midi
