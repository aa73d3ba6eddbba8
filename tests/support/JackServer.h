// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK server of the test's own: `jackd` with the dummy driver under a name no other
// process uses, so that the tests need nothing from the machine they run on and never
// meet a developer's running server. The constructor points this process's JACK
// clients at that name before any JACK call; start() launches the server.
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace korvane::test {

class JackServer {
 public:
  JackServer()
      : name_("korvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(++instances_)) {
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
  }
  // A killed server stays in JACK's registry of servers, which holds only 8 of them
  // machine-wide: a server started again under the name and stopped properly takes its
  // entry and files away. This runs last, after the test's clients are closed (opening
  // a client would make libjack free those of the dead server).
  ~JackServer() {
    stop();
    if (killed_ && start()) stop(SIGTERM);
    if (killed_) removeClientSemaphores();
  }
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  const std::string& name() const { return name_; }

  // Keeps what jackd writes on its standard error in `file` from the next start on.
  void keepLog(std::filesystem::path file) { log_ = std::move(file); }
  // The cycles that jackd reported a client of `client` (a name's beginning; all when
  // empty) did not finish, as its kept log has them so far.
  int unfinishedCycles(const std::string& client = {}) const {
    std::ifstream in(log_);
    int count = 0;
    const std::string mark = "client = " + client;
    for (std::string line; std::getline(in, line);)
      if (line.find("was not finished") != std::string::npos &&
          line.find(mark) != std::string::npos)
        ++count;
    return count;
  }

  // Whether the tests run on PipeWire's JACK (KORVANE_TEST_JACK=pipewire) instead of jackd.
  static bool PipeWire() {
    const char* server = std::getenv("KORVANE_TEST_JACK");
    return server && std::string(server) == "pipewire";
  }

  // Whether this process may schedule threads first-in first-out, as a realtime server does.
  static bool RealtimeAllowed() {
    static const bool allowed = [] {
      bool ok = false;
      std::thread([&ok] {
        sched_param param{};
        param.sched_priority = 1;
        ok = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
      }).join();
      return ok;
    }();
    return allowed;
  }

  // Starts the server and waits until a client can connect. False when it did not come up.
  bool start() {
    if (pid_ > 0) return true;
    // KORVANE_TEST_JACK_PERIOD: longer cycles for a run whose instrumented code (the
    // ThreadSanitizer job) would miss the 1.3 ms of 64 frames.
    const char* periodSetting = std::getenv("KORVANE_TEST_JACK_PERIOD");
    const std::string rate = "48000", period = periodSetting ? periodSetting : "64";
    // Realtime where the machine allows it: a dummy server that misses a cycle drops that
    // cycle's MIDI, and a non-realtime one on a loaded machine misses many.
    const char* realtime = RealtimeAllowed() ? "-R" : "-r";
    std::vector<const char*> jackd = {"jackd", "-n", name_.c_str(), realtime};
    // KORVANE_TEST_JACK_SYNC=1: jackd's synchronous mode, in which a cycle waits for every
    // client to finish the last one (for measurements that compare the two modes).
    if (const char* sync = std::getenv("KORVANE_TEST_JACK_SYNC"); sync && std::string(sync) == "1")
      jackd.push_back("-S");
    for (const char* arg : {"-d", "dummy", "-r", rate.c_str(), "-p", period.c_str()})
      jackd.push_back(arg);
    jackd.push_back(nullptr);
    // Under PipeWire's libjack (the test run by scripts/pipewire-tests under pw-jack) the
    // server is a PipeWire daemon of the test's own, in the job's private runtime directory.
    const char* pipewire[] = {"pipewire", nullptr};
    const char** argv = PipeWire() ? pipewire : jackd.data();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     log_.empty() ? "/dev/null" : log_.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int failed =
        posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
      pid_ = 0;
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      jack_status_t status{};
      if (jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &status)) {
        jack_client_close(probe);
        return true;
      }
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {  // the server died on its own
        pid_ = 0;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Sends `signal` and reaps the server; a server that ignores SIGTERM for 5 s is killed.
  void stop(int signal = SIGTERM) {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);  // a server stopped by a test must be able to act on the signal
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid_, nullptr, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = 0;
    killed_ = killed_ || signal == SIGKILL;
  }

  // SIGSTOP / SIGCONT: the server stops running cycles and resumes.
  void pause() { ::kill(pid_, SIGSTOP); }
  void resume() { ::kill(pid_, SIGCONT); }

 private:
  // The semaphores of the clients that were connected when the server was killed.
  void removeClientSemaphores() const {
    std::error_code ignored;
    const std::string mark = "_" + name_ + "_";
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
      const std::string file = entry.path().filename().string();
      if (file.rfind("jack_sem.", 0) == 0 && file.find(mark) != std::string::npos)
        std::filesystem::remove(entry.path(), ignored);
    }
  }

  static inline int instances_ = 0;
  bool killed_ = false;
  std::string name_;
  std::filesystem::path log_;
  pid_t pid_ = 0;
};

}  // namespace korvane::test
