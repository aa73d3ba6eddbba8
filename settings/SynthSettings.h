// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synth's instruments: the General MIDI program each channel starts with,
// kept as [Synth] Program1= to Program16= (the program change's byte, 0 to 127; on channel
// 10 the drum kit). A channel without its key plays the soundfont's first program (the
// piano, or the standard kit on channel 10). The synth reads them at each open; the window
// writes one when the user picks it.
#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace korvane {

inline constexpr const char* kSynthSection = "Synth";
inline constexpr int kNoProgram = -1;

// Program<channel>, for channels 1 to 16.
std::string SynthProgramKey(int channel);

// Every channel's program by channel - 1, kNoProgram where the file has none or a value
// outside 0 to 127.
using SynthPrograms = std::array<int, 16>;
SynthPrograms ReadSynthPrograms(const std::filesystem::path& file);

// Keeps `program` (kNoProgram: removes the key) for `channel` (1 to 16), in one replacement
// of the file; false with the reason in `error` when it could not be written.
bool WriteSynthProgram(const std::filesystem::path& file, int channel, int program,
                       std::string* error = nullptr);

}  // namespace korvane
