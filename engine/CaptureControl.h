// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the joystick capture: requests, the stop rule, the template copies that
// Start/Stop makes, and Panic.
#pragma once

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

// Asks for the capture of joystick `joyId` for `window` with the current period, then
// sets the threshold whatever the answer. Returns whether the window holds the capture.
bool CaptureRequest(const Records& records, MultimediaServices& services, JoyWindow& window,
                    unsigned joyId = JOYSTICKID1);

// An axis runs only while its pause button is up and the capture is held.
inline void ApplyStopRule(ControlSlot& axisSlot, bool pauseDown, bool capturing) {
  axisSlot.Stop = pauseDown || !capturing;
}

// The capture's word on the device itself (MM_JOYINPUT of kind JOYINPUT_DEVICE). `here`
// (the capture opened it: at Start, or plugged in again): the position it tells next for
// each axis is where the axis rests, and sounds no note. Gone (unplugged): whatever its
// inputs hold ends as ReleaseHeld ends it, latched toggles and the shift layer included,
// and what the capture tells until it is here again (the releases of what was held, the
// axes back at rest) starts nothing: the buttons' messages are passed over, the axes that
// play notes only end theirs, the others send as they move.
void JoyDevice(Records& records, MultimediaServices& services, MidiOutHandle out, bool here,
               StatusView& view);

// The selections of the four controller lists.
struct ListSelection {
  DefinitionChoice x, y, b1, b2;
};

// Copies the axis list entry a split axis's lower half plays (ControlSlot::SplitDefinition) into
// the slot; an axis without a split gets the all-zero template there.
void CopySplitTemplate(ControlSlot& slot, const TemplateTable& sliders);

// Copies the chosen definitions of the further inputs into their slots, and the split
// template of every axis (the main two included).
void CopyFurtherTemplates(Records& records);

// Copies the selected definitions into the four slots, horizontal axis first, then what
// CopyFurtherTemplates copies and the shift layer's templates.
void CopyTemplates(Records& records, const ListSelection& selection);

// The stop rule for every further axis, from its own pause button.
void ApplyFurtherStopRule(Records& records, bool capturing);

// Silences the output: "reset all controllers" on channels 1 to 16, in order; then every
// held button released as its press defined (ReleaseHeld); then All Notes Off and All
// Sound Off on each channel, so that nothing keeps sounding, whoever started it. Each
// message is offered as OfferShortMsg offers it. Returns how many of the 48 channel
// messages went out.
int SendPanic(Records& records, MultimediaServices& services, MidiOutHandle out, StatusView& view);

}  // namespace korvane
