// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the device list: names a musician recognises, fitted to the 32
// characters of the product name field.
#pragma once

#include <string>
#include <string_view>

#include "services/MultimediaServices.h"

namespace korvane::midi {

inline constexpr std::string_view kJackSuffix = " (JACK)";
inline constexpr std::string_view kAlsaSuffix = " (ALSA)";
// The entry of our own port, which other programs see as "Korvane:midi_out".
inline constexpr std::string_view kVirtualEntry = "Korvane:midi_out (virtual port)";
// The built-in synth's entry, always in the list.
inline constexpr std::string_view kSynthEntry = "Korvane synth (built-in)";
inline constexpr const char* kClientName = "Korvane";
inline constexpr const char* kPortName = "midi_out";
// Our own input port, on JACK and on the ALSA sequencer.
inline constexpr const char* kInputPortName = "midi_in";
inline constexpr std::string_view kVirtualInputEntry = "Korvane:midi_in (virtual port)";

// An ALSA port as RtMidi names it ("Client:Port 128:0") without the client and port
// numbers, which change from run to run: "Client:Port".
std::string WithoutAlsaNumbers(std::string_view rtmidiName);

// `name` ("client:port") followed by `suffix`, at most MAXPNAMELEN bytes. When it is
// too long for the field and the port's name begins with its client's, the port's name
// stands alone ("Midi Through Port-0"); otherwise a name too long for the field is cut at a
// character boundary (never inside a UTF-8 sequence) and ends in "..", so that the suffix that
// tells the systems apart always survives. An empty name becomes "Unnamed port".
std::string EntryName(std::string_view name, std::string_view suffix);

// Copies `entry` into the product name field: NUL-terminated when shorter than the field.
void FillCaps(std::string_view entry, MidiOutCaps& caps);

}  // namespace korvane::midi
