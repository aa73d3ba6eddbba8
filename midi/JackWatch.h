// SPDX-License-Identifier: GPL-3.0-or-later
// Follows the JACK server: whether one runs, and the MIDI inputs and outputs of its clients.
//
// Holds the program's shared client (JackClient::shared) while a server runs, which hears
// of every port that is registered, renamed or goes. With no server, poll() tries again at
// most every kRetry. Used from one thread, the one that calls poll(); the client's
// callbacks only count the changes for the next poll.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi/JackClient.h"

namespace korvane::midi {

class JackWatch {
 public:
  // How long a look for a server that is not there waits before the next.
  static constexpr std::chrono::milliseconds kRetry{1000};

  JackWatch();
  ~JackWatch();
  JackWatch(const JackWatch&) = delete;
  JackWatch& operator=(const JackWatch&) = delete;

  // Catches up with the server: closes the client of a server that went away, looks for
  // a server when there is none (not before kRetry since the last look) and reads the
  // ports again when they changed. True when the server came or went or the ports changed.
  bool poll();

  bool serverRunning() const { return client_ != nullptr; }
  // The full names of the MIDI inputs of the server's clients, as of the last poll, and of
  // their MIDI outputs (the sources an input may listen to); our own ports left out.
  const std::vector<std::string>& destinations() const { return destinations_; }
  const std::vector<std::string>& sources() const { return sources_; }

 private:
  void readPorts();

  std::shared_ptr<JackClient> client_;
  std::vector<std::string> destinations_;
  std::vector<std::string> sources_;
  std::uint32_t changesSeen_ = 0;  // the client's count of port changes at the last look
  std::chrono::steady_clock::time_point lastLook_{};
  // A port's unregistration is announced before the port is gone from the server's
  // list: the list is read again until this moment after each change.
  std::chrono::steady_clock::time_point rereadUntil_{};
  bool looked_ = false;
};

}  // namespace korvane::midi
