// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/SequencerClient.h"

#include <unistd.h>

#include <cerrno>

#include "midi/DeviceNames.h"
#include "midi/SequencerPorts.h"

namespace korvane::midi {

snd_seq_t* OpenSequencer(int mode, OpenResult& result) {
  // alsa-lib would print its failure to open a missing device.
  if (::access("/dev/snd/seq", R_OK | W_OK) != 0) {
    result = AlsaResult(KVERR_ALSA_NOSEQ, "/dev/snd/seq", -errno);
    return nullptr;
  }
  snd_seq_t* seq = nullptr;
  if (const int error = snd_seq_open(&seq, "default", mode, SND_SEQ_NONBLOCK); error < 0) {
    result = AlsaResult(KVERR_ALSA_SYSTEM, "snd_seq_open", error);
    return nullptr;
  }
  snd_seq_set_client_name(seq, kClientName);
  return seq;
}

std::vector<std::pair<std::string, snd_seq_addr_t>> PeerPorts(snd_seq_t* seq, unsigned caps) {
  constexpr unsigned kMidi =
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_APPLICATION;
  std::vector<std::pair<std::string, snd_seq_addr_t>> peers;
  for (const SequencerPort& port : SequencerPorts(seq)) {
    if (port.address.client == SND_SEQ_CLIENT_SYSTEM || (port.type & kMidi) == 0 ||
        port.pid == ::getpid() || !port.allows(caps))
      continue;
    peers.emplace_back(port.name() + " " + std::to_string(port.address.client) + ":" +
                           std::to_string(port.address.port),
                       port.address);
  }
  return peers;
}

std::vector<std::string> PeerPortNames(int mode, unsigned caps, bool& present) {
  std::vector<std::string> names;
  OpenResult unused;
  snd_seq_t* seq = OpenSequencer(mode, unused);
  present = seq != nullptr;
  if (!seq) return names;
  try {
    for (auto& [name, address] : PeerPorts(seq, caps)) names.push_back(std::move(name));
  } catch (...) {
    names.clear();
  }
  snd_seq_close(seq);
  return names;
}

bool FindPeerPort(snd_seq_t* seq, unsigned caps, const std::string& name, snd_seq_addr_t& found) {
  const std::string wanted = WithoutAlsaNumbers(name);
  for (const auto& [peer, address] : PeerPorts(seq, caps)) {
    if (WithoutAlsaNumbers(peer) != wanted) continue;
    found = address;
    return true;
  }
  return false;
}

snd_seq_port_subscribe_t* ConnectPorts(snd_seq_t* seq, const snd_seq_addr_t& sender,
                                       const snd_seq_addr_t& dest, OpenResult& result) {
  snd_seq_port_subscribe_t* connection = nullptr;
  if (snd_seq_port_subscribe_malloc(&connection) < 0) {
    result = {MMSYSERR_NOMEM};
    return nullptr;
  }
  snd_seq_port_subscribe_set_sender(connection, &sender);
  snd_seq_port_subscribe_set_dest(connection, &dest);
  if (const int error = snd_seq_subscribe_port(seq, connection); error < 0) {
    snd_seq_port_subscribe_free(connection);
    if (error == -ENOENT || error == -EPERM || error == -EBUSY)
      result = {error == -ENOENT ? KVERR_NODESTINATION : MMSYSERR_ALLOCATED};
    else
      result = AlsaResult(KVERR_ALSA_DRIVER, "snd_seq_subscribe_port", error);
    return nullptr;
  }
  return connection;
}

}  // namespace korvane::midi
