// SPDX-License-Identifier: GPL-3.0-or-later
// Korvane's JACK clients start while another program keeps looking at the graph: the
// start never holds up the server's cycles, and what is sent arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "midi/JackClient.h"
#include "support/JackGraphPoller.h"
#include "support/JackMidiMonitor.h"
#include "support/JackServer.h"
#include "support/OutputEntries.h"
#include "support/TempDir.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using namespace test;

struct Round {
  bool delivered = false;
  int unfinished = 0;
};

class JackStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.keepLog(dir / "jackd.log");
    ASSERT_TRUE(server.start()) << "jackd did not start";
    receiver = std::make_unique<JackMidiMonitor>("TestSynth", dir / "received.txt");
    ASSERT_TRUE(receiver->started());
  }
  void TearDown() override { receiver.reset(); }

  // One start of the program's outputs: the list (the watcher), the JACK output to the
  // receiver, messages through it, with `synth` the built-in synth too, then the close.
  Round start(bool synth) {
    Round round;
    const int before = server.unfinishedCycles();
    const std::size_t had = receiver->events().size();
    auto services = CreateSystemServices(dir / "korvane.ini");
    int id = Find(*services, "TestSynth:input (JACK)");
    for (auto waited = 0ms; id < 0 && waited < 3s; waited += 10ms) {  // the receiver's start
      std::this_thread::sleep_for(10ms);
      id = Find(*services, "TestSynth:input (JACK)");
    }
    MidiOutHandle out = 0, sound = 0;
    if (id >= 0 && services->midiOutOpen(&out, static_cast<unsigned>(id)) == MMSYSERR_NOERROR) {
      if (synth) services->midiOutOpen(&sound, services->midiOutGetNumDevs() - 1);
      for (std::uint32_t i = 0; i < 8; ++i) services->midiOutShortMsg(out, NumberedWord(i));
      round.delivered = receiver->waitFor(had + 8, 2s);
      std::this_thread::sleep_for(300ms);
      services->midiOutShortMsg(out, NumberedWord(100));
      round.delivered = round.delivered && receiver->waitFor(had + 9, 2s);
    }
    services.reset();
    round.unfinished = server.unfinishedCycles() - before;
    return round;
  }

  // 20 starts in a row under a poll of the graph every 20 ms.
  void startUnderPoll(bool synth) {
    JackGraphPoller poller;
    std::this_thread::sleep_for(100ms);
    int stalls = 0;
    for (int i = 0; i < 20; ++i) {
      const Round round = start(synth);
      std::printf("start %2d: delivered %d, %d unfinished cycles\n", i, round.delivered,
                  round.unfinished);
      const bool stalled = !round.delivered || round.unfinished > 50;
      stalls += stalled;
      EXPECT_FALSE(stalled) << "start " << i;
    }
    const midi::JackClient::Waits waits = midi::JackClient::waits();
    std::printf(
        "%d stalled starts; jack_lsp: %u runs, %u hung; JACK calls: %llu, longest %llu us, "
        "%llu over %lld ms; callbacks %llu, longest %llu us; removals that waited %llu, "
        "longest %llu us\n",
        stalls, poller.runs(), poller.hung(), static_cast<unsigned long long>(waits.calls),
        static_cast<unsigned long long>(waits.longestCallUs),
        static_cast<unsigned long long>(waits.slowCalls),
        static_cast<long long>(midi::JackClient::kSlowCall.count()),
        static_cast<unsigned long long>(waits.callbacks),
        static_cast<unsigned long long>(waits.longestCallbackUs),
        static_cast<unsigned long long>(waits.removals),
        static_cast<unsigned long long>(waits.longestRemovalUs));
    EXPECT_EQ(poller.hung(), 0u);
  }

  TempDir dir;
  JackServer server;
  std::unique_ptr<JackMidiMonitor> receiver;
};

TEST_F(JackStartTest, TheOutputStartsUnderAPollOfTheGraphWithoutStallingIt) {
  startUnderPoll(false);
}

TEST_F(JackStartTest, TheOutputAndTheSynthStartUnderAPollOfTheGraphWithoutStallingIt) {
  startUnderPoll(true);
}

}  // namespace
}  // namespace korvane
