// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the note-playing definitions: a trigger's NOTE with the velocity of its depth, a
// SCALE axis (legato, or pointing for DEGREE buttons and scale chords), CHORD, DEGREE and
// SHIFT buttons. Fixed arrays only: the joystick path never allocates. What an input
// started is remembered in its slot (`Sounding`), so its release, a new definition and
// ReleaseHeld end exactly those notes, whatever was shifted or changed meanwhile.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"
#include "services/MultimediaServices.h"

namespace korvane {

// The velocity a trigger pressed to `position` (0 at rest to 65535) gives as its note
// starts past `threshold` percent: 1 just past it, 127 at the end of the travel.
std::uint8_t DepthVelocity(std::uint16_t position, std::uint8_t threshold);

// The degree of a SCALE axis at `position` (through the slot's reversal and dead zone), or
// for an angle scale at the stick's `x`/`y`; -1 at rest (inside the dead zone; an angle
// scale's stick within half its travel of the centre).
int ScaleDegreeAt(const ControlSlot& slot, std::uint16_t position);
int ScaleDegreeAtAngle(const PlayParams& play, std::uint16_t x, std::uint16_t y);

// One movement of axis `axis` (0 the main horizontal) at `position`. Notes the position
// (for an angle scale on its stick's other axis, played here too) and, when the slot holds
// a note-playing definition or still has notes sounding from one, plays it: the result is
// whether `shown` holds a new status text. Nothing when the slot plays messages.
std::optional<bool> PlayNoteAxis(Records& records, MultimediaServices& services, MidiOutHandle out,
                                 unsigned axis, std::uint16_t position, ControlSlot& slot,
                                 StatusText& shown, StatusView& view);

// One press or release of a button whose definition plays notes, or whose press did;
// false, doing nothing, for a message button.
bool PlayNoteButton(Records& records, MultimediaServices& services, MidiOutHandle out,
                    ControlSlot& slot, bool press, StatusView& view);

// An axis's definition was replaced by another (a choice, a reload) while it held
// `before`: what the old one sounds ends now, on the channel it sounded on, and the next
// movement plays the new one from rest. True when a note ended. Nothing happens while the
// definition stays the same.
bool EndReplacedNotes(MultimediaServices& services, MidiOutHandle out, ControlSlot& slot,
                      const ControllerTemplate& before);

// Ends the notes one axis has sounding and forgets where it stood.
void EndAxisNotes(MultimediaServices& services, MidiOutHandle out, ControlSlot& slot);

// Axis `axis`'s note-playing definition takes where the axis stands now (its last
// position) as its rest, sounding nothing: a scale's degree, a trigger past its threshold
// or a strum's place sound only once the axis moves from there. Nothing for a slot that
// plays messages.
void RestAxisNotes(Records& records, MultimediaServices& services, MidiOutHandle out, unsigned axis,
                   StatusView& view);

// Ends the notes every axis has sounding (legato scales, triggers). Returns how many axes
// had any.
int ReleaseAxisNotes(Records& records, MultimediaServices& services, MidiOutHandle out);

// The note's name without allocation, "C#4"; "Off" below 0.
StatusText NoteStatus(int note);

}  // namespace korvane
