// SPDX-License-Identifier: GPL-3.0-or-later
// A program run as from a shell without any display (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM), its standard output and error written to files, ended by a signal
// or by itself. The run is killed if it is still there when this object goes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::test {

class ProgramRun {
 public:
  ProgramRun(std::filesystem::path program, std::filesystem::path out, std::filesystem::path err)
      : program_(std::move(program)), out_(std::move(out)), err_(std::move(err)) {}
  ~ProgramRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Starts the program with `args`; false when it could not be started.
  bool start(const std::vector<std::string>& args) {
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
      if (!std::freopen(out_.c_str(), "w", stdout) || !std::freopen(err_.c_str(), "w", stderr))
        ::_exit(126);
      std::vector<char*> argv{const_cast<char*>("korvane")};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(program_.c_str(), argv.data());
      ::_exit(127);
    }
    return true;
  }
  bool running() const { return pid_ > 0; }
  void signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
  }

  // The exit status once the program has ended (128 + the signal that ended it); -1 when
  // it is still running after `limit`.
  int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int run(const std::vector<std::string>& args) { return start(args) ? waitForExit() : -1; }

 private:
  std::filesystem::path program_, out_, err_;
  pid_t pid_ = 0;
};

// The lines of `text`, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace korvane::test
