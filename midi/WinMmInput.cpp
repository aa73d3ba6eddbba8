// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/WinMmInput.h"

#include <chrono>

#include "midi/MidiLog.h"

namespace korvane::midi {

namespace {

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::vector<std::string> WinMmInputNames() {
  std::vector<std::string> names;
  const unsigned count = winmm::InNumDevs();
  names.reserve(count);
  for (unsigned id = 0; id < count; ++id) {
    std::string name;
    winmm::InProductName(id, name);
    names.push_back(std::move(name));
  }
  return names;
}

std::unique_ptr<WinMmInput> WinMmInput::open(unsigned deviceId, InputListener& listener,
                                             MMResult& result) {
  std::unique_ptr<WinMmInput> in(new WinMmInput(listener));
  result = winmm::InOpen(deviceId, in->target_, in->handle_);
  if (result != MMSYSERR_NOERROR) return nullptr;
  MidiLog("winmm input %u open", deviceId);
  return in;
}

WinMmInput::~WinMmInput() {
  if (handle_) winmm::InClose(handle_);
}

void WinMmInput::Heard(void* self, winmm::InEvent event, std::uint32_t word) noexcept {
  auto* in = static_cast<WinMmInput*>(self);
  if (event == winmm::InEvent::Close) {
    in->gone_.store(true, std::memory_order_release);
    return;
  }
  if (event != winmm::InEvent::Data) return;
  // The word holds one message: its status and as many data bytes as it has.
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(word),
                                 static_cast<std::uint8_t>(word >> 8),
                                 static_cast<std::uint8_t>(word >> 16)};
  const std::size_t length = ChannelMessageLength(bytes[0]);
  const std::int64_t now = SteadyNs();
  if (in->arrived(bytes, length ? length : 1, now)) in->listener().messagesArrived();
  in->listener().looked(in->id(), now);
}

}  // namespace korvane::midi
