// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/AlsaMidiInput.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>

#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"
#include "midi/SequencerClient.h"

namespace korvane::midi {

namespace {

// How often the reading thread looks at its connection without any event.
constexpr int kLookMs = 500;
// Beside the joystick thread's and the clock's: a clock's pulse is as urgent as a movement.
constexpr int kRealtimePriority = 5;

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The ports that may be read from and carry MIDI.
constexpr unsigned kSourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;

}  // namespace

std::vector<std::string> AlsaMidiSources(bool& present) {
  return PeerPortNames(SND_SEQ_OPEN_DUPLEX, kSourceCaps, present);
}

std::unique_ptr<AlsaMidiInput> AlsaMidiInput::open(const std::string& source,
                                                   InputListener& listener, OpenResult& result) {
  result = {KVERR_ALSA_OTHER};
  try {
    std::unique_ptr<AlsaMidiInput> self(new AlsaMidiInput(listener));
    self->seq_ = OpenSequencer(SND_SEQ_OPEN_DUPLEX, result);
    if (!self->seq_) return nullptr;
    snd_seq_addr_t from{};
    const bool found = !source.empty() && FindPeerPort(self->seq_, kSourceCaps, source, from);
    if (!source.empty() && !found) {
      result = {KVERR_NODESTINATION};
      return nullptr;
    }
    self->port_ = snd_seq_create_simple_port(
        self->seq_, kInputPortName, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (self->port_ < 0) {
      result = AlsaResult(KVERR_ALSA_DRIVER, "snd_seq_create_simple_port", self->port_);
      return nullptr;
    }
    if (snd_midi_event_new(64, &self->decoder_) < 0) {
      result = {MMSYSERR_NOMEM};
      return nullptr;
    }
    snd_midi_event_no_status(self->decoder_, 1);  // every message whole, with its status
    if (found) {
      const snd_seq_addr_t ours{static_cast<unsigned char>(snd_seq_client_id(self->seq_)),
                                static_cast<unsigned char>(self->port_)};
      self->connection_ = ConnectPorts(self->seq_, from, ours, result);
      if (!self->connection_) return nullptr;
    }
    self->quit_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (self->quit_ < 0) {
      result = AlsaResult(KVERR_ALSA_OTHER, "eventfd", -errno);
      return nullptr;
    }
    self->thread_ = std::thread([raw = self.get()] { raw->run(); });
    MidiLog("ALSA input open: %s", found ? source.c_str() : "virtual port");
    result = {MMSYSERR_NOERROR};
    return self;
  } catch (const std::bad_alloc&) {
    result = {MMSYSERR_NOMEM};
  } catch (...) {
  }
  return nullptr;
}

AlsaMidiInput::~AlsaMidiInput() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(quit_, &one, sizeof one);
    thread_.join();
  }
  if (quit_ >= 0) ::close(quit_);
  if (connection_) {
    snd_seq_unsubscribe_port(seq_, connection_);  // harmless when it is gone already
    snd_seq_port_subscribe_free(connection_);
  }
  if (decoder_) snd_midi_event_free(decoder_);
  if (seq_) snd_seq_close(seq_);  // takes our port with it
}

void AlsaMidiInput::run() {
  sched_param param{};
  param.sched_priority = kRealtimePriority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // where the system allows it
  pollfd fds[2] = {{quit_, POLLIN, 0}, {-1, POLLIN, 0}};
  if (snd_seq_poll_descriptors(seq_, &fds[1], 1, POLLIN) != 1) fds[1].fd = -1;
  for (;;) {
    fds[0].revents = fds[1].revents = 0;
    const int ready = ::poll(fds, 2, kLookMs);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents) break;
    readEvents();
    const std::int64_t now = SteadyNs();
    // The kernel drops the connection when the source's program ends.
    if (connection_ && !lost_.load(std::memory_order_relaxed) &&
        snd_seq_get_port_subscription(seq_, connection_) < 0)
      lost_.store(true, std::memory_order_release);
    listener().looked(id(), now);
  }
}

void AlsaMidiInput::readEvents() {
  bool queued = false;
  snd_seq_event_t* event = nullptr;
  // Direct events come at once; each is read when it is there, with the time it was read.
  while (snd_seq_event_input(seq_, &event) >= 0 && event) {
    std::uint8_t bytes[16];
    snd_midi_event_reset_decode(decoder_);
    const long size = snd_midi_event_decode(decoder_, bytes, sizeof bytes, event);
    if (size > 0) queued = arrived(bytes, static_cast<std::size_t>(size), SteadyNs()) || queued;
    event = nullptr;
  }
  if (queued) listener().messagesArrived();
}

}  // namespace korvane::midi
