// SPDX-License-Identifier: GPL-3.0-or-later
// The causes of a failed open, as result codes: libjack's status bits and alsa-lib's
// error numbers each map to a code of their own, and alsa-lib's own words for the last
// error of a code are kept to be shown with that code's text.
#pragma once

#include <jack/jack.h>

#include <string>

#include "services/MultimediaServices.h"

namespace korvane::midi {

// The code for a client that jack_client_open refused with `status`.
MMResult JackOpenResult(jack_status_t status);

// `code` for a failed alsa-lib call `what` that returned `error` (a negative errno);
// remembers "what: alsa-lib's text" as the detail of that code.
MMResult AlsaResult(MMResult code, const char* what, int error);

// The system's own words for the last failure reported under `code`; empty when none.
std::string ErrorDetail(MMResult code);

}  // namespace korvane::midi
