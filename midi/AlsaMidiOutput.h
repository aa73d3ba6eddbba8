// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI output to the ALSA sequencer, through RtMidi with the ALSA API named explicitly.
//
// Kept thin on purpose: these machines have no /dev/snd/seq, so this path cannot be
// exercised here beyond "no sequencer, no devices". Every RtMidi error reaches us
// through its error callback or an exception and leaves as a result code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "midi/MidiPort.h"

class RtMidiOut;

namespace korvane::midi {

// The sequencer's writable ports, as RtMidi names them ("Client:Port 128:0"); empty
// when there is no sequencer. Sets `present` when the sequencer could be opened.
std::vector<std::string> AlsaMidiDestinations(bool& present);

class AlsaMidiOutput final : public MidiPort {
 public:
  // Opens our port connected to the port named `destination` (an RtMidi name, its client
  // and port numbers not counted), or a virtual port that others connect to when it is
  // empty. Returns null and sets `result` to the cause on failure: KVERR_ALSA_NOSEQ,
  // KVERR_NODESTINATION, or the code of RtMidi's error.
  static std::unique_ptr<AlsaMidiOutput> open(const std::string& destination, MMResult& result);
  ~AlsaMidiOutput() override;

  MMResult send(const MidiBytes& message) noexcept override;

 private:
  AlsaMidiOutput();
  static void onError(int type, const std::string& text, void* self);

  std::unique_ptr<RtMidiOut> out_;
  bool failed_ = false;  // set by the error callback during the current call
  bool opened_ = false;
  MMResult error_ = KVERR_ALSA_OTHER;  // the code of the last error of the open
};

}  // namespace korvane::midi
