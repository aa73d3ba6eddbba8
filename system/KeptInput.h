// SPDX-License-Identifier: GPL-3.0-or-later
// One open input as its handle stands for it: a source kept by kind and name. Its ports come
// and go with the server and the source (the keeper opens them again); the handle, this
// object and its receiver stay until the input is closed. The ports' reading threads hand
// the clock to the tempo clock's feed and wake the owner's event loop for the rest, which
// the delivery then gives to the receiver in the order each port took it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "midi/AlsaMidiInput.h"
#include "midi/InputWake.h"
#include "midi/JackMidiInput.h"
#include "services/MultimediaServices.h"
#include "system/ClockFeed.h"

namespace korvane {

class KeptInput final : public midi::InputListener {
 public:
  KeptInput(MidiInKind kind, std::string name, ClockFeed& clock, MidiInTarget& target);
  ~KeptInput();

  const MidiInKind kind;
  const std::string name;  // JACK port name, or ALSA port name without its numbers

  MidiOutState state() const { return state_.load(std::memory_order_acquire); }
  bool lost() const { return state() == MidiOutState::Lost; }
  void setState(MidiOutState state) { state_.store(state, std::memory_order_release); }

  // ---- The owner's thread ----
  bool valid() const { return wake_.valid(); }
  // From now on the owner's event loop delivers what arrives (the thread that calls it).
  void watch();
  // Hands what the ports took to the receiver.
  void deliver();
  // Nothing more is delivered (the close, on the owner's thread).
  void unwatch();

  // ---- The keeper and the close ----
  // `work` is held by whoever changes the ports; a port changes under the delivery's lock
  // too, for a moment. The old port is given back, to be closed outside both.
  std::mutex work;
  bool closed = false;  // under `work`: the input was closed, nothing reopens it
  midi::JackMidiInput* jack() const { return jack_.get(); }
  midi::AlsaMidiInput* alsa() const { return alsa_.get(); }
  const std::string& alsaAddress() const { return alsaAddress_; }
  std::unique_ptr<midi::JackMidiInput> setJack(std::unique_ptr<midi::JackMidiInput> port);
  std::unique_ptr<midi::AlsaMidiInput> setAlsa(std::unique_ptr<midi::AlsaMidiInput> port,
                                               std::string address);
  // Closes a port given back, and lets the clock's feed know that it reads no more.
  void retire(std::unique_ptr<midi::MidiInputPort> port);

  // ---- The ports' reading threads ----
  void clockArrived(const void* port, std::uint8_t status, std::int64_t atNs) noexcept override {
    clock_.feed(port, status, atNs);
  }
  void looked(const void* port, std::int64_t nowNs) noexcept override {
    clock_.looked(port, nowNs);
  }
  void messagesArrived() noexcept override { wake_.set(); }

 private:
  ClockFeed& clock_;
  MidiInTarget& target_;
  midi::InputWake wake_;
  bool delivering_ = false;
  std::mutex portsLock_;
  std::unique_ptr<midi::JackMidiInput> jack_;
  std::unique_ptr<midi::AlsaMidiInput> alsa_;
  std::string alsaAddress_;  // the ALSA address the port was opened on
  std::atomic<MidiOutState> state_{MidiOutState::Connected};
};

}  // namespace korvane
