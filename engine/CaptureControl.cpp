// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CaptureControl.h"

#include "engine/TemplateOutput.h"

namespace korvane {

bool CaptureRequest(MultimediaServices& services, JoyWindow& window, const Records& records) {
  const bool held =
      services.joySetCapture(window, JOYSTICKID1, records.PeriodValue, true) == JOYERR_NOERROR;
  services.joySetThreshold(JOYSTICKID1, records.ResolutionValue);
  return held;
}

void CopyTemplates(Records& records, const ListSelection& selection) {
  CopyTemplate(records.xSlot, records.SliderTemplates, selection.x);
  CopyTemplate(records.ySlot, records.SliderTemplates, selection.y);
  CopyTemplate(records.b1Slot, records.ButtonTemplates, selection.b1);
  CopyTemplate(records.b2Slot, records.ButtonTemplates, selection.b2);
}

int SendPanic(MultimediaServices& services, MidiOutHandle out) {
  constexpr std::uint32_t kResetAllControllers = 0x79B0;  // controller 121, value 0
  int sent = 0;
  for (std::uint32_t channel = 0; channel < 16; ++channel) {
    sent += OfferShortMsg(services, out, kResetAllControllers + channel) == MMSYSERR_NOERROR;
  }
  return sent;
}

}  // namespace korvane
