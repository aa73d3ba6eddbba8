// SPDX-License-Identifier: GPL-3.0-or-later
// Windows' MIDI inputs (winmm) kept up to date on a thread of their own, and the open
// inputs kept listening: the inputs' counterpart of WinMmKeeper, by the same rules. A
// device is kept by its product name ("Name (2)" for the second of one name) and keeps its
// identifier for the run; every quarter of a second the thread reads the API's list again,
// marks a device that went not present and an open input on it lost, and opens the input
// again by its name when the device is back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/MultimediaServices.h"
#include "system/ClockFeed.h"
#include "system/KeeperRounds.h"
#include "system/KeptInput.h"

namespace korvane {

class WinMmInputKeeper {
 public:
  struct Device {
    std::string name;
    bool present;
  };

  explicit WinMmInputKeeper(ClockFeed& clock) : clock_(clock) {}
  ~WinMmInputKeeper();
  WinMmInputKeeper(const WinMmInputKeeper&) = delete;
  WinMmInputKeeper& operator=(const WinMmInputKeeper&) = delete;

  // The first call reads the list at once and starts the thread; later ones read what it
  // found.
  std::vector<Device> devices();
  bool device(unsigned id, Device& device);
  std::uint32_t version() const { return version_.load(std::memory_order_acquire); }
  unsigned find(std::string_view name);

  // Opens the device now, or an input that opens as soon as it appears; its messages
  // reach `target` from the calling thread's event loop. Null and the API's code on
  // failure.
  std::shared_ptr<KeptInput> open(unsigned id, MidiInTarget& target, MMResult& result);
  // Stops keeping the input and closes its device: nothing reaches its target after it.
  void close(const std::shared_ptr<KeptInput>& input);

 private:
  void start();
  void refresh();
  void keep(KeptInput& input, const std::vector<std::string>& apiNames);

  ClockFeed& clock_;
  std::mutex lock_;  // guards devices_ and inputs_
  std::vector<Device> devices_;
  std::vector<std::shared_ptr<KeptInput>> inputs_;
  std::atomic<std::uint32_t> version_{0};

  // A look every quarter of a second. Last: the first to stop.
  KeeperRounds rounds_{std::chrono::milliseconds(250)};
};

}  // namespace korvane
