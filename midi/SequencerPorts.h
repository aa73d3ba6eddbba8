// SPDX-License-Identifier: GPL-3.0-or-later
// The ports of an ALSA sequencer, client by client: the one walk that the ALSA output's
// list and the ALSA tests' peers share.
#pragma once

#include <alsa/asoundlib.h>

#include <string>
#include <vector>

namespace korvane::midi {

struct SequencerPort {
  std::string client;  // the client's name
  std::string port;    // the port's name
  snd_seq_addr_t address{};
  unsigned type = 0;        // SND_SEQ_PORT_TYPE_* bits
  unsigned capability = 0;  // SND_SEQ_PORT_CAP_* bits
  int pid = -1;             // the client's process; -1 for the kernel's own clients

  // "Client:Port", as the sequencer's tools name a port.
  std::string name() const { return client + ":" + port; }
  bool allows(unsigned caps) const { return (capability & caps) == caps; }
};

// Every port of every client, in the sequencer's order (by client, then port number).
std::vector<SequencerPort> SequencerPorts(snd_seq_t* seq);

}  // namespace korvane::midi
