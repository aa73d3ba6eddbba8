// SPDX-License-Identifier: GPL-3.0-or-later
// Windows' own MIDI inputs through the multimedia API (winmm): a device it lists, opened by
// its number with a callback (CALLBACK_FUNCTION) and started. The callback runs on the
// driver's thread and hands each short message to MidiInputPort's sorting at the time it
// came: the clock's straight to the tempo clock's feed, the rest into the port's ring. It
// calls none of the API, as the API asks of a callback. As for the outputs, callers keep a
// device by its name and ask for its number when they open it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "midi/MidiInputPort.h"
#include "midi/WinMmApi.h"
#include "services/MultimediaServices.h"

namespace korvane::midi {

// The product names of winmm's MIDI inputs, in the API's order (UTF-8); empty for a device
// whose capabilities cannot be read now.
std::vector<std::string> WinMmInputNames();

class WinMmInput final : public MidiInputPort {
 public:
  // Opens and starts winmm's input `deviceId`. Null and the API's code on failure.
  static std::unique_ptr<WinMmInput> open(unsigned deviceId, InputListener& listener,
                                          MMResult& result);
  ~WinMmInput() override;  // stopped, reset and closed: no callback after it
  WinMmInput(const WinMmInput&) = delete;
  WinMmInput& operator=(const WinMmInput&) = delete;

  // The driver closed the device (it was unplugged).
  bool gone() const noexcept override { return gone_.load(std::memory_order_acquire); }

 private:
  explicit WinMmInput(InputListener& listener) : MidiInputPort(listener) {}
  static void Heard(void* self, winmm::InEvent event, std::uint32_t word) noexcept;

  winmm::InTarget target_{&WinMmInput::Heard, this};
  std::uintptr_t handle_ = 0;  // the HMIDIIN
  std::atomic<bool> gone_{false};
};

}  // namespace korvane::midi
