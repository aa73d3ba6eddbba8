// SPDX-License-Identifier: GPL-3.0-or-later
// The shift layer: while a button chosen as shift is held, every input plays its second
// assignment (ControlSlot's ShiftDefinition and ShiftChannel) instead of its first; an
// input without one plays its first in both. The change happens between two messages:
// what a held button pressed ends as its press defined, at its release; the notes an axis
// started and a latched toggle of an input whose assignment changes end at the change.
#pragma once

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

// Whether the input plays something else on the shift layer.
constexpr bool HasShiftLayer(const ControlSlot& slot) {
  return slot.ShiftDefinition >= 0 || slot.ShiftChannel != 0;
}

// Makes every input play the shift layer (`on`) or the first one. Nothing happens when
// they play it already. Bounded work over the fixed slots, no allocation.
void SwitchLayer(Records& records, MultimediaServices& services, MidiOutHandle out, bool on,
                 StatusView& view);

// A shift button's press or release: the layer plays while at least one is held.
void ShiftButtonStep(Records& records, MultimediaServices& services, MidiOutHandle out,
                     ControlSlot& slot, bool press, StatusView& view);

// Copies every input's shift-layer template from the tables, as Start copies the first
// layer's (CopyShiftTemplate).
void CopyShiftTemplates(Records& records);

// Every input's slot, the main window's four first, axes before buttons before hat
// directions; `visit(kind, index, slot)`.
template <class R, class Visit>
void ForEachSlot(R& records, Visit visit) {
  visit(InputKind::Axis, 0u, records.xSlot);
  visit(InputKind::Axis, 1u, records.ySlot);
  for (unsigned i = 0; i < records.furtherAxes.size(); ++i)
    visit(InputKind::Axis, i + kMainInputs, records.furtherAxes[i].Slot);
  visit(InputKind::Button, 0u, records.b1Slot);
  visit(InputKind::Button, 1u, records.b2Slot);
  for (unsigned i = 0; i < records.furtherButtons.size(); ++i)
    visit(InputKind::Button, i + kMainInputs, records.furtherButtons[i].Slot);
  for (unsigned i = 0; i < records.hatDirections.size(); ++i)
    visit(InputKind::HatDirection, i, records.hatDirections[i].Slot);
}

}  // namespace korvane
