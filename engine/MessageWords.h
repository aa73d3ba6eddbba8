// SPDX-License-Identifier: GPL-3.0-or-later
// One sent MIDI message in a musician's words, for the main window's status strip.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// The short message `word` (status in bits 0-7, data bytes above, as midiOutShortMsg takes
// it) in words: "CC 74 = 97, ch 1", "Note 60 on, ch 1" (velocity 0 is an off, as MIDI
// has it), "Pitch bend 8192, ch 1", "Program 5, ch 1". Channels count from 1.
std::string MessageWords(std::uint32_t word);

}  // namespace korvane
