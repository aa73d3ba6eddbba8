// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synth on a real JACK server (dummy driver): its audio ports, a note from
// the engine heard by another JACK client, and a server that dies under it and comes back.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/TemplateOutput.h"
#include "midi/DeviceNames.h"
#include "midi/FluidSynthOutput.h"
#include "support/FrequencyBins.h"
#include "support/JackAudioRecorder.h"
#include "support/JackServer.h"
#include "support/TempDir.h"
#include "system/OutputKeeper.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;

bool Eventually(const std::function<bool()>& holds, std::chrono::milliseconds within = 2s) {
  const auto deadline = std::chrono::steady_clock::now() + within;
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

constexpr const char* kLeft = "Korvane:synth_left";
constexpr const char* kRight = "Korvane:synth_right";

// The synth's ports are there and connected to the system's playback, left to the first
// port and right to the second (a headless PipeWire has no playback: only the ports then).
bool PlaysToThePlayback(jack_client_t* client) {
  std::vector<std::string> playback;
  if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                          JackPortIsPhysical | JackPortIsInput)) {
    for (const char** p = ports; *p; ++p) playback.emplace_back(*p);
    jack_free(ports);
  }
  if (!test::JackServer::PipeWire() && playback.size() < 2) return false;
  return Eventually([&] {
    jack_port_t* left = jack_port_by_name(client, kLeft);
    jack_port_t* right = jack_port_by_name(client, kRight);
    return left && right &&
           (playback.size() < 2 || (jack_port_connected_to(left, playback[0].c_str()) &&
                                    jack_port_connected_to(right, playback[1].c_str())));
  });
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
  // Another client sees the ports a moment after the open (at once on jackd).
  EXPECT_TRUE(Eventually([&] {
    return Ports(client, "^Korvane:") == std::vector<std::string>{kLeft, kRight};
  }));
  EXPECT_TRUE(PlaysToThePlayback(client));
  EXPECT_TRUE(jack_port_flags(jack_port_by_name(client, kLeft)) & JackPortIsOutput);
  EXPECT_EQ(services->midiOutGetAudioOutput(out),
            "JACK (ports Korvane:synth_left and synth_right)");
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutGetAudioOutput(out), "");  // a closed handle plays nowhere
  EXPECT_TRUE(Eventually([&] { return Ports(client, "^Korvane:").empty(); }));
}

TEST_F(SynthJackTest, ANoteFromTheEngineSoundsAtAnotherClientAndTheResetSilencesIt) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  ASSERT_TRUE(Eventually([&] { return recorder->connectFrom(kLeft, kRight); }));
  recorder->listen(1e-3f);
  const std::uint32_t start = recorder->cycles();
  ASSERT_TRUE(recorder->waitUntil([&] { return recorder->cycles() - start > 20; }));
  EXPECT_LT(recorder->peak(), 1e-6f) << "silent before the note";

  ControlSlot slot;  // a button's note: A4 on channel 1
  slot.Template.ByteCount = 3;
  slot.Template.Bytes = {0x90, 69, 100};
  ASSERT_TRUE(SendTemplate(*services, out, slot));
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
  // A4 played afresh until a recording that no missed cycle of the server cut (a gap or a
  // repeated buffer changes the spectrum as much as another instrument would).
  const auto a4 = [&](const std::string& synthSection) {
    test::WriteFile(dir / "korvane.ini", "[Synth]\n" + synthSection);
    std::vector<float> heard;
    for (int played = 0; played < 10; ++played) {
      MidiOutHandle out = 0;
      EXPECT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
      EXPECT_TRUE(Eventually([&] { return recorder->connectFrom(kLeft, kRight); }));
      const int xruns = recorder->xruns();
      // From 50 ms after the note's first sound on, past the attack.
      heard = recorder->recordFromOnset(1e-3f, 2400, 16384, [&] {
        EXPECT_EQ(services->midiOutShortMsg(out, 0x644590), MMSYSERR_NOERROR);
      });
      EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
      if (heard.empty() || recorder->xruns() == xruns) break;
      std::printf("played again: the server missed a cycle\n");
    }
    EXPECT_FALSE(heard.empty()) << "no sound";
    return test::Spectrum(heard);
  };
  const auto piano = a4("");
  const double organ = test::Likeness(piano, a4("Program1=19\n"));
  const double notAProgram = test::Likeness(piano, a4("Program1=19x\nProgram2=19\n"));
  const double none128 = test::Likeness(piano, a4("Program1=128\n"));
  std::printf("likeness to the piano: the organ %.3f, not a program %.3f, 128 %.3f\n", organ,
              notAProgram, none128);
  EXPECT_LT(organ, 0.8) << "the organ";
  EXPECT_GT(notAProgram, 0.95) << "not a program, and another channel's";
  EXPECT_GT(none128, 0.95) << "no program has 128";
}

// The synth is kept like any other output: its server killed, it is lost at once and
// closed quietly; a server started again, it opens again by itself within the keeper's
// rule, its ports connected to the playback as at its first open, and sounds again.
TEST_F(SynthJackTest, AKilledServerLosesTheSynthAndARestartedOneSoundsItAgain) {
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
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);
  EXPECT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);  // nothing sounds: no error
  // The test's own client is closed once the services have closed theirs, before any
  // opening: libjack frees the dead server's clients at the next one.
  ASSERT_TRUE(Eventually([&] { return !(services->midiOutGetSystems() & MIDI_SYSTEM_JACK); }));
  recorder.reset();

  ASSERT_TRUE(server.start());
  const auto back = std::chrono::steady_clock::now();
  // As the JACK MIDI output: a look for a server every second, the open at the next round.
  ASSERT_TRUE(
      Eventually([&] { return services->midiOutGetState(out) == MidiOutState::Connected; }, 3s));
  std::printf("connected again %lld ms after the server's start\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - back)
                                         .count()));
  recorder = std::make_unique<test::JackAudioRecorder>();
  ASSERT_TRUE(recorder->ok());
  EXPECT_TRUE(PlaysToThePlayback(recorder->client()));
  EXPECT_EQ(services->midiOutGetAudioOutput(out),
            "JACK (ports Korvane:synth_left and synth_right)");
  ASSERT_TRUE(Eventually([&] { return recorder->connectFrom(kLeft, kRight); }));
  recorder->listen(1e-3f);
  ASSERT_EQ(services->midiOutShortMsg(out, 0x644590), MMSYSERR_NOERROR);
  EXPECT_TRUE(recorder->waitUntil([&] { return recorder->peak() > 0.005f; }))
      << "peak " << recorder->peak();
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// Lost and never back: the close is quiet too, and a new open after the loss is refused
// with a clear error or plays elsewhere (a machine with PulseAudio or a sound card).
TEST_F(SynthJackTest, ALostSynthClosesQuietlyAndANewOpenSaysWhy) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  server.stop(SIGKILL);
  ASSERT_TRUE(Eventually([&] { return services->midiOutGetState(out) == MidiOutState::Lost; }));
  ASSERT_TRUE(Eventually([&] { return !(services->midiOutGetSystems() & MIDI_SYSTEM_JACK); }));
  recorder.reset();
  MidiOutHandle again = 0;
  const MMResult reopened = services->midiOutOpen(&again, synth);
  EXPECT_TRUE(reopened == MIDIERR_NOAUDIO || reopened == MMSYSERR_NOERROR) << reopened;
  if (reopened == MMSYSERR_NOERROR) {
    EXPECT_EQ(services->midiOutClose(again), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// The keeper opens the synth again without holding the output: a close while the soundfont
// loads (a second or more for a large one) does not wait for the load, and the synth opened
// for the closed output is let go.
TEST_F(SynthJackTest, ACloseDoesNotWaitForTheSynthOpeningAgain) {
  std::mutex lock;
  std::condition_variable changed;
  int opens = 0;
  bool reopening = false, goOn = false;
  std::atomic<bool> reopened{false};
  OutputKeeper keeper([&](midi::OpenResult& result) -> std::unique_ptr<midi::MidiPort> {
    bool again = false;
    {
      std::unique_lock held(lock);
      again = ++opens > 1;
      if (again) {
        reopening = true;
        changed.notify_all();
        changed.wait(held, [&] { return goOn; });
      }
    }
    auto port = midi::FluidSynthOutput::open(midi::DefaultSoundFont(),
                                             midi::FluidSynthOutput::Audio::Desktop, result);
    if (again) reopened.store(true);
    return port;
  });
  // Whatever fails below, the held open goes on before the keeper's end joins its thread.
  struct LetGo {
    std::mutex& lock;
    std::condition_variable& changed;
    bool& goOn;
    ~LetGo() {
      {
        const std::lock_guard held(lock);
        goOn = true;
      }
      changed.notify_all();
    }
  } letGo{lock, changed, goOn};
  const unsigned id = keeper.find(MidiOutKind::Synth, midi::kSynthEntry);
  ASSERT_NE(id, kNoMidiDevice);
  midi::OpenResult result;
  const std::shared_ptr<KeptOutput> output = keeper.open(id, result);
  ASSERT_TRUE(output) << result.detail;
  server.stop(SIGKILL);
  ASSERT_TRUE(Eventually([&] { return output->state() == MidiOutState::Lost; }, 5s));
  const auto jackGone = [](unsigned systems) { return !(systems & MIDI_SYSTEM_JACK); };
  ASSERT_TRUE(Eventually(
      [&] { return jackGone(keeper.systems()) && jackGone(services->midiOutGetSystems()); }, 15s));
  recorder.reset();
  ASSERT_TRUE(server.start());
  {
    std::unique_lock held(lock);
    ASSERT_TRUE(changed.wait_for(held, 10s, [&] { return reopening; }));
  }
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    keeper.close(output);
    closed.store(true);
  });
  EXPECT_TRUE(Eventually([&] { return closed.load(); }, 10s))
      << "the close waited for the synth's open";
  {
    const std::lock_guard held(lock);
    goOn = true;
  }
  changed.notify_all();
  closer.join();
  ASSERT_TRUE(Eventually([&] { return reopened.load(); }, 10s));
  EXPECT_EQ(output->synth(), nullptr);
  recorder = std::make_unique<test::JackAudioRecorder>();
  ASSERT_TRUE(recorder->ok());
  EXPECT_TRUE(Eventually([&] { return Ports(recorder->client(), "Korvane:synth_").empty(); }, 5s));
}

}  // namespace
}  // namespace korvane
