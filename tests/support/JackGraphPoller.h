// SPDX-License-Identifier: GPL-3.0-or-later
// Another program that keeps looking at the JACK graph, as a patchbay or a start script
// waiting for a connection does: `jack_lsp -c` run again and again, each a client of its
// own that comes and goes, `period` after the last one ended. A run that hangs is killed
// after a bound, and counted.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

extern char** environ;

namespace korvane::test {

class JackGraphPoller {
 public:
  explicit JackGraphPoller(std::chrono::milliseconds period = std::chrono::milliseconds(20))
      : period_(period), thread_([this] { run(); }) {}
  ~JackGraphPoller() {
    stop_.store(true, std::memory_order_release);
    thread_.join();
  }
  JackGraphPoller(const JackGraphPoller&) = delete;
  JackGraphPoller& operator=(const JackGraphPoller&) = delete;

  // Runs that ended, and runs that were still there after the bound.
  unsigned runs() const { return runs_.load(std::memory_order_acquire); }
  unsigned hung() const { return hung_.load(std::memory_order_acquire); }

 private:
  static constexpr auto kBound = std::chrono::seconds(3);

  void run() {
    const char* argv[] = {"jack_lsp", "-c", nullptr};
    while (!stop_.load(std::memory_order_acquire)) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
      pid_t pid = 0;
      const int failed =
          posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (failed) return;
      const auto deadline = std::chrono::steady_clock::now() + kBound;
      while (::waitpid(pid, nullptr, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
          tellWhere(pid);
          ::kill(pid, SIGKILL);
          ::waitpid(pid, nullptr, 0);
          hung_.fetch_add(1, std::memory_order_acq_rel);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      runs_.fetch_add(1, std::memory_order_acq_rel);
      std::this_thread::sleep_for(period_);
    }
  }

  // Where a hung run waits, on standard error, when gdb is there to tell.
  static void tellWhere(pid_t hung) {
    const std::string target = std::to_string(hung);
    const char* argv[] = {"gdb",  "-p", target.c_str(), "-batch", "-ex", "thread apply all bt",
                          nullptr};
    std::fprintf(stderr, "jack_lsp %d hung; its threads:\n", static_cast<int>(hung));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t gdb = 0;
    const int failed =
        posix_spawnp(&gdb, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(gdb, nullptr, WNOHANG) != gdb) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(gdb, SIGKILL);
        ::waitpid(gdb, nullptr, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  const std::chrono::milliseconds period_;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> runs_{0}, hung_{0};
  std::thread thread_;
};

}  // namespace korvane::test
