// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ShiftLayer.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "engine/ButtonEvents.h"
#include "engine/NotePlayer.h"

namespace korvane {

namespace {

// No value an axis sends: its next movement sends whatever it gives.
constexpr std::int32_t kNoValue = std::numeric_limits<std::int32_t>::min();

std::int32_t* LastValueOf(Records& records, InputKind kind, unsigned index) {
  if (kind != InputKind::Axis) return nullptr;
  if (index == 0) return &records.xLastValue;
  if (index == 1) return &records.yLastValue;
  return &records.further(InputKind::Axis, index)->LastValue;
}

}  // namespace

void SwitchLayer(Records& records, MultimediaServices& services, MidiOutHandle out, bool on,
                 StatusView& view) {
  ForEachSlot(records, [&](InputKind kind, unsigned index, ControlSlot& slot) {
    if (slot.Shifted == on) return;  // a slot set afresh meanwhile plays its first layer
    if (HasShiftLayer(slot) && !slot.ShiftButton && !slot.HeldShift) {
      if (kind == InputKind::Axis) {
        // What the axis sounds belongs to the layer that is ending; its next movement
        // plays the other layer from wherever the stick stands.
        EndAxisNotes(services, out, slot);
        *LastValueOf(records, kind, index) = kNoValue;
        slot.SplitLastValue = kNoValue;
      } else if (EndLatch(records, services, out, slot, view)) {
        if (kind == InputKind::Button && index < kMainInputs)
          view.setStatusText(index == 0 ? StatusLabel::First : StatusLabel::Second, "Off");
        else
          view.setInputStatus(kind, index, "Off");
      }
    }
    // Without a definition of its own the input plays its first one on, whatever wrote it.
    if (slot.ShiftDefinition < 0) slot.LayerTemplate = slot.Template;
    std::swap(slot.Template, slot.LayerTemplate);
    slot.Shifted = on;
  });
}

void ShiftButtonStep(Records& records, MultimediaServices& services, MidiOutHandle out,
                     ControlSlot& slot, bool press, StatusView& view) {
  if (press == slot.Held) return;
  slot.Held = press;
  slot.HeldShift = press;
  if (press) {
    if (records.ShiftsHeld++ == 0) SwitchLayer(records, services, out, true, view);
  } else if (records.ShiftsHeld != 0 && --records.ShiftsHeld == 0) {
    SwitchLayer(records, services, out, false, view);
  }
}

void CopyShiftTemplates(Records& records) {
  ForEachSlot(records, [&](InputKind kind, unsigned, ControlSlot& slot) {
    CopyShiftTemplate(slot,
                      kind == InputKind::Axis ? records.SliderTemplates : records.ButtonTemplates);
  });
}

}  // namespace korvane
