// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/SequencerPorts.h"

namespace korvane::midi {

std::vector<SequencerPort> SequencerPorts(snd_seq_t* seq) {
  std::vector<SequencerPort> ports;
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq, client) >= 0) {
    snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0) {
      ports.push_back({snd_seq_client_info_get_name(client), snd_seq_port_info_get_name(port),
                       *snd_seq_port_info_get_addr(port), snd_seq_port_info_get_type(port),
                       snd_seq_port_info_get_capability(port),
                       snd_seq_client_info_get_pid(client)});
    }
  }
  return ports;
}

}  // namespace korvane::midi
