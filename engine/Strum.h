// SPDX-License-Identifier: GPL-3.0-or-later
// The strum: a STRUM axis plays the chord that a held CHORD button with `Play Strum` chose,
// one note at a time as the stick's travel crosses each note's place, in the order of the
// sweep (low to high as it moves towards the axis's high end), with the velocity of the
// sweep's speed. The chord's notes lie on the travel low to high, each in the middle of its
// share of it. Its notes end at the chord's release, or ring on until the next strum.
// Fixed fields only: the joystick path never allocates.
#pragma once

#include <cstdint>

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

// Where the place of note `index` of `count` lies on the travel, and how far past it the
// stick must go to cross it (so that a stick resting on a place never strikes it twice).
constexpr std::uint16_t StrumPlace(int index, int count) {
  return static_cast<std::uint16_t>((2 * index + 1) * 65536 / (2 * count));
}
constexpr std::uint16_t StrumMargin(int count) {
  return static_cast<std::uint16_t>(65536 / (8 * count));
}

// The velocity of a sweep of `distance` (of the 65536 of the travel) in `ns`: 127 for the
// whole travel in 50 ms or faster, in proportion below, at least 1.
std::uint8_t SweepVelocity(std::uint32_t distance, std::int64_t ns);

// A movement of a STRUM axis `axis` whose slot is `slot`, at `position`: the notes whose
// places it crossed sound in the order it crossed them. True when one did (its name is
// then in `shown`). At `rest` (where the axis rests when its device is opened, or gone)
// the places are taken and nothing sounds.
bool PlayStrumAxis(Records& records, MultimediaServices& services, MidiOutHandle out, unsigned axis,
                   ControlSlot& slot, std::uint16_t position, bool rest, StatusText& shown,
                   StatusView& view);

// A press or release of a CHORD button with `Play Strum` (or one whose press was): a press
// chooses its chord for the strum, a release gives the choice back to the chord held
// before it. False, doing nothing, for every other button.
bool PlayStrumChordButton(Records& records, MultimediaServices& services, MidiOutHandle out,
                          ControlSlot& slot, bool press);

// Takes the chord `slot`'s press chose out of the strum, ending what the axes sound of it
// as its release would (for a press that ends another way).
void ForgetStrumChord(Records& records, MultimediaServices& services, MidiOutHandle out,
                      const ControlSlot& slot);

// Every chord the buttons chose is let go: every path that ends the playing calls it
// (ReleaseHeld), after the axes' notes ended. True when one was held.
bool EndStrumChords(Records& records);

}  // namespace korvane
