// SPDX-License-Identifier: GPL-3.0-or-later
// Solo: one input plays, every other is held silent, so that a MIDI learn listening for
// the first control that moves hears only that one, however the sticks drift. Entering
// ends whatever sounds, as a stop would; the other inputs then send nothing (their
// movements, presses and releases, a shift button's too, are passed over, the positions
// kept) until Solo ends. Then each plays on from where it stands: an axis that plays notes
// takes its position as its rest (no note from a stick left deflected), and a button held
// across the end sounds only at its next press. Fixed fields, no allocation.
#pragma once

#include "engine/ButtonEvents.h"
#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

// Whether the input is held silent: Solo is on for another one.
constexpr bool SoloSilenced(const Records& records, InputKind kind, unsigned index) {
  return records.Solo.On && (records.Solo.Kind != kind || records.Solo.Index != index);
}

// Solo for `index` of `kind` (numbered as the capture numbers it): what every input holds
// ends first (ReleaseHeld, also with no output open: nothing is sent then), the buttons
// held then are released once more by nobody (their physical releases are passed over),
// and the rate axes forget their deflections. Soloing another input while one is soloed
// moves Solo to it the same way.
void SoloOn(Records& records, MultimediaServices& services, MidiOutHandle out, InputKind kind,
            unsigned index, StatusView& view);

// Solo ends: every input plays again from where it stands (an axis that plays notes takes
// its last position as its rest, RestAxisNotes). Nothing when it is off.
void SoloOff(Records& records, MultimediaServices& services, MidiOutHandle out, StatusView& view);

// The capture is gone: no release of a held-silent button will come.
void SoloForgetHeld(Records& records);

// Whether a press or release of button or hat direction `index` plays under Solo: not
// while it is held silent, nor the release of a press Solo held silent or ended.
bool SoloLetsButton(Records& records, InputKind kind, unsigned index, ButtonEvent event);

}  // namespace korvane
