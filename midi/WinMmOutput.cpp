// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/WinMmOutput.h"

#include "midi/MidiLog.h"
#include "midi/WinMmApi.h"

namespace korvane::midi {

std::vector<std::string> WinMmOutputNames() {
  std::vector<std::string> names;
  const unsigned count = winmm::NumDevs();
  names.reserve(count);
  for (unsigned id = 0; id < count; ++id) {
    std::string name;
    winmm::ProductName(id, name);
    names.push_back(std::move(name));
  }
  return names;
}

std::string WinMmErrorText(MMResult code) {
  std::string text;
  winmm::ErrorText(code, text);
  return text;
}

bool WinMmDeviceGone(MMResult code) {
  // A driver whose device was unplugged answers with one of these; a new device number
  // (the API numbers its devices afresh) with the last.
  return code == MMSYSERR_NODRIVER || code == MIDIERR_NODEVICE || code == MMSYSERR_BADDEVICEID;
}

std::unique_ptr<WinMmOutput> WinMmOutput::open(unsigned deviceId, MMResult& result) {
  std::uintptr_t handle = 0;
  result = winmm::Open(deviceId, handle);
  MidiLog("winmm output open: device %u, result %u", deviceId, static_cast<unsigned>(result));
  if (result != MMSYSERR_NOERROR) return nullptr;
  return std::unique_ptr<WinMmOutput>(new WinMmOutput(handle));
}

WinMmOutput::~WinMmOutput() {
  // The services reset an output before they close it; no buffers are ever queued.
  const MMResult result = winmm::Close(handle_);
  MidiLog("winmm output closed: result %u", static_cast<unsigned>(result));
}

MMResult WinMmOutput::send(const MidiBytes& message) noexcept {
  std::uint32_t word = 0;
  for (unsigned i = 0; i < message.size; ++i) word |= std::uint32_t{message.data[i]} << (8 * i);
  const MMResult result = winmm::ShortMsg(handle_, word);
  return WinMmDeviceGone(result) ? MIDIERR_NODEVICE : result;
}

MMResult WinMmOutput::reset() noexcept {
  const MMResult result = winmm::Reset(handle_);
  return WinMmDeviceGone(result) ? MIDIERR_NODEVICE : result;
}

}  // namespace korvane::midi
