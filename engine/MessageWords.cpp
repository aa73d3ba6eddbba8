// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MessageWords.h"

#include "engine/NoteNames.h"

namespace korvane {

const char* ControllerName(unsigned number) {
  switch (number) {
    case 0:
      return "Bank select";
    case 1:
      return "Modulation";
    case 2:
      return "Breath";
    case 4:
      return "Foot";
    case 5:
      return "Portamento time";
    case 7:
      return "Volume";
    case 8:
      return "Balance";
    case 10:
      return "Pan";
    case 11:
      return "Expression";
    case 64:
      return "Sustain";
    case 65:
      return "Portamento";
    case 66:
      return "Sostenuto";
    case 67:
      return "Soft pedal";
    case 71:
      return "Resonance";
    case 72:
      return "Release time";
    case 73:
      return "Attack time";
    case 74:
      return "Cutoff";
    default:
      return nullptr;
  }
}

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

MonitorMessage MonitorWords(std::uint32_t word) {
  const unsigned status = word & 0xFF;
  const unsigned a = (word >> 8) & 0x7F;
  const unsigned b = (word >> 16) & 0x7F;
  const int channel = static_cast<int>(status & 0x0F) + 1;
  const std::string note = NoteLabel(static_cast<int>(a));
  const std::string velocity = ", velocity " + std::to_string(b);
  switch (status & 0xF0) {
    case 0x80:
      return {"Note off " + note + velocity, channel};
    case 0x90:
      if (b == 0) return {"Note off " + note + velocity + " (a note on)", channel};
      return {"Note on " + note + velocity, channel};
    case 0xA0:
      return {"Poly pressure " + note + " = " + std::to_string(b), channel};
    case 0xB0: {
      const char* name = ControllerName(a);
      return {"CC " + std::to_string(a) + (name ? std::string(" ") + name : std::string()) + " = " +
                  std::to_string(b),
              channel};
    }
    case 0xC0:
      return {"Program " + std::to_string(a), channel};
    case 0xD0:
      return {"Channel pressure " + std::to_string(a), channel};
    case 0xE0: {
      const int bend = static_cast<int>(a | b << 7) - 8192;
      return {"Pitch bend " + std::string(bend > 0 ? "+" : "") + std::to_string(bend), channel};
    }
    default:
      break;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string words = std::string("System message ") + kHex[status >> 4] + kHex[status & 0xF];
  switch (status) {
    case 0xF8:
      words = "Clock";
      break;
    case 0xFA:
      words = "Start";
      break;
    case 0xFB:
      words = "Continue";
      break;
    case 0xFC:
      words = "Stop";
      break;
    default:
      break;
  }
  return {words, 0};
}

}  // namespace korvane
