// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI receiver in a process of its own: JACK's `jack_midi_dump`, which prints each
// event it receives as a line ("   0: b0 7b 00 control change ..."). A receiver in the
// test's process would be a second JACK client there; this one leaves the test's process
// to the program's clients alone, as a synthesizer beside Korvane does.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace korvane::test {

class JackMidiMonitor {
 public:
  // Starts `jack_midi_dump NAME`, its events written to `file`; its port is "NAME:input".
  JackMidiMonitor(const std::string& name, std::filesystem::path file) : file_(std::move(file)) {
    const char* argv[] = {"stdbuf", "-oL", "jack_midi_dump", name.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, file_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~JackMidiMonitor() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  JackMidiMonitor(const JackMidiMonitor&) = delete;
  JackMidiMonitor& operator=(const JackMidiMonitor&) = delete;

  bool started() const { return pid_ > 0; }

  // The bytes of every event received so far, in order.
  std::vector<std::vector<std::uint8_t>> events() const {
    std::vector<std::vector<std::uint8_t>> events;
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) {
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::istringstream words(line.substr(colon + 1));
      std::vector<std::uint8_t> bytes;
      for (std::string word; words >> word && word.size() == 2;) {
        unsigned value = 0;
        if (std::sscanf(word.c_str(), "%2x", &value) != 1) break;
        bytes.push_back(static_cast<std::uint8_t>(value));
      }
      events.push_back(std::move(bytes));
    }
    return events;
  }

  // Waits until `count` events in all have arrived, or the time is up.
  bool waitFor(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (events().size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  std::filesystem::path file_;
  pid_t pid_ = 0;
};

}  // namespace korvane::test
