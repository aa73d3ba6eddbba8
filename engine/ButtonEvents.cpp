// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ButtonEvents.h"

#include "engine/Arpeggio.h"
#include "engine/NotePlayer.h"
#include "engine/ShiftLayer.h"
#include "engine/Solo.h"
#include "engine/Strum.h"
#include "engine/TemplateOutput.h"

namespace korvane {

namespace {

// Sends the slot's value, or opens or closes the gate its definition names.
void Act(Records& records, ControlSlot& slot, bool press, MultimediaServices& services,
         MidiOutHandle out, StatusView& view) {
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
    if (SendTemplate(services, out, slot)) TellSent(slot, view);
  }
}

// One press or release. A release acts on the definition and channel its press used, so
// a choice, channel or definition changed while the button is held takes effect at the
// next press instead of leaving the held note sounding.
void PlayButton(Records& records, ControlSlot& slot, ButtonEvent event,
                MultimediaServices& services, MidiOutHandle out, StatusView& view) {
  const SendingFrom from(slot);
  const bool press = event == ButtonEvent::Press;
  // A shift button plays nothing but the layer, and a release is a shift's when its press
  // was (or, once ReleaseHeld ended the press, when the button is a shift button).
  if (press ? slot.ShiftButton : slot.HeldShift || (slot.ShiftButton && !slot.Held)) {
    ShiftButtonStep(records, services, out, slot, press, view);
    return;
  }
  if (PlayNoteButton(records, services, out, slot, press, view)) return;
  const bool changedWhileHeld =
      !press && slot.Held &&
      (slot.HeldTemplate != slot.Template || slot.HeldChannel != PlayingChannel(slot));
  ControlSlot pressed;
  if (changedWhileHeld) {
    pressed.Template = slot.HeldTemplate;
    pressed.Channel = slot.HeldChannel;
  }
  Act(records, changedWhileHeld ? pressed : slot, press, services, out, view);
  slot.Held = press;
  if (press) {
    slot.HeldTemplate = slot.Template;
    slot.HeldChannel = PlayingChannel(slot);
  }
}

// A press or release of the button itself. A toggle's press latches: its release is
// passed over and the next press plays the release, whose own release is passed over too.
// What decides is how the held press was made, so turning Toggle on or off while a button
// is held never leaves it sounding. Returns the event the button now stands at, for its
// status text.
ButtonEvent ButtonStep(Records& records, ControlSlot& slot, ButtonEvent event,
                       MultimediaServices& services, MidiOutHandle out, StatusView& view) {
  if (slot.HeldLatched) {
    if (slot.Held) {  // latched
      if (event == ButtonEvent::Release) return ButtonEvent::Press;
      PlayButton(records, slot, ButtonEvent::Release, services, out, view);
      return ButtonEvent::Release;  // HeldLatched stays: this press's release is passed over
    }
    if (event == ButtonEvent::Release) {
      slot.HeldLatched = false;
      return ButtonEvent::Release;
    }
  }
  PlayButton(records, slot, event, services, out, view);
  slot.HeldLatched = event == ButtonEvent::Press && slot.Toggle;
  return event;
}

std::string_view ButtonText(ButtonEvent event) {
  return event == ButtonEvent::Press ? "On" : "Off";
}

}  // namespace

bool EndLatch(Records& records, MultimediaServices& services, MidiOutHandle out, ControlSlot& slot,
              StatusView& view) {
  if (!slot.HeldLatched || !slot.Held) return false;
  // HeldLatched stays: the button's own release, if it is still down, is passed over.
  PlayButton(records, slot, ButtonEvent::Release, services, out, view);
  return true;
}

int ReleaseHeld(Records& records, MultimediaServices& services, MidiOutHandle out,
                StatusView& view) {
  int released = ReleaseAxisNotes(records, services, out);
  if (EndArpeggio(records, services, out)) ++released;
  if (EndStrumChords(records)) ++released;
  auto release = [&](ControlSlot& slot) {
    if (!slot.Held) return false;
    PlayButton(records, slot, ButtonEvent::Release, services, out, view);
    slot.HeldLatched = false;
    ++released;
    return true;
  };
  if (release(records.b1Slot))
    view.setStatusText(StatusLabel::First, ButtonText(ButtonEvent::Release));
  if (release(records.b2Slot))
    view.setStatusText(StatusLabel::Second, ButtonText(ButtonEvent::Release));
  for (unsigned i = kMainInputs; i < kButtonCount; ++i) {
    if (release(records.further(InputKind::Button, i)->Slot))
      view.setInputStatus(InputKind::Button, i, ButtonText(ButtonEvent::Release));
  }
  for (unsigned i = 0; i < kHatDirectionCount; ++i) {
    if (release(records.further(InputKind::HatDirection, i)->Slot))
      view.setInputStatus(InputKind::HatDirection, i, ButtonText(ButtonEvent::Release));
  }
  return released;
}

void JoyButton(Records& records, MultimediaServices& services, MidiOutHandle out,
               std::uint32_t wParam, ButtonEvent event, StatusView& view) {
  if (out == 0 || records.DeviceGone) return;
  if (wParam & JOY_BUTTON1CHG && !SoloLetsButton(records, InputKind::Button, 0, event))
    wParam &= ~JOY_BUTTON1CHG;
  if (wParam & JOY_BUTTON2CHG && !SoloLetsButton(records, InputKind::Button, 1, event))
    wParam &= ~JOY_BUTTON2CHG;
  if (wParam & JOY_BUTTON1CHG) {
    view.setStatusText(StatusLabel::First,
                       ButtonText(ButtonStep(records, records.b1Slot, event, services, out, view)));
  }
  if (wParam & JOY_BUTTON2CHG) {
    view.setStatusText(StatusLabel::Second,
                       ButtonText(ButtonStep(records, records.b2Slot, event, services, out, view)));
  }
}

void JoyInputButton(Records& records, MultimediaServices& services, MidiOutHandle out,
                    InputKind kind, unsigned index, ButtonEvent event, StatusView& view) {
  if (out == 0 || records.DeviceGone || kind == InputKind::Axis) return;
  FurtherInput* input = records.further(kind, index);
  if (!input || !SoloLetsButton(records, kind, index, event)) return;
  view.setInputStatus(kind, index,
                      ButtonText(ButtonStep(records, input->Slot, event, services, out, view)));
}

}  // namespace korvane
