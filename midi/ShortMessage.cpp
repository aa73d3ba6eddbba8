// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/ShortMessage.h"

namespace korvane::midi {

MMResult RunningStatus::cut(std::uint32_t word, MidiBytes& out) const {
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(word),
                                 static_cast<std::uint8_t>(word >> 8),
                                 static_cast<std::uint8_t>(word >> 16)};
  // With running status the word holds only data bytes: the status comes from before.
  const bool running = bytes[0] < 0x80;
  const std::uint8_t status = running ? status_ : bytes[0];
  const int length = MessageLength(status);
  if (length == 0) return MMSYSERR_INVALPARAM;

  out.data[0] = status;
  const std::uint8_t* data = running ? bytes : bytes + 1;
  for (int i = 1; i < length; ++i) {
    if (data[i - 1] >= 0x80) return MMSYSERR_INVALPARAM;
    out.data[i] = data[i - 1];
  }
  out.size = static_cast<std::uint8_t>(length);
  return MMSYSERR_NOERROR;
}

void RunningStatus::sent(const MidiBytes& message) {
  const std::uint8_t status = message.data[0];
  if (status < 0xF0) {
    status_ = status;
  } else if (status < 0xF8) {
    status_ = 0;
  }
}

}  // namespace korvane::midi
