// SPDX-License-Identifier: GPL-3.0-or-later
// What the program knows of a MIDI input: the devices it can listen to and the receiver of
// what arrives. The calls themselves are part of services/MultimediaServices.h.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// Handle of an open MIDI input; 0 means none is open.
using MidiInHandle = std::uintptr_t;

// What an input device is.
enum class MidiInKind : std::uint8_t {
  Alsa,     // a port of the ALSA sequencer that others may read
  Jack,     // a MIDI output of a JACK client
  Virtual,  // our own input port, for others to connect to
  WinMm,    // a MIDI input of Windows' multimedia API
};

struct MidiInDevice {
  MidiInKind kind = MidiInKind::Alsa;
  std::string name;     // the full port name, which identifies the device across runs
  std::string entry;    // the full text of its list entry: the name and its kind
  bool present = true;  // the port is there now
};

// Who hears an open input. Called on the thread that opened it, from its event loop, never
// from inside a call to the services.
class MidiInTarget {
 public:
  // A channel message as it arrived: status in bits 0-7, data bytes in bits 8-15 and
  // 16-23; `atNs` is its arrival on the steady clock. The clock's messages (0xF8, 0xFA,
  // 0xFB, 0xFC) go to the tempo clock instead (clockFollowInput); system exclusive, the
  // other system messages and active sensing are passed over.
  virtual void midiInMessage(std::uint32_t message, std::int64_t atNs) = 0;

 protected:
  ~MidiInTarget() = default;
};

}  // namespace korvane
