// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA tests' own look at the sequencer, as a patchbay sees it: a client with no ports
// that reads the ports and who is connected to them.
#pragma once

#include <alsa/asoundlib.h>

#include <string>
#include <utility>
#include <vector>

#include "midi/SequencerPorts.h"

namespace korvane::test {

class AlsaSequencer {
 public:
  AlsaSequencer() { snd_seq_open(&seq_, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK); }
  ~AlsaSequencer() {
    if (seq_) snd_seq_close(seq_);
  }
  AlsaSequencer(const AlsaSequencer&) = delete;
  AlsaSequencer& operator=(const AlsaSequencer&) = delete;

  bool ok() const { return seq_ != nullptr; }

  // Every port as "client:port", with its capabilities.
  std::vector<std::pair<std::string, unsigned>> ports() const {
    std::vector<std::pair<std::string, unsigned>> all;
    for (const midi::SequencerPort& port : midi::SequencerPorts(seq_))
      all.emplace_back(port.name(), port.capability);
    return all;
  }

  // The ports that are connected to write into the port `name` ("client:port").
  std::vector<std::string> writersOf(const std::string& name) const {
    std::vector<std::string> writers;
    snd_seq_addr_t root;
    if (!find(name, root)) return {"<no port " + name + ">"};
    snd_seq_query_subscribe_t* query;
    snd_seq_query_subscribe_alloca(&query);
    snd_seq_query_subscribe_set_root(query, &root);
    snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_WRITE);
    snd_seq_query_subscribe_set_index(query, 0);
    while (snd_seq_query_port_subscribers(seq_, query) >= 0) {
      writers.push_back(nameOf(*snd_seq_query_subscribe_get_addr(query)));
      snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
    }
    return writers;
  }

 private:
  bool find(const std::string& name, snd_seq_addr_t& address) const {
    for (const midi::SequencerPort& port : midi::SequencerPorts(seq_))
      if (port.name() == name) {
        address = port.address;
        return true;
      }
    return false;
  }
  std::string nameOf(const snd_seq_addr_t& address) const {
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    if (snd_seq_get_any_client_info(seq_, address.client, client) < 0 ||
        snd_seq_get_any_port_info(seq_, address.client, address.port, port) < 0)
      return "?";
    return std::string(snd_seq_client_info_get_name(client)) + ":" +
           snd_seq_port_info_get_name(port);
  }

  snd_seq_t* seq_ = nullptr;
};

}  // namespace korvane::test
