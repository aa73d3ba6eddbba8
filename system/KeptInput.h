// SPDX-License-Identifier: GPL-3.0-or-later
// One open input as its handle stands for it: a source kept by kind and name. Its ports come
// and go with the server and the source (the keeper opens them again); the handle, this
// object and its receiver stay until the input is closed. The ports' reading threads hand
// the clock to the tempo clock's feed and wake the owner's event loop for the rest, which
// the delivery then gives to the receiver in the order each port took it. It holds up to
// two ports (our own input port is one on JACK and one on ALSA); what carries them is the
// keeper's business.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "midi/InputWake.h"
#include "midi/MidiInputPort.h"
#include "services/MultimediaServices.h"
#include "system/ClockFeed.h"

namespace korvane {

class KeptInput final : public midi::InputListener {
 public:
  static constexpr std::size_t kPorts = 2;

  KeptInput(MidiInKind kind, std::string name, ClockFeed& clock, MidiInTarget& target);
  ~KeptInput();

  const MidiInKind kind;
  const std::string name;  // the port's name, as the keeper finds it again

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
  midi::MidiInputPort* port(std::size_t slot) const { return ports_[slot].get(); }
  // The address the port in `slot` was opened on, where the system needs one.
  const std::string& address(std::size_t slot) const { return addresses_[slot]; }
  std::unique_ptr<midi::MidiInputPort> setPort(std::size_t slot,
                                               std::unique_ptr<midi::MidiInputPort> port,
                                               std::string address = {});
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
  std::array<std::unique_ptr<midi::MidiInputPort>, kPorts> ports_;
  std::array<std::string, kPorts> addresses_;
  std::atomic<MidiOutState> state_{MidiOutState::Connected};
};

}  // namespace korvane
