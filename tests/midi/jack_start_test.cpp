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
  int found = -1;  // the receiver's entry in the list, -1: not listed
  MMResult opened = MMSYSERR_ERROR;
  int unfinished = 0;  // cycles jackd reported our client did not finish
  double cycles = 0;   // the cycles the server ran meanwhile (48 kHz, 64 frames)
  // A stalled graph carries nothing from then on, and jackd reports our client unfinished in
  // every cycle; a busy machine's late cycles are a few, and JACK drops a missed cycle's MIDI.
  bool stalled() const { return !delivered || unfinished > cycles / 4; }
};

// Message `number` reaches the receiver: sent again every 200 ms, as a cycle the server
// missed loses its MIDI, until it arrives or 2 s have passed.
bool Arrives(MultimediaServices& services, MidiOutHandle out, const JackMidiMonitor& receiver,
             std::uint32_t number) {
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < deadline) {
    services.midiOutShortMsg(out, NumberedWord(number));
    const auto look = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < look) {
      for (const auto& bytes : receiver.events())
        if (bytes == Numbered(number)) return true;
      std::this_thread::sleep_for(5ms);
    }
  }
  return false;
}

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
    const int before = server.unfinishedCycles("Korvane ");
    const auto began = std::chrono::steady_clock::now();
    auto services = CreateSystemServices(dir / "korvane.ini");
    int id = Find(*services, "TestSynth:input (JACK)");
    for (auto waited = 0ms; id < 0 && waited < 3s; waited += 10ms) {  // the receiver's start
      std::this_thread::sleep_for(10ms);
      id = Find(*services, "TestSynth:input (JACK)");
    }
    MidiOutHandle out = 0, sound = 0;
    round.found = id;
    if (id >= 0) round.opened = services->midiOutOpen(&out, static_cast<unsigned>(id));
    // The receiver's port is listed a moment before its client runs, and the server refuses
    // a connection to a client that does not run yet: the first start waits for that too.
    for (auto waited = 0ms; round_ == 0 && round.opened == KVERR_JACK_CONNECT && waited < 3s;
         waited += 10ms) {
      std::this_thread::sleep_for(10ms);
      round.opened = services->midiOutOpen(&out, static_cast<unsigned>(id));
    }
    if (round.opened == MMSYSERR_NOERROR) {
      if (synth) services->midiOutOpen(&sound, services->midiOutGetNumDevs() - 1);
      round.delivered = Arrives(*services, out, *receiver, 2 * round_);
      std::this_thread::sleep_for(300ms);
      round.delivered = round.delivered && Arrives(*services, out, *receiver, 2 * round_ + 1);
    }
    services.reset();
    ++round_;
    round.unfinished = server.unfinishedCycles("Korvane ") - before;
    round.cycles = 48000.0 / 64 *
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return round;
  }

  // 20 starts in a row under a poll of the graph every 20 ms.
  void startUnderPoll(bool synth) {
    JackGraphPoller poller;
    std::this_thread::sleep_for(100ms);
    int stalls = 0;
    for (int i = 0; i < 20; ++i) {
      const Round round = start(synth);
      std::printf("start %2d: listed %d, opened %u, delivered %d, %d of %.0f cycles unfinished\n",
                  i, round.found >= 0, round.opened, round.delivered, round.unfinished,
                  round.cycles);
      stalls += round.stalled();
      EXPECT_FALSE(round.stalled()) << "start " << i;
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
  std::uint32_t round_ = 0;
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
