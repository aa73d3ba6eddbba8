// SPDX-License-Identifier: GPL-3.0-or-later
// The cause of a failed open, as a code: libjack's status bits and alsa-lib's errors.
#include <gtest/gtest.h>

#include <cerrno>

#include "midi/OutputErrors.h"

namespace korvane::midi {
namespace {

TEST(OutputErrors, JackStatusBitsNameTheirCause) {
  const struct {
    int status;
    MMResult code;
  } cases[] = {
      {JackFailure | JackServerFailed, KVERR_JACK_NOSERVER},  // what no server gives
      {JackFailure | JackServerError, KVERR_JACK_SERVER},
      {JackFailure | JackVersionError, KVERR_JACK_VERSION},
      {JackFailure | JackServerFailed | JackVersionError, KVERR_JACK_VERSION},
      {JackFailure | JackShmFailure, KVERR_JACK_SHM},
      {JackFailure | JackShmFailure | JackServerFailed, KVERR_JACK_SHM},
      {JackFailure | JackInitFailure, KVERR_JACK_CLIENT},
      {JackFailure | JackNameNotUnique, KVERR_JACK_CLIENT},
      {JackFailure | JackClientZombie, KVERR_JACK_CLIENT},
      {JackFailure, KVERR_JACK_SERVER},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JackOpenResult(static_cast<jack_status_t>(c.status)), c.code) << std::hex << c.status;
}

TEST(OutputErrors, AlsaErrorsKeepTheirCodeWithAlsaLibsWords) {
  const struct {
    MMResult code;
    const char* what;
    int error;
    const char* detail;
  } cases[] = {
      {KVERR_ALSA_SYSTEM, "snd_seq_open", -ENOENT, "snd_seq_open: No such file or directory"},
      {KVERR_ALSA_DRIVER, "snd_seq_subscribe_port", -EINVAL,
       "snd_seq_subscribe_port: Invalid argument"},
      {KVERR_ALSA_DRIVER, "snd_seq_create_simple_port", -ENOMEM,
       "snd_seq_create_simple_port: Cannot allocate memory"},
  };
  for (const auto& c : cases) {
    const OpenResult result = AlsaResult(c.code, c.what, c.error);
    EXPECT_EQ(result.code, c.code) << c.what;
    EXPECT_EQ(result.detail, c.detail);
  }
}

}  // namespace
}  // namespace korvane::midi
