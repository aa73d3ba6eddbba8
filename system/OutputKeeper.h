// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI outputs that can be reached, kept up to date on a thread of its own, and the
// open outputs kept connected; the inputs' keeper likewise, in the same rounds.
//
// The thread follows the JACK server every quarter of a second (JackWatch: ports as
// they come and go, a server looked for every second while there is none) and reads the ALSA
// sequencer's ports every second. A port keeps its device identifier for the run: one that goes is
// marked not present, and comes back under the same identifier. An open output whose server or
// destination goes is marked lost; when they are back, the thread opens it again by name,
// so that the musician does nothing. The built-in synth whose sound went with its JACK
// server likewise: it is opened again when a JACK server is back. Nothing here blocks the
// caller beyond one JACK call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "midi/JackWatch.h"
#include "midi/MidiPort.h"
#include "midi/OutputErrors.h"
#include "services/MultimediaServices.h"
#include "system/InputKeeper.h"
#include "system/KeeperRounds.h"
#include "system/KeptOutput.h"

namespace korvane {

class OutputKeeper {
 public:
  struct Device {
    MidiOutKind kind;
    std::string name;     // full name; for ALSA without the client and port numbers
    std::string address;  // the name the system opens it by (RtMidi's, for ALSA)
    bool present;
  };

  // Opens the built-in synth, which needs what the services know (its soundfont).
  using SynthOpener = std::function<std::unique_ptr<midi::MidiPort>(midi::OpenResult& result)>;

  // `inputs`, when given, is brought up to date in each round too (the MIDI inputs).
  explicit OutputKeeper(SynthOpener openSynth, InputKeeper* inputs = nullptr);
  ~OutputKeeper();
  OutputKeeper(const OutputKeeper&) = delete;
  OutputKeeper& operator=(const OutputKeeper&) = delete;

  // The first call reads the systems at once, on the caller's thread, and starts the
  // thread that follows them; later calls only read what it found.
  std::vector<Device> devices();
  bool device(unsigned id, Device& device);
  unsigned systems();
  std::uint32_t version() const { return version_.load(std::memory_order_acquire); }
  // The identifier of that device, added as not present when it is new.
  unsigned find(MidiOutKind kind, std::string_view name);

  // Opens the device now, or, when its port is not there yet, an output that connects as
  // soon as it appears. Null and `result` on failure.
  std::shared_ptr<KeptOutput> open(unsigned id, midi::OpenResult& result);
  // Stops keeping the output and closes its ports (letting what it took go out first).
  void close(const std::shared_ptr<KeptOutput>& output);

  // Reads the systems at once and starts the thread, the first time; the calls above do.
  void start();

 private:
  void round();
  // One round: the systems read again, the list and the open outputs brought up to date.
  // `alsa` reads the sequencer's ports too. Returns whether anything visible changed.
  bool refresh(bool alsa);
  bool merge(MidiOutKind kind, const std::vector<std::string>& names);
  // Brings an open output up to date with its system: reconnects or reopens it, or marks
  // it lost. The per-kind steps run under the output's work lock.
  void keep(KeptOutput& output);
  void keepJack(KeptOutput& output, std::unique_lock<std::mutex>& work,
                std::unique_ptr<midi::MidiPort>& unused);
  void keepAlsa(KeptOutput& output);
  void keepOwnPort(KeptOutput& output);  // Korvane's own port (JACK and ALSA)
  void keepSynth(KeptOutput& output, std::unique_lock<std::mutex>& work,
                 std::unique_ptr<midi::MidiPort>& unused);
  // Runs `open` with the output's work lock let go, so that a close meanwhile does not
  // wait for it; null when the keeper stops, or the output was closed meanwhile (the port
  // then goes into `unused`, to be closed once the lock is let go).
  template <class Port, class Open>
  std::unique_ptr<Port> openUnlocked(KeptOutput& output, std::unique_lock<std::mutex>& work,
                                     Open open, std::unique_ptr<midi::MidiPort>& unused);
  bool present(const KeptOutput& output, std::string* address);
  void wake();

  SynthOpener openSynth_;
  InputKeeper* inputs_;
  midi::JackWatch jack_;
  std::mutex lock_;  // guards devices_, systems_, outputs_
  std::vector<Device> devices_;
  unsigned systems_ = 0;
  std::vector<std::shared_ptr<KeptOutput>> outputs_;
  std::atomic<std::uint32_t> version_{0};

  std::chrono::steady_clock::time_point lastAlsa_{};  // on the rounds' thread
  // A look every quarter of a second without being woken. Last: the first to stop.
  KeeperRounds rounds_{std::chrono::milliseconds(250)};
};

}  // namespace korvane
