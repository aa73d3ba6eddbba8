// SPDX-License-Identifier: GPL-3.0-or-later
// The recording MIDI driver (recording_driver.c) as a test in the same process sees it:
// winmm loads it from the Wine prefix, and the same module answers here. Its devices
// are named by KVREC_DEVICES, read when it loads: set before the first winmm call.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "midi/ShortMessage.h"
#include "support/OutputEntries.h"

namespace korvane::test {

class RecordingDriver {
 public:
  // Names the devices and the inputs (before the driver loads), then loads it.
  explicit RecordingDriver(const char* devices = "Korvane Recorder 1|Korvane Recorder 2",
                           const char* inputs = "Korvane Keys 1") {
    SetEnvironmentVariableA("KVREC_DEVICES", devices);
    SetEnvironmentVariableA("KVREC_INPUTS", inputs);
    module_ = LoadLibraryW(L"winekvrec.drv");
    if (!module_) return;
    find(records_, "kvrec_records");
    find(clear_, "kvrec_clear");
    find(refuse_, "kvrec_refuse");
    find(gone_, "kvrec_set_gone");
    find(open_, "kvrec_open_handles");
    find(inSend_, "kvrec_in_send");
    find(inGone_, "kvrec_in_set_gone");
    find(inOpen_, "kvrec_in_open");
  }
  RecordingDriver(const RecordingDriver&) = delete;
  RecordingDriver& operator=(const RecordingDriver&) = delete;

  bool ok() const {
    return records_ && clear_ && refuse_ && gone_ && open_ && inSend_ && inGone_ && inOpen_;
  }

  // The messages `device` took since the last clear, each cut to its MIDI length.
  std::vector<Bytes> messages(unsigned device) const {
    std::vector<DWORD> words(records_(device, 'd', nullptr, 0));
    words.resize(records_(device, 'd', words.data(), static_cast<unsigned>(words.size())));
    std::vector<Bytes> out;
    for (const DWORD word : words) {
      const int length = midi::MessageLength(static_cast<std::uint8_t>(word));
      Bytes bytes;
      for (int i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
      out.push_back(bytes);
    }
    return out;
  }
  // How often `device` was opened ('o'), reset ('r') or closed ('c') since the last clear.
  unsigned count(unsigned device, char kind) const { return records_(device, kind, nullptr, 0); }
  void clear() const { clear_(); }
  void refuse(unsigned device, unsigned messages) const { refuse_(device, messages); }
  void setGone(unsigned device, bool gone) const { gone_(device, gone ? 1 : 0); }
  unsigned openHandles(unsigned device) const { return open_(device); }

  // Its inputs (KVREC_INPUTS): a message played into input `device`, as a keyboard's
  // driver hands it over; false when the input is not open and started.
  bool play(unsigned device, std::uint32_t word) const { return inSend_(device, word) != 0; }
  void setInputGone(unsigned device, bool gone) const { inGone_(device, gone ? 1 : 0); }
  bool inputOpen(unsigned device) const { return inOpen_(device) != 0; }

 private:
  template <typename Function>
  void find(Function& function, const char* name) {
    // Through void*: the address is the function's, whatever FARPROC's own type says.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  using Records = unsigned (*)(unsigned, char, DWORD*, unsigned);
  HMODULE module_ = nullptr;
  Records records_ = nullptr;
  void (*clear_)() = nullptr;
  void (*refuse_)(unsigned, unsigned) = nullptr;
  void (*gone_)(unsigned, int) = nullptr;
  unsigned (*open_)(unsigned) = nullptr;
  int (*inSend_)(unsigned, DWORD) = nullptr;
  void (*inGone_)(unsigned, int) = nullptr;
  int (*inOpen_)(unsigned) = nullptr;
};

}  // namespace korvane::test
