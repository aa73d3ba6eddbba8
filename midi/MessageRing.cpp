// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MessageRing.h"

#include <algorithm>

namespace korvane::midi {

namespace {

static_assert(sizeof(MidiBytes) == 4, "a message is always written and read whole");
// A power of two: libjack rounds up to one, and keeps one byte free.
constexpr std::size_t kRingBytes = (MessageRing::kCapacity + 1) * sizeof(MidiBytes);

}  // namespace

MessageRing::MessageRing() : ring_(jack_ringbuffer_create(kRingBytes)) {
  if (ring_) jack_ringbuffer_mlock(ring_);  // best effort
}

MessageRing::~MessageRing() {
  if (ring_) jack_ringbuffer_free(ring_);
}

bool MessageRing::push(const MidiBytes& message) noexcept {
  if (jack_ringbuffer_write_space(ring_) < sizeof message) return false;
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&message), sizeof message);
  return true;
}

std::size_t MessageRing::queued() const noexcept {
  return jack_ringbuffer_read_space(ring_) / sizeof(MidiBytes);
}

std::size_t MessageRing::peek(std::span<MidiBytes, kCapacity> batch) const noexcept {
  const std::size_t bytes = std::min(queued(), batch.size()) * sizeof(MidiBytes);
  return jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(batch.data()), bytes) /
         sizeof(MidiBytes);
}

void MessageRing::drop(std::size_t count) noexcept {
  jack_ringbuffer_read_advance(ring_, count * sizeof(MidiBytes));
}

MidiBytes MessageRing::pop() noexcept {
  MidiBytes message;
  jack_ringbuffer_read(ring_, reinterpret_cast<char*>(&message), sizeof message);
  return message;
}

}  // namespace korvane::midi
