// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/OutputErrors.h"

#include <alsa/asoundlib.h>

namespace korvane::midi {

MMResult JackOpenResult(jack_status_t status) {
  // The most telling bit first: JackFailure comes with every refusal.
  if (status & JackVersionError) return KVERR_JACK_VERSION;
  if (status & JackShmFailure) return KVERR_JACK_SHM;
  if (status & JackServerFailed) return KVERR_JACK_NOSERVER;
  if (status & JackServerError) return KVERR_JACK_SERVER;
  if (status & (JackNameNotUnique | JackInitFailure | JackLoadFailure | JackInvalidOption |
                JackNoSuchClient | JackClientZombie | JackBackendError))
    return KVERR_JACK_CLIENT;
  return KVERR_JACK_SERVER;
}

OpenResult AlsaResult(MMResult code, const char* what, int error) {
  return {code, std::string(what) + ": " + snd_strerror(error)};
}

}  // namespace korvane::midi
