// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting a 32-bit short message word into the MIDI message it stands for.
//
// A word carries a status byte in bits 0-7 and up to two data bytes above it; what the
// output sends is exactly the bytes MIDI 1.0 gives that status, nothing more. A word
// whose first byte is a data byte (below 0x80) continues the running status: the last
// channel status that went out on the output, as a receiver on a MIDI cable reads it.
#pragma once

#include <cstdint>

#include "services/MultimediaServices.h"

namespace korvane::midi {

// One MIDI message of one to three bytes.
struct MidiBytes {
  std::uint8_t data[3] = {};
  std::uint8_t size = 0;
};

// Length in bytes of the message that starts with `status` (0x80-0xFF), or 0 when the
// status cannot start a short message: SysEx start (0xF0) and end (0xF7).
constexpr int MessageLength(std::uint8_t status) {
  if (status < 0x80) return 0;
  if (status < 0xC0) return 3;  // note off/on, poly pressure, control change
  if (status < 0xE0) return 2;  // program change, channel pressure
  if (status < 0xF0) return 3;  // pitch bend
  switch (status) {
    case 0xF1:  // MTC quarter frame
    case 0xF3:  // song select
      return 2;
    case 0xF2:  // song position
      return 3;
    case 0xF0:  // SysEx cannot travel in a short message
    case 0xF7:
      return 0;
    default:  // tune request, the undefined F4/F5, and every real-time message
      return 1;
  }
}

// The running status of one output: which channel status a data byte continues.
class RunningStatus {
 public:
  // Cuts `word` into `out`. MMSYSERR_INVALPARAM when the word is no MIDI message: SysEx
  // status, a data byte with no running status, or a data byte of 0x80 or more where
  // the message needs a data byte. Bits the message does not use are ignored.
  MMResult cut(std::uint32_t word, MidiBytes& out) const;

  // Records that the message `sent` went out: a channel message sets the running
  // status, a system common message clears it, a real-time message leaves it alone.
  void sent(const MidiBytes& message);

  void clear() { status_ = 0; }
  std::uint8_t status() const { return status_; }

 private:
  std::uint8_t status_ = 0;  // 0: none
};

}  // namespace korvane::midi
