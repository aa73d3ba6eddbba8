// SPDX-License-Identifier: GPL-3.0-or-later
// The button half of the joystick handlers: message buttons and axis gates.
#pragma once

#include <cstdint>

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

constexpr std::uint8_t kHorizontalGate = 0xFF;  // a button template starting so gates an axis
constexpr std::uint8_t kVerticalGate = 0xFE;

enum class ButtonEvent { Press, Release };

// The handlers' work for MM_JOY1BUTTONDOWN (Press) and MM_JOY1BUTTONUP (Release):
// button 1 is handled completely before button 2. Does nothing while no output is open,
// nor while the device is unplugged (JoyDevice).
void JoyButton(Records& records, MultimediaServices& services, MidiOutHandle out,
               std::uint32_t wParam, ButtonEvent event, StatusView& view);

// The same step for one further button (numbered from 0: 2 is the third) or hat direction
// (hat * 4 + direction): its definition is sent, or it gates an axis like any button.
// The main window's two buttons and numbers past the last are passed over.
void JoyInputButton(Records& records, MultimediaServices& services, MidiOutHandle out,
                    InputKind kind, unsigned index, ButtonEvent event, StatusView& view);

// Ends a toggle's latched press as its release would, for a change of what the button
// plays; false when it holds none.
bool EndLatch(Records& records, MultimediaServices& services, MidiOutHandle out, ControlSlot& slot,
              StatusView& view);

// Ends whatever the buttons and hat directions hold, as their releases would: a held note
// gets its note off on the channel it was pressed on, an open gate closes, and the notes
// the axes' note-playing definitions sound (a legato scale, a trigger) end. Every path that
// ends the playing (Stop, Panic, another output, the close) calls it first, since the
// physical releases will not reach the window once the capture or the output is gone.
// Returns how many inputs were released, axes included.
int ReleaseHeld(Records& records, MultimediaServices& services, MidiOutHandle out,
                StatusView& view);

}  // namespace korvane
