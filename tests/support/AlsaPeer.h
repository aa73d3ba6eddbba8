// SPDX-License-Identifier: GPL-3.0-or-later
// A second process on the ALSA sequencer (the program tests/alsa/alsa_peer, which sits
// beside the test program): a synthesizer's writable port that records what reaches it,
// or a listener connected to another program's port. The bytes it prints are collected
// here; kill() ends it the hard way, as a crashing synthesizer would end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace korvane::test {

class AlsaPeer {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Starts `alsa_peer client port extra...` and waits for it to be ready.
  AlsaPeer(const std::string& client, const std::string& port,
           const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {Program(), client, port};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toPeer_ = in[1];
    fromPeer_ = out[0];
    std::string line;
    if (pid_ > 0 && readLine(line, std::chrono::seconds(10)) && line.rfind("ready ", 0) == 0)
      address_ = line.substr(6);
  }
  ~AlsaPeer() {
    if (toPeer_ >= 0) ::close(toPeer_);  // the peer ends when its input closes
    if (pid_ > 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill();
          break;
        }
        ::usleep(1000);
      }
    }
    if (fromPeer_ >= 0) ::close(fromPeer_);
  }
  AlsaPeer(const AlsaPeer&) = delete;
  AlsaPeer& operator=(const AlsaPeer&) = delete;

  // True when the peer has its port: its address is "client:port" in numbers.
  bool ok() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

  // A peer started with --send sends these bytes out of its port, as one event.
  void send(const Bytes& bytes) {
    std::string line;
    char hex[4];
    for (const std::uint8_t b : bytes) {
      std::snprintf(hex, sizeof hex, "%02x ", b);
      line += hex;
    }
    line += '\n';
    if (toPeer_ >= 0 &&
        ::write(toPeer_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return;
  }

  // A peer started with --hold begins to read its port.
  void release() {
    if (toPeer_ >= 0 && ::write(toPeer_, "go\n", 3) != 3) return;
  }

  // Ends the peer with SIGKILL and waits until the process is gone.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  // Collects messages until at least `count` have arrived or the time is up; true when
  // they arrived.
  bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (messages_.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readLine(line, left)) return false;
      messages_.push_back(Parse(line));
    }
    return true;
  }
  // What has arrived so far, after `settle` of quiet: nothing more follows.
  const std::vector<Bytes>& messages(
      std::chrono::milliseconds settle = std::chrono::milliseconds(50)) {
    std::string line;
    while (readLine(line, settle)) messages_.push_back(Parse(line));
    return messages_;
  }
  void clear() { messages_.clear(); }

 private:
  // The helper program sits beside the test program, in the build and in the machine.
  static std::string Program() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "alsa_peer").string();
  }

  static Bytes Parse(const std::string& line) {
    Bytes bytes;
    std::istringstream in(line);
    unsigned value;
    while (in >> std::hex >> value) bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
  }

  bool readLine(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (const auto end = pending_.find('\n'); end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{fromPeer_, POLLIN, 0};
      if (fromPeer_ < 0 || left.count() < 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
        return false;
      char buffer[4096];
      const ssize_t got = ::read(fromPeer_, buffer, sizeof buffer);
      if (got <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  pid_t pid_ = 0;
  int toPeer_ = -1, fromPeer_ = -1;
  std::string address_, pending_;
  std::vector<Bytes> messages_;
};

}  // namespace korvane::test
