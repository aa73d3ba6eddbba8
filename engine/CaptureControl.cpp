// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CaptureControl.h"

#include "engine/ButtonEvents.h"
#include "engine/ShiftLayer.h"
#include "engine/TemplateOutput.h"

namespace korvane {

bool CaptureRequest(const Records& records, MultimediaServices& services, JoyWindow& window,
                    unsigned joyId) {
  services.joySetTiltCentre(joyId, records.TiltCentre);  // before its first position
  const bool held =
      services.joySetCapture(window, joyId, records.PeriodValue, true) == JOYERR_NOERROR;
  services.joySetThreshold(joyId, records.ResolutionValue);
  return held;
}

void JoyDevice(Records& records, MultimediaServices& services, MidiOutHandle out, bool here,
               StatusView& view) {
  records.WaitingAxes = 0;
  if (!here) {
    if (out != 0) ReleaseHeld(records, services, out, view);
    records.DeviceGone = true;
    return;
  }
  records.DeviceGone = false;
  ForEachSlot(records, [](InputKind kind, unsigned, ControlSlot& slot) {
    if (kind == InputKind::Axis) slot.Playing.Resting = true;
  });
}

void CopySplitTemplate(ControlSlot& slot, const TemplateTable& sliders) {
  slot.SplitTemplate = slot.SplitDefinition >= 0 && slot.SplitDefinition < kTemplateCount
                           ? sliders[slot.SplitDefinition]
                           : ControllerTemplate{};
}

void CopyFurtherTemplates(Records& records) {
  for (FurtherInput& axis : records.furtherAxes)
    CopyTemplate(axis.Slot, records.SliderTemplates, axis.Definition);
  CopySplitTemplate(records.xSlot, records.SliderTemplates);
  CopySplitTemplate(records.ySlot, records.SliderTemplates);
  for (FurtherInput& axis : records.furtherAxes)
    CopySplitTemplate(axis.Slot, records.SliderTemplates);
  for (FurtherInput& button : records.furtherButtons)
    CopyTemplate(button.Slot, records.ButtonTemplates, button.Definition);
  for (FurtherInput& direction : records.hatDirections)
    CopyTemplate(direction.Slot, records.ButtonTemplates, direction.Definition);
}

void CopyTemplates(Records& records, const ListSelection& selection) {
  CopyTemplate(records.xSlot, records.SliderTemplates, selection.x);
  CopyTemplate(records.ySlot, records.SliderTemplates, selection.y);
  CopyTemplate(records.b1Slot, records.ButtonTemplates, selection.b1);
  CopyTemplate(records.b2Slot, records.ButtonTemplates, selection.b2);
  CopyFurtherTemplates(records);
  CopyShiftTemplates(records);
}

void ApplyFurtherStopRule(Records& records, bool capturing) {
  for (FurtherInput& axis : records.furtherAxes)
    ApplyStopRule(axis.Slot, axis.PauseDown, capturing);
}

int SendPanic(Records& records, MultimediaServices& services, MidiOutHandle out, StatusView& view) {
  // Channel-mode messages as control changes on channel 1, value 0.
  constexpr std::uint32_t kResetAllControllers = 0x79B0;  // controller 121
  constexpr std::uint32_t kAllNotesOff = 0x7BB0;          // controller 123
  constexpr std::uint32_t kAllSoundOff = 0x78B0;          // controller 120
  int sent = 0;
  const SendingFrom from(SentOrigin::Panic);
  for (std::uint32_t channel = 0; channel < 16; ++channel) {
    sent += OfferShortMsg(services, out, kResetAllControllers + channel) == MMSYSERR_NOERROR;
  }
  ReleaseHeld(records, services, out, view);
  for (std::uint32_t channel = 0; channel < 16; ++channel) {
    for (const std::uint32_t message : {kAllNotesOff, kAllSoundOff})
      sent += OfferShortMsg(services, out, message + channel) == MMSYSERR_NOERROR;
  }
  return sent;
}

}  // namespace korvane
