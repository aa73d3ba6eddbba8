// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MessageWords.h"

#include "engine/NoteNames.h"

namespace korvane {

std::string MessageWords(std::uint32_t word) {
  const unsigned status = word & 0xFF;
  const unsigned a = (word >> 8) & 0x7F;
  const unsigned b = (word >> 16) & 0x7F;
  const std::string channel = ", ch " + std::to_string((status & 0x0F) + 1);
  const std::string number = std::to_string(a);
  const std::string note = NoteLabel(static_cast<int>(a));
  switch (status & 0xF0) {
    case 0x80:
      return "Note " + note + " off" + channel;
    case 0x90:
      return "Note " + note + (b == 0 ? " off" : " on") + channel;
    case 0xA0:
      return "Pressure " + std::to_string(b) + " on note " + note + channel;
    case 0xB0:
      return "CC " + number + " = " + std::to_string(b) + channel;
    case 0xC0:
      return "Program " + number + channel;
    case 0xD0:
      return "Pressure " + number + channel;
    case 0xE0:
      return "Pitch bend " + std::to_string(a | b << 7) + channel;
    default:
      break;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("System message ") + kHex[status >> 4] + kHex[status & 0xF];
}

}  // namespace korvane
