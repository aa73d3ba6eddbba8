// SPDX-License-Identifier: GPL-3.0-or-later
// One open output as its handle stands for it: a destination kept by kind and name. Its
// ports come and go with the server and the destination (the keeper opens them again);
// the handle, and this object, stay until the output is closed.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "midi/AlsaMidiOutput.h"
#include "midi/JackMidiOutput.h"
#include "midi/ShortMessage.h"
#include "services/MultimediaServices.h"

namespace korvane {

class KeptOutput {
 public:
  KeptOutput(MidiOutKind kind, std::string name) : kind(kind), name(std::move(name)) {}

  const MidiOutKind kind;
  const std::string name;  // JACK port name, or ALSA port name without its numbers

  // Cuts and sends one word. Never blocks: while the keeper swaps a port in or out the
  // output is busy (MIDIERR_NOTREADY); while lost, messages are dropped (MIDIERR_NODEVICE).
  MMResult send(std::uint32_t word) noexcept;
  // The last step of a reset: the synth cuts off what it still sounds itself.
  MMResult silence() noexcept;
  // Clears the running status: the next data byte needs a status again.
  void restart() noexcept;

  MidiOutState state() const { return state_.load(std::memory_order_acquire); }
  bool lost() const { return state() == MidiOutState::Lost; }

  // For the keeper and the close. `work` is held by whoever changes the ports (never by
  // the send path), and keeps them in place while held; a port changes under the send
  // lock only, for microseconds. The old port is given back, to be closed outside it.
  std::mutex work;
  bool closed = false;  // under `work`: the output was closed, nothing reopens it
  midi::JackMidiOutput* jack() const { return jack_.get(); }
  midi::AlsaMidiOutput* alsa() const { return alsa_.get(); }
  midi::MidiPort* synth() const { return synth_.get(); }
  const std::string& alsaAddress() const { return alsaAddress_; }
  // Whether the ALSA port is there and still connected; asked between two sends.
  bool alsaConnected();
  std::unique_ptr<midi::JackMidiOutput> setJack(std::unique_ptr<midi::JackMidiOutput> port);
  std::unique_ptr<midi::AlsaMidiOutput> setAlsa(std::unique_ptr<midi::AlsaMidiOutput> port,
                                                std::string address);
  std::unique_ptr<midi::MidiPort> setSynth(std::unique_ptr<midi::MidiPort> port);
  void setState(MidiOutState state) { state_.store(state, std::memory_order_release); }

 private:
  std::mutex sendLock_;
  std::unique_ptr<midi::JackMidiOutput> jack_;
  std::unique_ptr<midi::AlsaMidiOutput> alsa_;
  std::unique_ptr<midi::MidiPort> synth_;  // the built-in synth, opened again when its JACK goes
  std::string alsaAddress_;                // the ALSA address the port was opened on
  midi::RunningStatus running_;
  std::atomic<MidiOutState> state_{MidiOutState::Connected};
};

}  // namespace korvane
