// SPDX-License-Identifier: GPL-3.0-or-later
// The arpeggio: the notes that held ARPEGGIO buttons hold (a chord, or the scale's chord on
// the degree a SCALE axis points at; a toggle's latched press holds on) played one after
// another on the tempo clock: up, down, up and down, as played (in the order of the presses),
// or at random, over one or more octaves, each step a note value long, its note sounding
// for the gate's share of the step, every second step later by the swing. Several buttons
// held together play as one arpeggio, in the pattern of the last pressed. ARPRATE and
// ARPGATE axes play the note value and the gate; TAP buttons tap the tempo.
//
// The clock runs on a thread of the services' own; the steps are played on the engine's
// thread when its ticks come (ArpeggioTick), one tick asked for at a time. Fixed fields
// only: nothing allocates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

struct NoteValue {
  std::string_view word;   // as a definition writes it ('/' would end the line): "16", "8T"
  std::string_view label;  // as the window shows it: "1/16", "1/8T"
  std::int64_t ticks;      // its length on the clock
};
constexpr std::array<NoteValue, kNoteValueCount> kNoteValues{{
    {"4", "1/4", kTicksPerQuarter},
    {"4T", "1/4T", kTicksPerQuarter * 2 / 3},
    {"8", "1/8", kTicksPerQuarter / 2},
    {"8T", "1/8T", kTicksPerQuarter / 3},
    {"16", "1/16", kTicksPerQuarter / 4},
    {"16T", "1/16T", kTicksPerQuarter / 6},
    {"32", "1/32", kTicksPerQuarter / 8},
    {"32T", "1/32T", kTicksPerQuarter / 12},
}};
// The note value a definition's word stands for ("16", "8T", whatever its case); nothing
// for another word.
std::optional<std::uint8_t> NoteValueNamed(std::string_view word);

// The names of the orders as a definition writes them, in ArpOrder's order.
constexpr std::array<std::string_view, 5> kArpOrderNames = {"Up", "Down", "UpDown", "Played",
                                                            "Random"};

// The grid point after `at` for steps `length` long: the first multiple of the length more
// than half a step later, so that a step begun off the grid is not cut to nothing.
constexpr std::int64_t NextGridPoint(std::int64_t at, std::int64_t length) {
  return ((at + length / 2) / length + 1) * length;
}
// How much later than its grid point a step starts: every second one by the swing (50
// straight, 75 three quarters of the pair).
constexpr std::int64_t SwingDelay(std::int64_t gridPoint, std::int64_t length, int swing) {
  return (gridPoint / length) % 2 == 1 ? (2 * swing - 100) * length / 100 : 0;
}

// A press or release of an ARPEGGIO or TAP button (or one whose press was): the press adds
// the button's notes to the arpeggio (the first one begins it on the clock), the release
// takes them out (the last one ends it and its note). A TAP press taps the tempo. False,
// doing nothing, for every other button.
bool PlayArpeggioButton(Records& records, MultimediaServices& services, MidiOutHandle out,
                        ControlSlot& slot, bool press, StatusView& view);

// A movement of an ARPRATE or ARPGATE axis: the note value or gate it points at plays from
// the next step on. True when that changed (its words are then in `shown`).
bool PlayArpeggioAxis(Records& records, MultimediaServices& services, ControlSlot& slot,
                      std::uint16_t position, StatusText& shown);

// The clock's tick for `generation` at `position`: the note whose gate has passed ends, the
// step that is due plays, and the next tick is asked for.
void ArpeggioTick(Records& records, MultimediaServices& services, MidiOutHandle out,
                  std::uint32_t generation, std::int64_t position, StatusView& view);

// The clock stopped (an incoming clock's Stop): the note that sounds ends; the steps go on
// when the clock does.
void ArpeggioClockStopped(Records& records, MultimediaServices& services, MidiOutHandle out);

// Takes `slot`'s notes out of the arpeggio as its release would (for a press that ends
// another way); the last ones end it.
void ForgetArpeggioInput(Records& records, MultimediaServices& services, MidiOutHandle out,
                         const ControlSlot& slot);

// Ends the arpeggio: its note, every input's notes, and the clock's next tick. Every path
// that ends the playing calls it (ReleaseHeld). True when it held or sounded anything.
bool EndArpeggio(Records& records, MultimediaServices& services, MidiOutHandle out);

}  // namespace korvane
