// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/AlsaMidiOutput.h"

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "midi/DeviceNames.h"
#include "midi/MidiLog.h"
#include "midi/OutputErrors.h"
#include "midi/SequencerClient.h"
#include "midi/SequencerQueueSpace.h"

namespace korvane::midi {

namespace {

// The ports that take connections for writing and carry MIDI; our own (the input's) are
// none: a message would come back to us.
constexpr unsigned kDestinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

}  // namespace

std::vector<std::string> AlsaMidiDestinations(bool& present) {
  return PeerPortNames(SND_SEQ_OPEN_OUTPUT, kDestinationCaps, present);
}

AlsaMidiOutput::~AlsaMidiOutput() {
  if (connection_) {
    snd_seq_unsubscribe_port(seq_, connection_);  // harmless when it is gone already
    snd_seq_port_subscribe_free(connection_);
  }
  if (encoder_) snd_midi_event_free(encoder_);
  if (seq_) snd_seq_close(seq_);  // takes our port with it
}

std::unique_ptr<AlsaMidiOutput> AlsaMidiOutput::open(const std::string& destination,
                                                     OpenResult& result) {
  result = {KVERR_ALSA_OTHER};
  try {
    std::unique_ptr<AlsaMidiOutput> self(new AlsaMidiOutput);
    self->seq_ = OpenSequencer(SND_SEQ_OPEN_OUTPUT, result);
    if (!self->seq_) return nullptr;
    snd_seq_addr_t target{};
    const bool found =
        !destination.empty() && FindPeerPort(self->seq_, kDestinationCaps, destination, target);
    if (!destination.empty() && !found) {
      result = {KVERR_NODESTINATION};
      return nullptr;
    }
    self->port_ = snd_seq_create_simple_port(
        self->seq_, kPortName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (self->port_ < 0) {
      result = AlsaResult(KVERR_ALSA_DRIVER, "snd_seq_create_simple_port", self->port_);
      return nullptr;
    }
    if (snd_midi_event_new(16, &self->encoder_) < 0) {
      result = {MMSYSERR_NOMEM};
      return nullptr;
    }
    if (found) {
      const snd_seq_addr_t ours{static_cast<unsigned char>(snd_seq_client_id(self->seq_)),
                                static_cast<unsigned char>(self->port_)};
      self->connection_ = ConnectPorts(self->seq_, ours, target, result);
      if (!self->connection_) return nullptr;
    }
    pollfd device{};
    if (snd_seq_poll_descriptors(self->seq_, &device, 1, POLLOUT) == 1) self->fd_ = device.fd;
    self->destination_ = found ? target.client : -1;
    MidiLog("ALSA output open: %s", found ? destination.c_str() : "virtual port");
    result = {MMSYSERR_NOERROR};
    return self;
  } catch (const std::bad_alloc&) {
    result = {MMSYSERR_NOMEM};
  } catch (...) {
  }
  return nullptr;
}

bool AlsaMidiOutput::connected() noexcept {
  if (connection_ && !gone_ && snd_seq_get_port_subscription(seq_, connection_) < 0) gone_ = true;
  return !gone_;
}

MMResult AlsaMidiOutput::send(const MidiBytes& message) noexcept {
  if (gone_) return MIDIERR_NODEVICE;
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_midi_event_reset_encode(encoder_);  // each message stands alone, with its status
  const long used = snd_midi_event_encode(encoder_, message.data, message.size, &event);
  if (used != static_cast<long>(message.size) || event.type == SND_SEQ_EVENT_NONE)
    return MMSYSERR_INVALPARAM;  // a status the sequencer has no event for (0xF9, 0xFD)
  // The kernel drops a connection when either end goes: a program that ended, or someone
  // who took the connection away. Without it the messages would reach no one.
  if (connection_ && snd_seq_get_port_subscription(seq_, connection_) < 0) {
    gone_ = true;
    return MIDIERR_NODEVICE;
  }
  if (destination_ >= 0 && SequencerInputRoom(fd_, destination_) == 0) return MIDIERR_NOTREADY;
  snd_seq_ev_set_source(&event, port_);
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  const int written = snd_seq_event_output_direct(seq_, &event);
  if (written >= 0) return MMSYSERR_NOERROR;
  switch (-written) {
    case EAGAIN:
    case ENOMEM:  // the receiver's queue is full: it has not read for a while
      return MIDIERR_NOTREADY;
    case ENOENT:
    case ENXIO:
      return MIDIERR_NODEVICE;
    default:
      return MMSYSERR_ERROR;
  }
}

}  // namespace korvane::midi
