// SPDX-License-Identifier: GPL-3.0-or-later
// One open MIDI output as the services see it, whatever carries it (JACK, ALSA, both
// for our own virtual port, or the built-in synth). Used from the user-interface thread only.
#pragma once

#include <string>

#include "midi/ShortMessage.h"
#include "services/MultimediaServices.h"

namespace korvane::midi {

class MidiPort {
 public:
  virtual ~MidiPort() = default;

  // Takes one complete message or refuses it: MIDIERR_NOTREADY when the output cannot
  // take it now (try again), MIDIERR_NODEVICE when the output is gone for good, another
  // non-zero code when its system failed. Never blocks, never throws.
  virtual MMResult send(const MidiBytes& message) noexcept = 0;

  // The last step of a reset: cuts off at once what the output still sounds itself. Only
  // a synth that makes the sound has anything to do; refusals as for send().
  virtual MMResult silence() noexcept { return MMSYSERR_NOERROR; }
  // Where an output that makes the sound itself plays it, in plain words; empty for one
  // that passes the messages on.
  virtual std::string audioOutput() const { return {}; }
  // The system that carried the output went away for good: it refuses every message
  // from then on, and only a new open can play again. Asked by the outputs' keeper, from
  // its own thread: it only reads atomic flags.
  virtual bool gone() const noexcept { return false; }
};

}  // namespace korvane::midi
