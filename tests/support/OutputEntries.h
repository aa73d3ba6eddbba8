// SPDX-License-Identifier: GPL-3.0-or-later
// The output tests' shared look at the services: the entries of the output list as the
// device capabilities give them, and the messages the tests send and expect.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "services/MultimediaServices.h"

namespace korvane::test {

using Bytes = std::vector<std::uint8_t>;

inline std::string Entry(MultimediaServices& services, unsigned id) {
  MidiOutCaps caps;
  if (services.midiOutGetDevCaps(id, caps) != MMSYSERR_NOERROR) return "<no caps>";
  return std::string(caps.szPname, strnlen(caps.szPname, MAXPNAMELEN));
}

inline std::vector<std::string> Entries(MultimediaServices& services) {
  std::vector<std::string> entries;
  for (unsigned id = 0, n = services.midiOutGetNumDevs(); id < n; ++id)
    entries.push_back(Entry(services, id));
  return entries;
}

// The device identifier of the entry `text`, or -1.
inline int Find(MultimediaServices& services, const std::string& text) {
  const auto entries = Entries(services);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) return static_cast<int>(i);
  return -1;
}

// What a reset sends: All Notes Off and Sustain off on every channel, in order.
inline std::vector<Bytes> ResetMessages() {
  std::vector<Bytes> reset;
  for (std::uint8_t c = 0; c < 16; ++c) {
    reset.push_back({static_cast<std::uint8_t>(0xB0 | c), 123, 0});
    reset.push_back({static_cast<std::uint8_t>(0xB0 | c), 64, 0});
  }
  return reset;
}

// Message number `i` (up to 16383) as a controller change, so that order and loss show.
inline Bytes Numbered(std::uint32_t i) {
  return {0xB0, static_cast<std::uint8_t>(i & 0x7F), static_cast<std::uint8_t>(i >> 7 & 0x7F)};
}
inline std::uint32_t NumberedWord(std::uint32_t i) {
  return 0xB0 | (i & 0x7F) << 8 | (i >> 7 & 0x7F) << 16;
}

}  // namespace korvane::test
