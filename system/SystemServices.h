// SPDX-License-Identifier: GPL-3.0-or-later
// The multimedia services of the running program: MIDI output on the ALSA sequencer
// (alsa-lib) and on JACK (libjack), our own virtual port "Korvane:midi_out", the built-in
// synth (FluidSynth), and the capture of joystick 1 through SDL2.
//
// The device list, read at its first use: the ALSA sequencer's writable ports, then the
// MIDI inputs of the running JACK server's clients, then our virtual port (present when
// the sequencer or a JACK server is there; opened, it exists on each of them that is
// reachable), then the built-in synth, always. From then on a thread of the services
// follows the systems: ports that appear are added, ports that go are marked not present,
// and open outputs whose server or destination went are opened again by name when they
// are back (OutputKeeper). Entries read "client:port (ALSA)", "client:port (JACK)",
// "Korvane:midi_out (virtual port)" and "Korvane synth (built-in)".
//
// Every call is made on the user-interface thread; the joystick messages reach the
// window through that thread's Qt event loop. No call throws.
#pragma once

#include <filesystem>
#include <memory>

#include "services/MultimediaServices.h"

namespace korvane {

// The services main() hands to the main window. The built-in synth reads its soundfont
// from `settingsFile` at each open ([Synth] SoundFont=); without a file, Debian's own.
std::unique_ptr<MultimediaServices> CreateSystemServices(
    const std::filesystem::path& settingsFile = {});

// The user's own pad mappings (SDL's gamecontrollerdb.txt format), beside the settings
// file; read when it exists, after SDL's built-in database and SDL_GAMECONTROLLERCONFIG.
std::filesystem::path PadMappingsFile(const std::filesystem::path& settingsFile);

// `korvane --list-pads`: every device SDL sees, on standard output; the exit code.
int ListPads(const std::filesystem::path& settingsFile);

}  // namespace korvane
