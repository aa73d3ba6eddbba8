// SPDX-License-Identifier: GPL-3.0-or-later
// Sends a slot's message bytes as MIDI short messages on the open output.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/ControllerTemplate.h"
#include "services/MultimediaServices.h"

namespace korvane {

// How long a refused message is offered again before it is given up. Short enough
// that a musician never notices it, long enough to ride out a full output buffer
// until the next audio cycle drains it.
constexpr std::chrono::microseconds kRefusalBound{2000};
// Offers of a refused message made at least, even when the bound passed sooner.
constexpr int kMinRefusedOffers = 8;

// Offers one short message until the output takes it. Only a busy output
// (MIDIERR_NOTREADY) is asked again, until the bound passes; any other refusal says the
// message can never go out there (no output, a message it cannot carry, a device gone).
// Returns the last result: 0 when the message went out.
MMResult OfferShortMsg(MultimediaServices& services, MidiOutHandle out, std::uint32_t message);

// The short message that starts at byte `position` of the slot, with the slot's
// channel ORed into its status byte; `length` receives the positions it takes (2 or 3).
std::uint32_t TemplateMessage(const ControlSlot& slot, int position, int& length);

// Sends every message of the slot's template, in order, each taken before the next is
// built. An output still busy past the bound ends the walk: the rest of the template is
// dropped. A message refused for good is passed over. Returns true when every message
// went out.
bool SendTemplate(MultimediaServices& services, MidiOutHandle out, const ControlSlot& slot);

}  // namespace korvane
