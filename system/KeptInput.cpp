// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/KeptInput.h"

namespace korvane {

KeptInput::KeptInput(MidiInKind kind, std::string name, ClockFeed& clock, MidiInTarget& target)
    : kind(kind), name(std::move(name)), clock_(clock), target_(target) {}

KeptInput::~KeptInput() = default;

void KeptInput::watch() {
  wake_.watch([this] { deliver(); });
}

void KeptInput::unwatch() {
  wake_.unwatch();
}

void KeptInput::deliver() {
  wake_.clear();
  // A receiver's nested event loop: the delivery under way goes on when it returns.
  if (delivering_) return;
  delivering_ = true;
  // A bounded batch under the lock (the keeper takes it only to swap a port), handed to
  // the receiver outside it.
  constexpr int kBatch = 64;
  midi::InputMessage batch[kBatch];
  for (;;) {
    int count = 0;
    {
      const std::lock_guard guard(portsLock_);
      for (const auto& port : ports_)
        while (port && count < kBatch && port->pop(batch[count])) ++count;
    }
    for (int i = 0; i < count; ++i) target_.midiInMessage(batch[i].word, batch[i].atNs);
    if (count < kBatch) break;
  }
  delivering_ = false;
}

std::unique_ptr<midi::MidiInputPort> KeptInput::setPort(std::size_t slot,
                                                        std::unique_ptr<midi::MidiInputPort> port,
                                                        std::string address) {
  const std::lock_guard guard(portsLock_);
  std::swap(ports_[slot], port);
  addresses_[slot] = std::move(address);
  return port;
}

void KeptInput::retire(std::unique_ptr<midi::MidiInputPort> port) {
  if (!port) return;
  const void* id = port.get();
  port.reset();
  clock_.closed(id);
}

}  // namespace korvane
