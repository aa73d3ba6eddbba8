// SPDX-License-Identifier: GPL-3.0-or-later
// Our own clients on the ALSA sequencer, the output's and the input's alike: the opening,
// the other programs' MIDI ports by name, and the connection of one of our ports with one
// of theirs.
#pragma once

#include <alsa/asoundlib.h>

#include <string>
#include <utility>
#include <vector>

#include "midi/OutputErrors.h"

namespace korvane::midi {

// A client of our own (`mode`: SND_SEQ_OPEN_OUTPUT, _INPUT or _DUPLEX), which never waits:
// a direct event is delivered or refused at once. Null, with the cause in `result`, when
// there is no sequencer.
snd_seq_t* OpenSequencer(int mode, OpenResult& result);

// The other programs' MIDI ports that allow `caps` (SND_SEQ_PORT_CAP_WRITE and _SUBS_WRITE
// for a destination, READ and _SUBS_READ for a source), each with its name ("Client:Port
// 128:0"); the system client's and our own process's ports left out, so that nothing we
// send comes back to us.
std::vector<std::pair<std::string, snd_seq_addr_t>> PeerPorts(snd_seq_t* seq, unsigned caps);

// The names of those ports now, read through a client opened for the look (`mode` as above);
// `present`: whether there is a sequencer at all.
std::vector<std::string> PeerPortNames(int mode, unsigned caps, bool& present);

// The address of the peer port named `name`, by its name alone (the numbers change as
// clients come and go); false when there is none.
bool FindPeerPort(snd_seq_t* seq, unsigned caps, const std::string& name, snd_seq_addr_t& found);

// Connects `sender` to `dest`; the connection, to be unsubscribed and freed by its owner,
// or null with `result`: KVERR_NODESTINATION when the peer went since it was found,
// MMSYSERR_ALLOCATED when its program admits no one else.
snd_seq_port_subscribe_t* ConnectPorts(snd_seq_t* seq, const snd_seq_addr_t& sender,
                                       const snd_seq_addr_t& dest, OpenResult& result);

}  // namespace korvane::midi
