// SPDX-License-Identifier: GPL-3.0-or-later
// One sent MIDI message in a musician's words, for the main window's status strip and the
// MIDI monitor.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// The short message `word` (status in bits 0-7, data bytes above, as midiOutShortMsg takes
// it) in words: "CC 74 = 97, ch 1", "Note 60 on, ch 1" (velocity 0 is an off, as MIDI
// has it), "Pitch bend 8192, ch 1", "Program 5, ch 1". Channels count from 1.
std::string MessageWords(std::uint32_t word);

// The General MIDI name of controller `number`, for those a musician is most likely to
// want ("Modulation", "Cutoff"); null for the others.
const char* ControllerName(unsigned number);

// The message for the MIDI monitor, its channel apart: "Note on C4 (60), velocity 100",
// "Note off C4 (60), velocity 0 (a note on)", "CC 74 Cutoff = 97", "Pitch bend +1200" (from
// the centre, -8192 to +8191), "Program 5", "Channel pressure 30".
struct MonitorMessage {
  std::string words;
  int channel = 0;  // 1 to 16; 0 for a system message
};
MonitorMessage MonitorWords(std::uint32_t word);

}  // namespace korvane
