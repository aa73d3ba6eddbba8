// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, run from a folder of its own: a closing signal or a native window
// destroyed from outside closes it the normal way, and its settings are saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSettings =
    "[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n\n[Settings]\nPeriod=20\n";
constexpr const char* kLeftover = "korvane.ini.0123abcd.tmp";

class ProgramLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(KORVANE_PROGRAM, dir / "korvane");
    WriteFile(dir / "korvane.ini", kSettings);
    WriteFile(dir / kLeftover, "[Settings]\nPer");  // a save killed in a run before
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the program and waits until its window has read the settings: the start
  // removes the leftover of the killed save.
  void start(const char* platform) {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setenv("QT_QPA_PLATFORM", platform, 1);
      ::setenv("JACK_NO_START_SERVER", "1", 1);
      ::setenv("JACK_DEFAULT_SERVER", "korvane-lifetime-none", 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execl((dir / "korvane").c_str(), "korvane", nullptr);
      ::_exit(127);
    }
    for (auto waited = 0ms; fs::exists(dir / kLeftover); waited += 20ms) {
      ASSERT_LT(waited, 30000ms) << "the program did not start";
      std::this_thread::sleep_for(20ms);
    }
  }

  // The exit status, once the program has ended by itself.
  int waitForExit() {
    int status = 0;
    for (auto waited = 0ms; ::waitpid(pid_, &status, WNOHANG) == 0; waited += 20ms) {
      if (waited > 30000ms) {
        ADD_FAILURE() << "the program is still running";
        return -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    pid_ = 0;
    return status;
  }

  void expectSaved() {
    const std::string saved = ReadFile(dir / "korvane.ini");
    EXPECT_EQ(saved.rfind(kSettings, 0), 0u) << saved;  // the user's lines kept
    for (const char* key : {"Resolution=10", "xControllerID=0", "yReverse=1", "b2Channel=1"})
      EXPECT_NE(saved.find(key), std::string::npos) << key << " in " << saved;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }

  TempDir dir;
  pid_t pid_ = 0;
};

TEST_F(ProgramLifetime, ClosingSignalsCloseTheWindowAndSave) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(dir / "korvane.ini", kSettings);
    WriteFile(dir / kLeftover, "");
    start("offscreen");
    ::kill(pid_, signal);
    const int status = waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    expectSaved();
  }
}

TEST_F(ProgramLifetime, ANativeWindowDestroyedFromOutsideClosesTheProgram) {
  if (!std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "needs an X display and xdotool";
  start("xcb");
  const std::string pid = std::to_string(pid_);
  // xdotool's windowclose destroys the window (XDestroyWindow), as a hostile or buggy
  // client might.
  const std::string destroy = "for i in $(seq 100); do w=$(xdotool search --pid " + pid +
                              " --name '^Korvane$' | head -1); [ -n \"$w\" ] && break; "
                              "sleep 0.1; done; xdotool windowclose \"$w\"";
  ASSERT_EQ(std::system(destroy.c_str()), 0);
  const int status = waitForExit();
  EXPECT_TRUE(WIFEXITED(status)) << status;
  expectSaved();
}

}  // namespace
}  // namespace korvane::test
