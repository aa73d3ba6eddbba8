// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI inputs that can be listened to, and the open inputs kept connected, as the
// output keeper keeps the outputs: its thread brings them up to date in each of its rounds
// (the JACK server's MIDI outputs as JackWatch saw them, the ALSA sequencer's readable
// ports every second). A source keeps its identifier for the run; an open input whose
// server or source goes is Lost, and is opened again by name when they are back.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "midi/AlsaMidiInput.h"
#include "midi/JackMidiInput.h"
#include "midi/JackWatch.h"
#include "midi/OutputErrors.h"
#include "services/MultimediaServices.h"
#include "system/ClockFeed.h"
#include "system/KeptInput.h"

namespace korvane {

class InputKeeper {
 public:
  struct Device {
    MidiInKind kind;
    std::string name;     // full name; for ALSA without the client and port numbers
    std::string address;  // the name the system opens it by
    bool present;
  };

  explicit InputKeeper(ClockFeed& clock) : clock_(clock) {}
  InputKeeper(const InputKeeper&) = delete;
  InputKeeper& operator=(const InputKeeper&) = delete;

  // ---- The keeper's thread: one round ----
  // `alsaRead`: the ALSA sources were read in this round (`alsaSources`, and whether the
  // sequencer is there). Returns whether anything visible changed.
  bool refresh(const midi::JackWatch& jack, bool alsaRead,
               const std::vector<std::string>& alsaSources, bool alsaPresent);

  // ---- Any thread ----
  std::vector<Device> devices();
  bool device(unsigned id, Device& device);
  std::uint32_t version() const { return version_.load(std::memory_order_acquire); }
  unsigned find(MidiInKind kind, std::string_view name);

  // Opens the device now, or, when its port is not there yet, an input that connects as
  // soon as it appears; its messages reach `target` from the calling thread's event loop.
  // Null and `result` on failure.
  std::shared_ptr<KeptInput> open(unsigned id, MidiInTarget& target, midi::OpenResult& result);
  // Stops keeping the input and closes its ports: nothing reaches its target after it.
  void close(const std::shared_ptr<KeptInput>& input);

 private:
  bool merge(MidiInKind kind, const std::vector<std::string>& addresses);
  void keep(KeptInput& input, bool jackRunning);
  void keepJack(KeptInput& input, bool jackRunning);
  void keepAlsa(KeptInput& input);
  void keepOwnPort(KeptInput& input, bool jackRunning);
  bool present(const KeptInput& input, std::string* address);

  ClockFeed& clock_;
  std::mutex lock_;  // guards devices_, alsaPresent_, inputs_
  std::vector<Device> devices_;
  bool alsaPresent_ = false;
  std::vector<std::shared_ptr<KeptInput>> inputs_;
  std::atomic<std::uint32_t> version_{0};
};

}  // namespace korvane
