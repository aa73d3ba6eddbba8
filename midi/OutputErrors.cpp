// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/OutputErrors.h"

#include <RtMidi.h>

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

MMResult RtMidiResult(int type, const std::string& text) {
  MMResult code = KVERR_ALSA_OTHER;
  switch (static_cast<RtMidiError::Type>(type)) {
    case RtMidiError::DRIVER_ERROR:
      code = KVERR_ALSA_DRIVER;
      break;
    case RtMidiError::SYSTEM_ERROR:
    case RtMidiError::THREAD_ERROR:
      code = KVERR_ALSA_SYSTEM;
      break;
    case RtMidiError::NO_DEVICES_FOUND:
    case RtMidiError::INVALID_DEVICE:
    case RtMidiError::INVALID_PARAMETER:
      code = KVERR_ALSA_DEVICE;
      break;
    case RtMidiError::MEMORY_ERROR:
      return MMSYSERR_NOMEM;
    default:
      break;
  }
  const std::lock_guard lock(DetailLock());
  try {
    Details()[code] = text;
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
