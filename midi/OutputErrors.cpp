// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/OutputErrors.h"

#include <alsa/asoundlib.h>

#include <map>
#include <mutex>

namespace korvane::midi {

namespace {

std::mutex& DetailLock() {
  static std::mutex lock;
  return lock;
}

std::map<MMResult, std::string>& Details() {
  static std::map<MMResult, std::string> details;
  return details;
}

}  // namespace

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

MMResult AlsaResult(MMResult code, const char* what, int error) {
  const std::lock_guard lock(DetailLock());
  try {
    Details()[code] = std::string(what) + ": " + snd_strerror(error);
  } catch (...) {
    // Without memory the code's own text still says enough.
  }
  return code;
}

std::string ErrorDetail(MMResult code) {
  const std::lock_guard lock(DetailLock());
  const auto it = Details().find(code);
  return it == Details().end() ? std::string() : it->second;
}

}  // namespace korvane::midi
