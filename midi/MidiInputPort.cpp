// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiInputPort.h"

namespace korvane::midi {

bool MidiInputPort::arrived(const std::uint8_t* bytes, std::size_t size,
                            std::int64_t atNs) noexcept {
  if (size == 0) return false;
  const std::uint8_t status = bytes[0];
  if (status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC) {
    listener_.clockArrived(id(), status, atNs);
    return false;
  }
  const std::size_t length = ChannelMessageLength(status);
  bool whole = length != 0 && size >= length;
  for (std::size_t i = 1; whole && i < length; ++i) whole = bytes[i] < 0x80;
  if (!whole) {
    passedOver_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  std::uint32_t word = status;
  for (std::size_t i = 1; i < length; ++i) word |= std::uint32_t{bytes[i]} << (8 * i);
  const std::uint32_t head = head_.load(std::memory_order_relaxed);
  if (head - tail_.load(std::memory_order_acquire) == kRing) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  ring_[head % kRing] = {word, atNs};
  head_.store(head + 1, std::memory_order_release);
  return true;
}

bool MidiInputPort::pop(InputMessage& message) noexcept {
  const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
  if (tail == head_.load(std::memory_order_acquire)) return false;
  message = ring_[tail % kRing];
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

}  // namespace korvane::midi
