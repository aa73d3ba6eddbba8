// SPDX-License-Identifier: GPL-3.0-or-later
// One open MIDI input port, whatever carries it (a JACK port of the program's client, or an
// ALSA sequencer port with a reading thread of its own). What arrives is sorted on the
// reading thread: the clock's messages go at once to the listener (the tempo clock's feed),
// channel messages into a fixed ring that the owner's thread empties after the listener's
// wake-up. Nothing on the reading side allocates, locks or waits.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace korvane::midi {

// A channel message as it arrived: status in bits 0-7, data bytes above; steady clock.
struct InputMessage {
  std::uint32_t word = 0;
  std::int64_t atNs = 0;
};

// Hears every input port of an open input, on the ports' reading threads.
class InputListener {
 public:
  // A clock message (0xF8, 0xFA, 0xFB, 0xFC) arrived on `port` at `atNs`. Never waits.
  virtual void clockArrived(const void* port, std::uint8_t status, std::int64_t atNs) noexcept = 0;
  // The reading thread of `port` looked at its input at `nowNs` (at least every second
  // while the port is open), whether anything came or not.
  virtual void looked(const void* port, std::int64_t nowNs) noexcept = 0;
  // Channel messages wait in a port's ring.
  virtual void messagesArrived() noexcept = 0;

 protected:
  ~InputListener() = default;
};

class MidiInputPort {
 public:
  explicit MidiInputPort(InputListener& listener) : listener_(listener) {}
  virtual ~MidiInputPort() = default;
  MidiInputPort(const MidiInputPort&) = delete;
  MidiInputPort& operator=(const MidiInputPort&) = delete;

  // The system that carried the input went away for good: only a new open can listen
  // again. Asked by the keeper's thread: it only reads atomic flags.
  virtual bool gone() const noexcept = 0;

  // ---- The owner's thread: one reader ----
  bool pop(InputMessage& message) noexcept;
  // Messages a full ring had no room for, and messages of no use passed over (system
  // exclusive, system common, active sensing, a stray data byte).
  std::uint64_t dropped() const noexcept { return dropped_.load(std::memory_order_relaxed); }
  std::uint64_t passedOver() const noexcept { return passedOver_.load(std::memory_order_relaxed); }

  // A power of two. Far more than a player's keyboard sends between two looks of the
  // owner's event loop; what does not fit is dropped and counted, never waited for.
  static constexpr std::uint32_t kRing = 1024;

 protected:
  // ---- The reading thread: one writer ----
  // One whole message (its status first) at `atNs`; sorted as above. Returns whether a
  // channel message went into the ring (the caller wakes the owner once, after a batch).
  bool arrived(const std::uint8_t* bytes, std::size_t size, std::int64_t atNs) noexcept;
  InputListener& listener() { return listener_; }
  // The port as the listener knows it, whichever class carries it.
  const void* id() const { return this; }

 private:
  InputListener& listener_;
  std::array<InputMessage, kRing> ring_{};
  std::atomic<std::uint32_t> head_{0}, tail_{0};
  std::atomic<std::uint64_t> dropped_{0}, passedOver_{0};
};

// The length a channel message with this status has (2 or 3 bytes); 0 for any other byte.
constexpr std::size_t ChannelMessageLength(std::uint8_t status) {
  if (status < 0x80 || status >= 0xF0) return 0;
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

}  // namespace korvane::midi
