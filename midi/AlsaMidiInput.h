// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI input from the ALSA sequencer: a client "Korvane" of its own with one port
// "midi_in", connected from the chosen port or left for others to connect to, and a
// thread of its own that sleeps in poll() on the sequencer and a wake-up, reads every
// event as it comes (direct events: no queue, no delay) and hands it to MidiInputPort's
// sorting, at the time it was read.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "midi/MidiInputPort.h"
#include "midi/OutputErrors.h"

struct _snd_seq;
struct snd_midi_event;
struct _snd_seq_port_subscribe;

namespace korvane::midi {

// The sequencer's ports that let us read from them, named as the outputs are
// ("Client:Port 128:0"), in the sequencer's order, our own left out; empty when there is
// no sequencer. Sets `present` when the sequencer could be opened.
std::vector<std::string> AlsaMidiSources(bool& present);

class AlsaMidiInput final : public MidiInputPort {
 public:
  // Our port connected from the port named `source` (its client and port numbers not
  // counted), or a port that others connect to when it is empty. Null and the cause in
  // `result` as for AlsaMidiOutput::open.
  static std::unique_ptr<AlsaMidiInput> open(const std::string& source, InputListener& listener,
                                             OpenResult& result);
  // Ends the reading thread, then closes the client.
  ~AlsaMidiInput() override;

  bool gone() const noexcept override { return false; }
  // Whether the connection from the source still stands (always, for our own port): the
  // kernel drops it when the source's program ends. Read by the keeper; the reading
  // thread looks at least every second.
  bool connected() const noexcept { return !lost_.load(std::memory_order_acquire); }

 private:
  explicit AlsaMidiInput(InputListener& listener) : MidiInputPort(listener) {}
  void run();
  void readEvents();

  _snd_seq* seq_ = nullptr;
  snd_midi_event* decoder_ = nullptr;
  _snd_seq_port_subscribe* connection_ = nullptr;  // from the source to us; null for our own
  int port_ = -1;
  int quit_ = -1;  // the thread's wake-up (an eventfd)
  std::atomic<bool> lost_{false};
  std::thread thread_;
};

}  // namespace korvane::midi
