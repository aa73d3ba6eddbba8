// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/JackMidiOutput.h"

#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"
#include "midi/OutputErrors.h"

namespace korvane::midi {

namespace {

// How long a close waits for the messages it has taken to go out.
constexpr auto kDrainBound = std::chrono::milliseconds(500);

// How long an open waits for its connection to carry messages.
constexpr auto kConnectBound = std::chrono::milliseconds(200);

// How many callbacks in a row may take their messages back (a callback that ends late and
// the second run after it are two): a server that keeps running us late still gets them,
// a few cycles later.
constexpr unsigned kMostTakenBackInARow = 4;

struct Totals {
  std::atomic<std::uint64_t> queued{0}, written{0}, cycles{0}, late{0}, overran{0}, takenBack{0},
      leftLate{0};
};
constinit Totals counted;

// The cycle of each of the last written messages: the low 32 bits of its index plus one
// (zero: none yet) above the cycle's first frame, in the slot of its index.
constinit std::atomic<std::uint64_t> writtenCycles[JackMidiOutput::kCyclesKept]{};

// Writes every slot once, off the realtime thread, so that the process callback's first
// stores into them meet no page fault.
void TouchCycles() {
  for (auto& slot : writtenCycles) slot.fetch_add(0, std::memory_order_relaxed);
}

void KeepCycle(std::uint64_t index, jack_nframes_t frame) {
  const std::uint64_t tag = (index + 1) & 0xFFFFFFFFu;
  writtenCycles[index % JackMidiOutput::kCyclesKept].store(tag << 32 | frame,
                                                           std::memory_order_relaxed);
}

constinit std::atomic<JackMidiOutput::CycleHook> cycleHook{nullptr};

void Add(std::atomic<std::uint64_t>& counter, std::uint64_t n) {
  counter.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace

std::unique_ptr<JackMidiOutput> JackMidiOutput::open(const std::string& destination,
                                                     OpenResult& result) {
  std::unique_ptr<JackMidiOutput> out(new JackMidiOutput);
  jack_status_t status{};
  out->client_ = JackClient::shared(status);
  if (!out->client_) {
    result = {JackOpenResult(status)};
    return nullptr;
  }
  if (!out->ring_.valid()) {
    result = {MMSYSERR_NOMEM};
    return nullptr;
  }
  TouchCycles();
  {
    const std::lock_guard lock(JackLock());
    out->jack_ = out->client_->get();
    out->port_ = out->client_->registerPort(kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    if (!out->port_) {
      result = {KVERR_JACK_PORT};
      return nullptr;
    }
  }
  out->active_ = out->client_->add(out.get());
  if (!out->active_) {
    result = {KVERR_JACK_ACTIVATE};
    return nullptr;
  }
  result = {destination.empty() ? MMSYSERR_NOERROR : out->connect(destination)};
  if (result.code != MMSYSERR_NOERROR) return nullptr;
  MidiLog("JACK output open: %s -> %s", out->portName().c_str(),
          destination.empty() ? "(unconnected)" : destination.c_str());
  return out;
}

MMResult JackMidiOutput::connect(const std::string& destination) {
  {
    const std::lock_guard lock(JackLock());
    jack_client_t* client = client_->get();
    if (!client || dead()) return MIDIERR_NODEVICE;
    if (!jack_port_by_name(client, destination.c_str())) return KVERR_NODESTINATION;
    const JackClient::Timed timed("jack_connect");
    const int failed = jack_connect(client, jack_port_name(port_), destination.c_str());
    if (failed != 0 && failed != EEXIST) return KVERR_JACK_CONNECT;
  }
  // A message sent before the server runs its graph with the new connection reaches
  // nobody: the output is ready once the connection shows and cycles have run with it.
  settle(
      [this, &destination] {
        const std::lock_guard lock(JackLock());
        return client_->get() && jack_port_connected_to(port_, destination.c_str()) != 0;
      },
      std::chrono::steady_clock::now() + kConnectBound);
  return MMSYSERR_NOERROR;
}

void JackMidiOutput::settle(const std::function<bool()>& ready,
                            std::chrono::steady_clock::time_point deadline) const {
  const auto waiting = [&] { return !dead() && std::chrono::steady_clock::now() < deadline; };
  while (!ready() && waiting()) std::this_thread::sleep_for(std::chrono::microseconds(250));
  const std::uint32_t seen = cycles_.load(std::memory_order_acquire);
  while (cycles_.load(std::memory_order_acquire) - seen < 2 && waiting())
    std::this_thread::sleep_for(std::chrono::microseconds(250));
}

void JackMidiOutput::drain() const {
  // The cycle that takes the last messages, and the receivers after us in it, complete.
  settle([this] { return ring_.queued() == 0; }, std::chrono::steady_clock::now() + kDrainBound);
}

JackMidiOutput::~JackMidiOutput() {
  if (!client_) return;
  // Only an output that the callback runs drains: another has no cycles to wait for.
  if (active_ && ring_.valid() && !dead()) drain();
  // Out of the callback first: once it is out, nothing touches the ring or the port.
  if (active_) client_->remove(this);
  client_->unregisterPort(port_);
  MidiLog("JACK output closed%s", dead() ? " (server gone)" : "");
}

MMResult JackMidiOutput::send(const MidiBytes& message) noexcept {
  if (dead()) return MIDIERR_NODEVICE;
  if (!ring_.push(message)) return MIDIERR_NOTREADY;
  Add(counted.queued, 1);
  return MMSYSERR_NOERROR;
}

JackMidiOutput::Counts JackMidiOutput::totals() {
  const auto read = [](const std::atomic<std::uint64_t>& c) {
    return c.load(std::memory_order_relaxed);
  };
  return {read(counted.queued),  read(counted.written),   read(counted.cycles),  read(counted.late),
          read(counted.overran), read(counted.takenBack), read(counted.leftLate)};
}

std::optional<jack_nframes_t> JackMidiOutput::writtenInCycle(std::uint64_t index) {
  const std::uint64_t kept = writtenCycles[index % kCyclesKept].load(std::memory_order_relaxed);
  if (kept >> 32 != ((index + 1) & 0xFFFFFFFFu)) return std::nullopt;
  return static_cast<jack_nframes_t>(kept & 0xFFFFFFFFu);
}

void JackMidiOutput::setCycleHookForTest(CycleHook hook) {
  cycleHook.store(hook, std::memory_order_release);
}

bool JackMidiOutput::connectedTo(const std::string& destination) const {
  const std::lock_guard lock(JackLock());
  return client_->get() && !dead() && jack_port_connected_to(port_, destination.c_str()) != 0;
}

std::string JackMidiOutput::portName() const {
  const std::lock_guard lock(JackLock());
  return client_->get() ? jack_port_name(port_) : std::string();
}

void JackMidiOutput::process(jack_nframes_t frames, jack_nframes_t began) {
  void* buffer = jack_port_get_buffer(port_, frames);
  jack_midi_clear_buffer(buffer);
  // On time: this callback began one cycle after the last one ended, and ends in the cycle
  // it began. Late otherwise, and a late callback leaves its port empty and its messages
  // queued for the next run (at most kMostTakenBackInARow callbacks in a row):
  // - it began more than one cycle after the last one ended: its thread was held up,
  //   perhaps between its wake-up and the callback's first look at the clock, while the
  //   server woke it again;
  // - it is the run that libjack starts at once after a callback that ended in a later
  //   cycle than it began (the server woke it again meanwhile), in the cycle in which that
  //   one ended: the receivers, woken when that one ended, may read this run's port while
  //   it runs, and again once it has ended, and would see its messages twice;
  // - the server began its next cycle while it ran: the run at once after it clears the
  //   port, usually before any receiver has read it.
  // The first two show when the callback begins, and it writes nothing then; the last only
  // once it has written, and it clears the port again. Leaving the messages in the port as
  // well as queued would have a receiver that read in between see them twice.
  const bool lateStart = served_ && began - servedFrame_ != frames;
  const bool mayHold = takenBackInARow_ < kMostTakenBackInARow;
  // A cycle takes what was queued when it began, at most the ring's 1023 messages: the
  // callback's work stays bounded while a sender keeps filling the ring, and a cycle never
  // carries more than PipeWire's JACK passes on (its 32 KB a cycle hold some 1360 short
  // messages; a cycle with more is dropped whole, without a word). They stay in the ring
  // until the cycle is known to have been on time, so they are peeked, not read.
  MidiBytes queued[MessageRing::kCapacity];
  const std::size_t count = lateStart && mayHold ? 0 : ring_.peek(queued);
  // A full port buffer keeps the rest queued, in order, for the next cycle.
  std::uint32_t written = 0;
  for (; written < count; ++written) {
    const MidiBytes& message = queued[written];
    if (jack_midi_event_write(buffer, 0, message.data, message.size) != 0) break;
  }
  if (const CycleHook hook = cycleHook.load(std::memory_order_acquire)) hook(jack_, written);

  const jack_nframes_t ended = jack_last_frame_time(jack_);
  const bool late = lateStart || ended != began;
  served_ = true;
  servedFrame_ = ended;
  Add(counted.cycles, 1);
  if (late) Add(counted.late, 1);
  if (ended != began) Add(counted.overran, 1);
  if (late && mayHold) {
    if (written > 0) jack_midi_clear_buffer(buffer);
    const std::size_t held = lateStart ? ring_.queued() : written;
    if (held > 0) {
      ++takenBackInARow_;
      Add(counted.takenBack, held);
    }
  } else {
    ring_.drop(written);
    if (!late) takenBackInARow_ = 0;
    const std::uint64_t first = counted.written.fetch_add(written, std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < written; ++i) KeepCycle(first + i, began);
    if (late) Add(counted.leftLate, written);
  }
  cycles_.fetch_add(1, std::memory_order_release);
}

}  // namespace korvane::midi
