// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Solo.h"

#include "engine/NotePlayer.h"
#include "engine/PlayingOptions.h"

namespace korvane {

void SoloOn(Records& records, MultimediaServices& services, MidiOutHandle out, InputKind kind,
            unsigned index, StatusView& view) {
  SoloState& solo = records.Solo;
  // A press ended here is no press any more: its release must not play either.
  solo.QuietButtons[0] = solo.QuietButtons[0] || records.b1Slot.Held;
  solo.QuietButtons[1] = solo.QuietButtons[1] || records.b2Slot.Held;
  for (unsigned i = kMainInputs; i < kButtonCount; ++i)
    if (records.further(InputKind::Button, i)->Slot.Held) solo.QuietButtons[i] = true;
  for (unsigned i = 0; i < kHatDirectionCount; ++i)
    if (records.further(InputKind::HatDirection, i)->Slot.Held) solo.QuietHats[i] = true;
  if (out != 0) ReleaseHeld(records, services, out, view);
  // A rate axis held deflected would move its value on the clock.
  RestRateAxes(records);
  records.WaitingAxes = 0;
  solo.On = true;
  solo.Kind = kind;
  solo.Index = index;
}

void SoloOff(Records& records, MultimediaServices& services, MidiOutHandle out, StatusView& view) {
  SoloState& solo = records.Solo;
  if (!solo.On) return;
  const bool axis = solo.Kind == InputKind::Axis;
  const unsigned soloed = solo.Index;
  solo.On = false;
  // Each axis held silent meanwhile plays on from where it stands, sounding nothing there.
  for (unsigned i = 0; i < kJoyInputAxes; ++i)
    if (!axis || i != soloed) RestAxisNotes(records, services, out, i, view);
}

void SoloForgetHeld(Records& records) {
  records.Solo.QuietButtons.reset();
  records.Solo.QuietHats.reset();
}

bool SoloLetsButton(Records& records, InputKind kind, unsigned index, ButtonEvent event) {
  SoloState& solo = records.Solo;
  const bool hat = kind == InputKind::HatDirection;
  if (index >= (hat ? solo.QuietHats.size() : solo.QuietButtons.size())) return true;
  const bool silenced = SoloSilenced(records, kind, index);
  auto quiet = [&](auto& bits) {
    if (event == ButtonEvent::Release) {
      if (!bits[index]) return !silenced;
      bits[index] = false;
      return false;
    }
    bits[index] = silenced;  // a press plays, or its release is passed over too
    return !silenced;
  };
  return hat ? quiet(solo.QuietHats) : quiet(solo.QuietButtons);
}

}  // namespace korvane
