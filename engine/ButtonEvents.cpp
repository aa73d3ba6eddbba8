// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ButtonEvents.h"

#include "engine/TemplateOutput.h"

namespace korvane {

namespace {

void ButtonStep(Records& records, ControlSlot& slot, StatusLabel label, ButtonEvent event,
                MultimediaServices& services, MidiOutHandle out, StatusView& view) {
  const bool press = event == ButtonEvent::Press;
  ControllerTemplate& t = slot.Template;
  const std::uint8_t first = t.Bytes[0];
  if (first == kHorizontalGate || first == kVerticalGate) {
    const Axis axis = first == kHorizontalGate ? Axis::Horizontal : Axis::Vertical;
    // Held, the gate lets its axis run; released, it pauses it.
    view.setPauseDown(axis, !press);
    records.axisSlot(axis).Stop = !press;
  } else {
    if (t.LowSlot != 0 && t.LowSlot < kTemplateBytes) {
      t.Bytes[t.LowSlot] = static_cast<std::uint8_t>(press ? t.Top : t.Bottom);
    }
    SendTemplate(slot, services, out);
  }
  view.setStatusText(label, press ? "On" : "Off");
}

}  // namespace

void JoyButton(Records& records, MultimediaServices& services, MidiOutHandle out,
               std::uint32_t wParam, ButtonEvent event, StatusView& view) {
  if (out == 0) return;
  if (wParam & JOY_BUTTON1CHG)
    ButtonStep(records, records.b1Slot, StatusLabel::Test, event, services, out, view);
  if (wParam & JOY_BUTTON2CHG)
    ButtonStep(records, records.b2Slot, StatusLabel::Test1, event, services, out, view);
}

}  // namespace korvane
