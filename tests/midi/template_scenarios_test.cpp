// SPDX-License-Identifier: GPL-3.0-or-later
// The shared definition scenarios (tests/support/TemplateScenarios.h) on the JACK output:
// played through the engine's handlers, they reach a JACK synth byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/JackReceiver.h"
#include "support/JackServer.h"
#include "support/TemplateScenarios.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;

// What a synth on this server gets for `sent`: PipeWire's JACK hands a note on of velocity
// 0 over as a note off of velocity 64 (a synth takes both as the note's end).
test::Bytes AsDelivered(test::Bytes sent) {
  if (test::JackServer::PipeWire() && sent.size() == 3 && (sent[0] & 0xF0) == 0x90 && sent[2] == 0)
    sent = {static_cast<std::uint8_t>(0x80 | (sent[0] & 0x0F)), sent[1], 0x40};
  return sent;
}

TEST(JackOutputScenarios, EachDefinitionArrivesByteForByte) {
  test::JackServer server;  // first: its constructor points every JACK client at it
  ASSERT_TRUE(server.start()) << "jackd did not start";
  test::JackReceiver synth;
  ASSERT_TRUE(synth.ok());
  const auto services = CreateSystemServices();
  const int id = test::Find(*services, "TestSynth:midi_in (JACK)");
  ASSERT_GE(id, 0);
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, static_cast<unsigned>(id)), MMSYSERR_NOERROR);
  for (const auto& scenario : test::TemplateScenarios()) {
    SCOPED_TRACE(scenario.what);
    synth.clear();
    EXPECT_EQ(test::Play(scenario, *services, out), scenario.sends()) << "refused past the bound";
    EXPECT_TRUE(synth.waitFor(scenario.expected.size()));
    std::this_thread::sleep_for(20ms);  // nothing more follows
    std::vector<test::Bytes> arrived;
    for (const auto& e : synth.events()) arrived.push_back(e.bytes);
    std::vector<test::Bytes> expected;
    for (const auto& bytes : scenario.expected) expected.push_back(AsDelivered(bytes));
    EXPECT_EQ(arrived, expected);
  }
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace korvane
