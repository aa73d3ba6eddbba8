// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synth on a real JACK server (dummy driver): its audio ports, a note from
// the engine heard by another JACK client, and a server that dies under it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/TemplateOutput.h"
#include "support/JackAudioRecorder.h"
#include "support/JackServer.h"
#include "support/Spectrum.h"
#include "support/TempDir.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;

bool Eventually(const std::function<bool()>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::vector<std::string> Ports(jack_client_t* client, const char* pattern) {
  std::vector<std::string> names;
  if (const char** ports = jack_get_ports(client, pattern, JACK_DEFAULT_AUDIO_TYPE, 0)) {
    for (const char** p = ports; *p; ++p) names.emplace_back(*p);
    jack_free(ports);
  }
  return names;
}

class SynthJackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << "jackd did not start";
    recorder = std::make_unique<test::JackAudioRecorder>();
    ASSERT_TRUE(recorder->ok());
    services = CreateSystemServices(dir / "korvane.ini");
    synth = services->midiOutGetNumDevs() - 1;  // the built-in synth is the last entry
    MidiOutCaps caps;
    ASSERT_EQ(services->midiOutGetDevCaps(synth, caps), MMSYSERR_NOERROR);
    ASSERT_STREQ(caps.szPname, "Korvane synth (built-in)");
  }
  void TearDown() override {
    services.reset();
    recorder.reset();
  }

  test::JackServer server;  // first: its constructor points every JACK client at it
  test::TempDir dir;        // an empty settings folder: Debian's soundfont
  std::unique_ptr<test::JackAudioRecorder> recorder;
  std::unique_ptr<MultimediaServices> services;
  unsigned synth = 0;
};

TEST_F(SynthJackTest, OpeningRegistersAudioPortsConnectedToThePlaybackPorts) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  jack_client_t* client = recorder->client();
  EXPECT_EQ(Ports(client, "^Korvane synth:"),
            (std::vector<std::string>{"Korvane synth:left", "Korvane synth:right"}));
  jack_port_t* left = jack_port_by_name(client, "Korvane synth:left");
  jack_port_t* right = jack_port_by_name(client, "Korvane synth:right");
  ASSERT_TRUE(left && right);
  EXPECT_TRUE(jack_port_flags(left) & JackPortIsOutput);
  EXPECT_TRUE(Eventually([&] {
    return jack_port_connected_to(left, "system:playback_1") &&
           jack_port_connected_to(right, "system:playback_2");
  }));
  EXPECT_EQ(services->midiOutGetAudioOutput(out), "JACK (ports Korvane synth:left and right)");
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutGetAudioOutput(out), "");  // a closed handle plays nowhere
  EXPECT_TRUE(Eventually([&] { return Ports(client, "^Korvane synth:").empty(); }));
}

TEST_F(SynthJackTest, ANoteFromTheEngineSoundsAtAnotherClientAndTheResetSilencesIt) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  ASSERT_TRUE(recorder->connectFrom("Korvane synth:left", "Korvane synth:right"));
  recorder->listen(1e-3f);
  const std::uint32_t start = recorder->cycles();
  ASSERT_TRUE(recorder->waitUntil([&] { return recorder->cycles() - start > 20; }));
  EXPECT_LT(recorder->peak(), 1e-6f) << "silent before the note";

  ControlSlot slot;  // a button's note: A4 on channel 1
  slot.Template.ByteCount = 3;
  slot.Template.Bytes = {0x90, 69, 100};
  ASSERT_TRUE(SendTemplate(slot, *services, out));
  EXPECT_TRUE(recorder->waitUntil([&] { return recorder->peak() > 0.005f; }))
      << "peak " << recorder->peak();

  ASSERT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  std::this_thread::sleep_for(20ms);  // the cycles that rendered before the reset are heard
  recorder->listen(1e-3f);
  const std::uint32_t after = recorder->cycles();
  ASSERT_TRUE(recorder->waitUntil([&] { return recorder->cycles() - after > 20; }));
  EXPECT_LT(recorder->peak(), 1e-6f) << "silent after the reset";
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// The instruments picked for the channels ([Synth] Program1= to Program16=) are theirs from
// the open on: A4 on channel 1 sounds as the church organ once Program1=19 is kept, and as
// the piano with no key or a value no program has.
TEST_F(SynthJackTest, EachChannelStartsOnTheInstrumentTheSettingsKeep) {
  const auto a4 = [&](const std::string& synthSection) {
    test::WriteFile(dir / "korvane.ini", "[Synth]\n" + synthSection);
    MidiOutHandle out = 0;
    EXPECT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
    EXPECT_TRUE(recorder->connectFrom("Korvane synth:left", "Korvane synth:right"));
    EXPECT_EQ(services->midiOutShortMsg(out, 0x644590), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(50ms);  // past the attack
    const auto heard = recorder->record(16384);
    EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
    return test::Spectrum(heard);
  };
  const auto piano = a4("");
  EXPECT_LT(test::Likeness(piano, a4("Program1=19\n")), 0.8) << "the organ";
  EXPECT_GT(test::Likeness(piano, a4("Program1=19x\nProgram2=19\n")), 0.95)
      << "not a program, and another channel's";
  EXPECT_GT(test::Likeness(piano, a4("Program1=128\n")), 0.95) << "no program has 128";
}

TEST_F(SynthJackTest, AKilledServerGivesRefusalsAndAClearErrorNeverACrash) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutShortMsg(out, 0x644590), MMSYSERR_NOERROR);
  server.stop(SIGKILL);
  const auto start = std::chrono::steady_clock::now();
  MMResult result = MMSYSERR_NOERROR;
  while (std::chrono::steady_clock::now() - start < 5s &&
         (result = OfferShortMsg(*services, out, 0x004580)) != MIDIERR_NODEVICE)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(result, MIDIERR_NODEVICE);
  EXPECT_EQ(services->midiOutReset(out), MIDIERR_NODEVICE);
  recorder.reset();  // the test's own client, closed before any opening, like ours
  // Opening again asks JACK first, which frees the dead server's clients: the synth's
  // driver was closed before, so its close is still safe.
  MidiOutHandle again = 0;
  const MMResult reopened = services->midiOutOpen(&again, synth);
  EXPECT_TRUE(reopened == MIDIERR_NOAUDIO || reopened == MMSYSERR_NOERROR) << reopened;
  if (reopened == MMSYSERR_NOERROR) {  // a machine with PulseAudio or a sound card
    EXPECT_EQ(services->midiOutClose(again), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace korvane
