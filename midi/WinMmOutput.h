// SPDX-License-Identifier: GPL-3.0-or-later
// Windows' own MIDI outputs through the multimedia API (winmm): the devices it lists
// (the system's GS synth, a USB interface, a loopback driver), opened by their number and
// sent to with midiOutShortMsg. The API numbers its devices afresh when one comes or goes,
// so callers keep a device by its name and ask for its number when they open it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi/MidiPort.h"
#include "services/MultimediaServices.h"

namespace korvane::midi {

// The product names of winmm's MIDI outputs, in the API's order (UTF-8). A device whose
// capabilities cannot be read now has an empty name: it is there but cannot be opened.
std::vector<std::string> WinMmOutputNames();

// The system's text for a result code of the API, in UTF-8; empty when it has none.
std::string WinMmErrorText(MMResult code);

// Whether a result of midiOutShortMsg or midiOutReset says the device has gone away.
bool WinMmDeviceGone(MMResult code);

class WinMmOutput final : public MidiPort {
 public:
  // Opens winmm's device `deviceId` without a callback. Null and the API's code on failure.
  static std::unique_ptr<WinMmOutput> open(unsigned deviceId, MMResult& result);
  ~WinMmOutput() override;  // reset, then closed
  WinMmOutput(const WinMmOutput&) = delete;
  WinMmOutput& operator=(const WinMmOutput&) = delete;

  // One complete message as a word with its status byte; the API's code, MIDIERR_NODEVICE
  // when the device has gone. Never blocks beyond the driver's own call.
  MMResult send(const MidiBytes& message) noexcept override;
  // midiOutReset: every note off that the driver knows to be on.
  MMResult reset() noexcept;

 private:
  explicit WinMmOutput(std::uintptr_t handle) : handle_(handle) {}
  std::uintptr_t handle_;  // the HMIDIOUT
};

}  // namespace korvane::midi
