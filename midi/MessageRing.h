// SPDX-License-Identifier: GPL-3.0-or-later
// The lock-free queue of short messages from the thread that sends to an output's realtime
// thread (the JACK output's process callback, the built-in synth's audio block): libjack's
// single-reader, single-writer ring of whole 4-byte messages, locked into memory so the
// realtime side never meets a page fault.
#pragma once

#include <jack/ringbuffer.h>

#include <cstddef>
#include <span>

#include "midi/ShortMessage.h"

namespace korvane::midi {

class MessageRing {
 public:
  // Room for 1023 messages, several hundred times what a joystick produces per cycle.
  static constexpr std::size_t kCapacity = 1023;

  MessageRing();  // check valid(): the allocation may fail
  ~MessageRing();
  MessageRing(const MessageRing&) = delete;
  MessageRing& operator=(const MessageRing&) = delete;

  bool valid() const { return ring_ != nullptr; }

  // The sender's side: false when the ring is full.
  bool push(const MidiBytes& message) noexcept;

  // The realtime side. What was queued when it looked, no more: a sender that keeps
  // filling the ring cannot hold the realtime thread past its cycle.
  std::size_t queued() const noexcept;
  // Copies the queued messages into `batch` (at most its size) and leaves them queued.
  std::size_t peek(std::span<MidiBytes, kCapacity> batch) const noexcept;
  // Takes the first `count` messages out of the ring.
  void drop(std::size_t count) noexcept;
  // Takes the queued messages out, one by one, into `play`.
  template <class Play>
  void take(Play&& play) noexcept {
    for (std::size_t left = queued(); left > 0; --left) play(pop());
  }

 private:
  MidiBytes pop() noexcept;

  jack_ringbuffer_t* ring_ = nullptr;
};

}  // namespace korvane::midi
