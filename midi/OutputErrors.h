// SPDX-License-Identifier: GPL-3.0-or-later
// The causes of a failed open: libjack's status bits and alsa-lib's error numbers each map
// to a result code of their own, and an open gives its code together with the system's
// own words for the cause, to be shown with the code's text.
#pragma once

#include <jack/jack.h>

#include <string>
#include <utility>

#include "services/MultimediaServices.h"

namespace korvane::midi {

// What an output's open gives: its code (MMSYSERR_NOERROR when it opened) and, when the
// cause has words of its own (alsa-lib's, what the synth found), those.
struct OpenResult {
  OpenResult() = default;
  OpenResult(MMResult code, std::string detail = {}) : code(code), detail(std::move(detail)) {}

  MMResult code = MMSYSERR_NOERROR;
  std::string detail;
};

// The code for a client that jack_client_open refused with `status`.
MMResult JackOpenResult(jack_status_t status);

// `code` for a failed alsa-lib call `what` that returned `error` (a negative errno), with
// "what: alsa-lib's text" as its detail.
OpenResult AlsaResult(MMResult code, const char* what, int error);

}  // namespace korvane::midi
