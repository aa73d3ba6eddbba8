// SPDX-License-Identifier: GPL-3.0-or-later
// The causes of a failed open, as result codes: libjack's status bits and RtMidi's error
// types each map to a code of their own, and RtMidi's own text for the last error of a
// code is kept to be shown with that code's text.
#pragma once

#include <jack/jack.h>

#include <string>

#include "services/MultimediaServices.h"

namespace korvane::midi {

// The code for a client that jack_client_open refused with `status`.
MMResult JackOpenResult(jack_status_t status);

// The code for an RtMidi error of type `type` (an RtMidiError::Type); remembers `text`
// as the detail of that code.
MMResult RtMidiResult(int type, const std::string& text);

// The system's own words for the last failure reported under `code`; empty when none.
std::string ErrorDetail(MMResult code);

}  // namespace korvane::midi
