// SPDX-License-Identifier: GPL-3.0-or-later
// The cause of a failed open, as a code: libjack's status bits and RtMidi's error types.
#include <RtMidi.h>
#include <gtest/gtest.h>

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

TEST(OutputErrors, RtMidiErrorsKeepTheirTypeAndTheirText) {
  EXPECT_EQ(RtMidiResult(RtMidiError::DRIVER_ERROR, "error creating ALSA sequencer port."),
            KVERR_ALSA_DRIVER);
  EXPECT_EQ(RtMidiResult(RtMidiError::SYSTEM_ERROR, "cannot open"), KVERR_ALSA_SYSTEM);
  EXPECT_EQ(RtMidiResult(RtMidiError::INVALID_PARAMETER, "port 9 is invalid"), KVERR_ALSA_DEVICE);
  EXPECT_EQ(RtMidiResult(RtMidiError::UNSPECIFIED, "odd"), KVERR_ALSA_OTHER);
  EXPECT_EQ(RtMidiResult(RtMidiError::MEMORY_ERROR, "no memory"), MMSYSERR_NOMEM);
  EXPECT_EQ(ErrorDetail(KVERR_ALSA_DRIVER), "error creating ALSA sequencer port.");
  EXPECT_EQ(ErrorDetail(KVERR_ALSA_DEVICE), "port 9 is invalid");
  EXPECT_EQ(RtMidiResult(RtMidiError::DRIVER_ERROR, "the latest"), KVERR_ALSA_DRIVER);
  EXPECT_EQ(ErrorDetail(KVERR_ALSA_DRIVER), "the latest");
  EXPECT_EQ(ErrorDetail(KVERR_JACK_NOSERVER), "");
}

}  // namespace
}  // namespace korvane::midi
