// SPDX-License-Identifier: GPL-3.0-or-later
// A second program on the ALSA sequencer, as a synthesizer or a patchbay would be: it makes
// a client with one writable port, prints "ready CLIENT:PORT", and then prints each event
// that reaches the port as one line of hexadecimal MIDI bytes ("92 3c 64").
//
//   alsa_peer CLIENT PORT [--from SOURCE] [--hold] [--send [--to DESTINATION]]
//
// --from SOURCE  subscribes our port to the readable port named SOURCE ("Client:port").
// --hold         reads nothing until a line arrives on standard input, so that the
//                sequencer's queue for our port fills up, as with a program that hangs.
// --send         as a keyboard: our port may be read too, and each line of hexadecimal
//                bytes on standard input ("90 3c 64") goes out of it as one event to
//                whoever is connected (--to DESTINATION connects it to that port first).
// It ends when its standard input is closed.
#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "midi/SequencerPorts.h"

namespace {

// The address of the port named "client:port" that allows `caps`; false when none has it.
bool FindPort(snd_seq_t* seq, const std::string& name, unsigned caps, snd_seq_addr_t& found) {
  for (const korvane::midi::SequencerPort& port : korvane::midi::SequencerPorts(seq))
    if (port.name() == name && port.allows(caps)) {
      found = port.address;
      return true;
    }
  return false;
}

void PrintEvent(snd_midi_event_t* decoder, const snd_seq_event_t* event) {
  unsigned char bytes[64];
  const long count = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
  if (count <= 0) return;  // not a MIDI event (a subscription notice, say)
  std::string line;
  char hex[4];
  for (long i = 0; i < count; ++i) {
    std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", bytes[i]);
    line += hex;
  }
  std::printf("%s\n", line.c_str());
}

// One line of hexadecimal bytes as an event out of `port`, to its subscribers at once.
void Send(snd_seq_t* seq, snd_midi_event_t* encoder, int port, const char* line) {
  unsigned char bytes[64];
  long count = 0;
  for (const char* p = line; *p && count < 64;) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(p, &end, 16);
    if (end == p) break;
    bytes[count++] = static_cast<unsigned char>(value);
    p = end;
  }
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_midi_event_reset_encode(encoder);
  if (count == 0 || snd_midi_event_encode(encoder, bytes, count, &event) != count ||
      event.type == SND_SEQ_EVENT_NONE)
    return;
  snd_seq_ev_set_source(&event, port);
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  snd_seq_event_output_direct(seq, &event);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CLIENT PORT [--from SOURCE] [--hold]\n", argv[0]);
    return 2;
  }
  std::string from, to;
  bool hold = false, send = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) {
      from = argv[++i];
    } else if (std::strcmp(argv[i], "--to") == 0 && i + 1 < argc) {
      to = argv[++i];
    } else if (std::strcmp(argv[i], "--send") == 0) {
      send = true;
    } else if (std::strcmp(argv[i], "--hold") == 0) {
      hold = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  snd_seq_t* seq = nullptr;
  if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
    std::fprintf(stderr, "no sequencer\n");
    return 1;
  }
  snd_seq_set_client_name(seq, argv[1]);
  const unsigned readable = send ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ : 0;
  const int port = snd_seq_create_simple_port(
      seq, argv[2], SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE | readable,
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (port < 0) {
    std::fprintf(stderr, "no port: %s\n", snd_strerror(port));
    return 1;
  }
  if (!from.empty()) {
    snd_seq_addr_t source;
    if (!FindPort(seq, from, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, source)) {
      std::fprintf(stderr, "no port named %s\n", from.c_str());
      return 1;
    }
    if (const int error = snd_seq_connect_from(seq, port, source.client, source.port); error < 0) {
      std::fprintf(stderr, "cannot connect from %s: %s\n", from.c_str(), snd_strerror(error));
      return 1;
    }
  }
  if (!to.empty()) {
    snd_seq_addr_t destination;
    if (!FindPort(seq, to, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, destination)) {
      std::fprintf(stderr, "no port named %s\n", to.c_str());
      return 1;
    }
    if (const int error = snd_seq_connect_to(seq, port, destination.client, destination.port);
        error < 0) {
      std::fprintf(stderr, "cannot connect to %s: %s\n", to.c_str(), snd_strerror(error));
      return 1;
    }
  }
  snd_midi_event_t* encoder = nullptr;
  snd_midi_event_new(64, &encoder);
  snd_midi_event_t* decoder = nullptr;
  snd_midi_event_new(64, &decoder);
  snd_midi_event_no_status(decoder, 1);  // every message with its status byte
  std::printf("ready %d:%d\n", snd_seq_client_id(seq), port);

  const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
  std::vector<pollfd> fds(count + 1);
  fds[0] = {STDIN_FILENO, POLLIN, 0};
  snd_seq_poll_descriptors(seq, fds.data() + 1, count, POLLIN);
  for (;;) {
    if (::poll(fds.data(), hold ? 1 : fds.size(), -1) < 0) continue;
    if (fds[0].revents) {
      char text[4096];
      const ssize_t got = ::read(STDIN_FILENO, text, sizeof text - 1);
      if (got <= 0) break;  // closed: the test is done
      hold = false;
      if (send) {
        text[got] = '\0';
        for (char* line = std::strtok(text, "\n"); line; line = std::strtok(nullptr, "\n"))
          Send(seq, encoder, port, line);
      }
    }
    snd_seq_event_t* event = nullptr;
    while (!hold && snd_seq_event_input(seq, &event) >= 0 && event) PrintEvent(decoder, event);
  }
  snd_midi_event_free(decoder);
  snd_midi_event_free(encoder);
  snd_seq_close(seq);
  return 0;
}
