// SPDX-License-Identifier: GPL-3.0-or-later
// Windows' MIDI outputs (winmm) kept up to date on a thread of their own, and the open
// outputs kept connected: the Windows counterpart of OutputKeeper.
//
// The multimedia API numbers its devices afresh whenever one comes or goes, so a device
// is kept by its product name (the second of two devices of one name as "Name (2)") and
// keeps its own identifier for the run. Of two devices of one name, the one there is the
// first of that name when the other goes: the system cannot tell them apart either. Every quarter
// of a second the thread reads the API's list again: a device that goes is marked not present, and
// comes back under the same identifier; an open output whose device went (a refused message says so
// at once) is marked lost, and opened again by its name when the device is back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "midi/ShortMessage.h"
#include "midi/WinMmOutput.h"
#include "services/MultimediaServices.h"
#include "system/KeeperRounds.h"

namespace korvane {

// One open output as its handle stands for it: a device kept by name, whose winmm handle
// comes and goes with the device while this object stays until the output is closed.
class WinMmKept {
 public:
  explicit WinMmKept(std::string name) : name(std::move(name)) {}

  const std::string name;

  // Cuts and sends one word. Never blocks: while the keeper swaps the device in or out
  // the output is busy (MIDIERR_NOTREADY); while lost, messages are dropped
  // (MIDIERR_NODEVICE).
  MMResult send(std::uint32_t word) noexcept;
  // midiOutReset on the device, and the running status cleared.
  MMResult reset() noexcept;

  MidiOutState state() const { return state_.load(std::memory_order_acquire); }
  bool lost() const { return state() == MidiOutState::Lost; }

  // For the keeper and the close: `work` is held by whoever changes the device (never by
  // the send path); the device changes under the send lock only, for microseconds. The
  // old device is given back, to be closed outside it.
  std::mutex work;
  bool closed = false;  // under `work`
  bool connected();     // a device is there
  std::unique_ptr<midi::WinMmOutput> setPort(std::unique_ptr<midi::WinMmOutput> port);
  void setState(MidiOutState state) { state_.store(state, std::memory_order_release); }

 private:
  std::mutex sendLock_;
  std::unique_ptr<midi::WinMmOutput> port_;
  midi::RunningStatus running_;
  std::atomic<MidiOutState> state_{MidiOutState::Connected};
};

class WinMmKeeper {
 public:
  struct Device {
    std::string name;  // the product name, "Name (2)" for the second of one name
    bool present;
  };

  WinMmKeeper() = default;
  ~WinMmKeeper();
  WinMmKeeper(const WinMmKeeper&) = delete;
  WinMmKeeper& operator=(const WinMmKeeper&) = delete;

  // The first call reads the list at once, on the caller's thread, and starts the thread
  // that follows it; later calls only read what it found.
  std::vector<Device> devices();
  bool device(unsigned id, Device& device);
  std::uint32_t version() const { return version_.load(std::memory_order_acquire); }
  // The identifier of the device of that name, added as not present when it is new.
  unsigned find(std::string_view name);

  // Opens the device now, or, when it is not there yet, an output that opens as soon as
  // it appears. Null and the API's code on failure.
  std::shared_ptr<WinMmKept> open(unsigned id, MMResult& result);
  // Stops keeping the output and closes its device.
  void close(const std::shared_ptr<WinMmKept>& output);

  // The API's number now of the device kept under `name`; -1 when it is not there.
  static int ApiNumber(const std::vector<std::string>& apiNames, std::string_view name);
  // The names the devices are kept by, for the API's list in its order.
  static std::vector<std::string> KeptNames(const std::vector<std::string>& apiNames);

 private:
  void start();
  void refresh();
  void keep(WinMmKept& output, const std::vector<std::string>& apiNames);

  std::mutex lock_;  // guards devices_ and outputs_
  std::vector<Device> devices_;
  std::vector<std::shared_ptr<WinMmKept>> outputs_;
  std::atomic<std::uint32_t> version_{0};

  // A look every quarter of a second. Last: the first to stop.
  KeeperRounds rounds_{std::chrono::milliseconds(250)};
};

}  // namespace korvane
