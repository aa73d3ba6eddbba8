// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI outputs as the output list shows them, for the window's list and for the
// command line (--list-outputs, --output): one rule for both, so that a name copied from
// either opens the same output.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/MultimediaServices.h"
#include "settings/Settings.h"

namespace korvane {

struct ListedOutput {
  unsigned id = kNoMidiDevice;
  MidiOutDevice device;
  bool away = false;  // listed while its port is not there (or the open one is lost)
};

// The outputs after "None": those there now, and `current` even while its port is away,
// in the order of the systems (ALSA, JACK, our own port, the built-in synth). `open` is
// the open output's handle (0: none), whose loss marks `current` away.
std::vector<ListedOutput> ListOutputs(MultimediaServices& services, unsigned current,
                                      MidiOutHandle open);

// Why a system is missing from the list: a short text and what to do about it.
struct OutputNote {
  std::string text;
  std::string help;
};
std::vector<OutputNote> OutputNotes(unsigned systems);

// The output whose full entry (as the list shows it: "client:port (JACK)", "Korvane synth
// (built-in)") is `entry`: the listed device of that entry, or, for a JACK or ALSA port
// not there yet, that port by its kind and name, to be opened and connected when it
// appears. Nothing when the entry names no output Korvane could open.
std::optional<OutputChoice> OutputOfEntry(MultimediaServices& services, std::string_view entry);

}  // namespace korvane

namespace korvane {

// --list-outputs: every output there now, one full entry a line on `out` (each one a name
// that --output takes), then why a system is missing on `notes`. Returns the exit status.
int PrintOutputs(MultimediaServices& services, std::FILE* out, std::FILE* notes);

}  // namespace korvane
