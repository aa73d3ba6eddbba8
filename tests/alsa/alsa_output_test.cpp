// SPDX-License-Identifier: GPL-3.0-or-later
// The real MIDI output on a real ALSA sequencer (the kernel's snd-seq, its "Midi Through"
// port and a snd-virmidi card), with a second process that receives, as a synthesizer
// would. These machines have no sound devices: tests/alsa/run-vm runs this program in a
// virtual machine whose kernel has them.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/TemplateOutput.h"
#include "support/AlsaPeer.h"
#include "support/AlsaSequencer.h"
#include "support/OutputEntries.h"
#include "support/TemplateScenarios.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using namespace test;  // the output tests' shared entries and messages
using Clock = std::chrono::steady_clock;

constexpr const char* kVirtual = "Korvane:midi_out (virtual port)";
constexpr const char* kSynth = "TestSynth:midi_in (ALSA)";
constexpr const char* kThrough = "Midi Through Port-0 (ALSA)";
constexpr const char* kBuiltIn = "Korvane synth (built-in)";

// The device identifier of the first entry for which `matches` holds, or -1.
template <typename Match>
int FindIf(MultimediaServices& services, Match matches) {
  const auto entries = Entries(services);
  const auto it = std::find_if(entries.begin(), entries.end(), matches);
  return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}
// The snd-virmidi card's port: its client is "Virtual Raw MIDI 0-0".
int FindVirmidi(MultimediaServices& services) {
  return FindIf(services, [](const std::string& e) { return e.rfind("Virtual Raw MIDI", 0) == 0; });
}

TEST(AlsaSequencer, IsThere) {
  ASSERT_TRUE(std::filesystem::exists("/dev/snd/seq"))
      << "no ALSA sequencer: run this program through tests/alsa/run-vm";
  AlsaSequencer seq;
  ASSERT_TRUE(seq.ok());
}

class AlsaOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(seq.ok()) << "no ALSA sequencer";
    synthPeer = std::make_unique<test::AlsaPeer>("TestSynth", "midi_in");
    ASSERT_TRUE(synthPeer->ok());
    services = CreateSystemServices();
    synth = Find(*services, kSynth);
    ASSERT_GE(synth, 0);
  }
  void TearDown() override {
    services.reset();
    synthPeer.reset();
  }

  MidiOutHandle open(int id) {
    MidiOutHandle out = 0;
    EXPECT_EQ(services->midiOutOpen(&out, id), MMSYSERR_NOERROR);
    return out;
  }

  AlsaSequencer seq;
  std::unique_ptr<test::AlsaPeer> synthPeer;
  std::unique_ptr<MultimediaServices> services;
  int synth = -1;
};

// The sequencer's ports, then Korvane's own entries, which are no ports of the sequencer's.
TEST_F(AlsaOutputTest, ListShowsWritablePortsByNameInAStableOrderThenOurOwnEntries) {
  const auto entries = Entries(*services);
  const int through = Find(*services, kThrough), virmidi = FindVirmidi(*services);
  EXPECT_GE(through, 0);
  EXPECT_GE(virmidi, 0);
  // Kernel clients first, then programs in the order they started.
  EXPECT_LT(through, virmidi);
  EXPECT_LT(virmidi, synth);
  ASSERT_GE(entries.size(), 2u);
  const std::vector<std::string> own = {kVirtual, kBuiltIn};
  EXPECT_EQ(std::vector<std::string>(entries.end() - 2, entries.end()), own);
  const std::regex numbers(R"(\d+:\d+)");
  for (std::size_t i = 0; i + 2 < entries.size(); ++i) {
    EXPECT_LE(entries[i].size(), MAXPNAMELEN);
    EXPECT_FALSE(std::regex_search(entries[i], numbers)) << entries[i];
    EXPECT_TRUE(entries[i].ends_with(" (ALSA)")) << entries[i];
  }
  // Only ports others can write to: our own ports never appear, even while open.
  MidiOutHandle connected = open(synth), virtualPort = open(Find(*services, kVirtual));
  auto fresh = CreateSystemServices();
  EXPECT_EQ(Entries(*fresh), entries);
  EXPECT_EQ(services->midiOutClose(connected), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutClose(virtualPort), MMSYSERR_NOERROR);
  // A port made later by another program is listed, in its place, by a list made after it.
  test::AlsaPeer later("LateSynth", "input");
  ASSERT_TRUE(later.ok());
  auto expected = entries;
  expected.insert(expected.begin() + synth + 1, "LateSynth:input (ALSA)");
  EXPECT_EQ(Entries(*CreateSystemServices()), expected);
}

TEST_F(AlsaOutputTest, OpenConnectsByNameAndCloseDisconnects) {
  const MidiOutHandle out = open(synth);
  EXPECT_EQ(seq.writersOf("TestSynth:midi_in"), std::vector<std::string>{"Korvane:midi_out"});
  EXPECT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_TRUE(seq.writersOf("TestSynth:midi_in").empty());
  for (const auto& [name, caps] : seq.ports())
    EXPECT_EQ(name.find("Korvane"), std::string::npos) << name << " is left after the close";
}

TEST_F(AlsaOutputTest, TemplateResetAndCloseArriveByteForByteInOrder) {
  const MidiOutHandle out = open(synth);
  // Note on, program change, pitch bend and a running-status note: channel 3.
  ControlSlot slot;
  slot.Channel = 2;
  slot.Template.ByteCount = 8;
  slot.Template.Bytes = {0x90, 60, 100, 0xC0, 5, 0xE0, 0x00, 0x40};
  ASSERT_TRUE(SendTemplate(*services, out, slot));
  ASSERT_EQ(services->midiOutShortMsg(out, 0x7F3E), MMSYSERR_NOERROR);  // running status: E2 3E 7F
  ASSERT_EQ(services->midiOutShortMsg(out, 0x005A82), MMSYSERR_NOERROR);  // note off, velocity 0x5A
  ASSERT_EQ(services->midiOutShortMsg(out, 0x00003C), MMSYSERR_NOERROR);  // running: 82 3C 00
  ASSERT_EQ(services->midiOutShortMsg(out, 0x000792), MMSYSERR_NOERROR);  // note on, velocity 0
  ASSERT_EQ(services->midiOutShortMsg(out, 0x7F01B2), MMSYSERR_NOERROR);  // controller
  ASSERT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);

  std::vector<Bytes> expected = {{0x92, 60, 100},    {0xC2, 5},          {0xE2, 0x00, 0x40},
                                 {0xE2, 0x3E, 0x7F}, {0x82, 0x5A, 0x00}, {0x82, 0x3C, 0x00},
                                 {0x92, 0x07, 0x00}, {0xB2, 0x01, 0x7F}};
  for (const auto& m : ResetMessages()) expected.push_back(m);
  ASSERT_TRUE(synthPeer->waitFor(expected.size()));
  EXPECT_EQ(synthPeer->messages(), expected);  // and nothing more follows
}

// The shared definition scenarios, played through the engine's handlers, as the JACK
// output's tests play them.
TEST_F(AlsaOutputTest, EachDefinitionArrivesByteForByte) {
  const MidiOutHandle out = open(synth);
  for (const auto& scenario : TemplateScenarios()) {
    SCOPED_TRACE(scenario.what);
    synthPeer->clear();
    EXPECT_EQ(Play(scenario, *services, out), scenario.sends()) << "refused past the bound";
    EXPECT_TRUE(synthPeer->waitFor(scenario.expected.size()));
    EXPECT_EQ(synthPeer->messages(), scenario.expected);  // and nothing more follows
  }
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(AlsaOutputTest, EveryWordIsCutToItsMidiLength) {
  const MidiOutHandle out = open(synth);
  const std::vector<std::pair<std::uint32_t, Bytes>> cases = {
      {0xFF7F3C81, {0x81, 0x3C, 0x7F}},  // note off; bits 24-31 ignored
      {0x00002A3C, {0x81, 0x3C, 0x2A}},  // running status: the word holds the two data bytes
      {0x00407FC5, {0xC5, 0x7F}},        // program change: two bytes
      {0x00000010, {0xC5, 0x10}},        // running status with a two-byte status
      {0x00003FD9, {0xD9, 0x3F}},        // channel pressure
      {0x00401AA4, {0xA4, 0x1A, 0x40}},  // key pressure
      {0x00000FF1, {0xF1, 0x0F}},        // MTC quarter frame
      {0x00341AF2, {0xF2, 0x1A, 0x34}},  // song position
      {0x00000AF3, {0xF3, 0x0A}},        // song select
      {0x004020B3, {0xB3, 0x20, 0x40}},
      {0x00FFFFF8, {0xF8}},  // clock: one byte, running status kept
      {0x00000A07, {0xB3, 0x07, 0x0A}},
      {0x000000FA, {0xFA}},  // start
      {0x000000FC, {0xFC}},  // stop
      {0x00000FF6, {0xF6}},  // tune request
      {0xFFFFFFFF, {0xFF}},  // system reset: one byte
  };
  std::vector<Bytes> expected;
  for (const auto& [word, bytes] : cases) {
    EXPECT_EQ(services->midiOutShortMsg(out, word), MMSYSERR_NOERROR) << std::hex << word;
    expected.push_back(bytes);
  }
  // What no MIDI cable carries as a short message is refused, never sent.
  for (const std::uint32_t word : {0x00000AF0u, 0x000000F7u, 0x00000020u, 0x00FFFFD9u})
    EXPECT_EQ(services->midiOutShortMsg(out, word), MMSYSERR_INVALPARAM) << std::hex << word;
  ASSERT_TRUE(synthPeer->waitFor(expected.size()));
  EXPECT_EQ(synthPeer->messages(), expected);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// The kernel's own ports open by their listed names as well: Midi Through passes what it
// gets on to its readers, snd-virmidi to the readers of its raw MIDI device.
TEST_F(AlsaOutputTest, TheKernelsPortsOpenByName) {
  test::AlsaPeer listener("Listener", "in", {"--from", "Midi Through:Midi Through Port-0"});
  ASSERT_TRUE(listener.ok());
  const int through = Find(*services, kThrough);
  ASSERT_GE(through, 0);
  MidiOutHandle out = open(through);
  EXPECT_EQ(seq.writersOf("Midi Through:Midi Through Port-0"),
            std::vector<std::string>{"Korvane:midi_out"});
  ASSERT_EQ(services->midiOutShortMsg(out, 0x643C90), MMSYSERR_NOERROR);
  ASSERT_TRUE(listener.waitFor(1));
  EXPECT_EQ(listener.messages(), (std::vector<Bytes>{{0x90, 0x3C, 0x64}}));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);

  const int virmidi = FindVirmidi(*services);
  ASSERT_GE(virmidi, 0);
  const int raw = ::open("/dev/snd/midiC0D0", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(raw, 0) << "no raw MIDI device of snd-virmidi";
  std::uint8_t buffer[16];
  ASSERT_LT(::read(raw, buffer, sizeof buffer), 0);  // a first read starts its input
  out = open(virmidi);
  ASSERT_EQ(services->midiOutShortMsg(out, 0x0311C4), MMSYSERR_NOERROR);
  Bytes got;
  const auto deadline = Clock::now() + 5s;
  while (got.size() < 2 && Clock::now() < deadline) {
    const ssize_t n = ::read(raw, buffer, sizeof buffer);
    if (n > 0) got.insert(got.end(), buffer, buffer + n);
    std::this_thread::sleep_for(1ms);
  }
  ::close(raw);
  EXPECT_EQ(got, (Bytes{0xC4, 0x11}));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(AlsaOutputTest, OurVirtualPortCarriesToAProgramThatConnectsToIt) {
  const int id = Find(*services, kVirtual);
  ASSERT_GE(id, 0);
  const MidiOutHandle out = open(id);
  const auto ports = seq.ports();
  const auto ours = std::find_if(ports.begin(), ports.end(),
                                 [](const auto& p) { return p.first == "Korvane:midi_out"; });
  ASSERT_NE(ours, ports.end());
  EXPECT_TRUE(ours->second & SND_SEQ_PORT_CAP_SUBS_READ);
  EXPECT_FALSE(ours->second & SND_SEQ_PORT_CAP_WRITE);  // an output: nobody writes into it
  test::AlsaPeer listener("Listener", "in", {"--from", "Korvane:midi_out"});
  ASSERT_TRUE(listener.ok());
  ASSERT_EQ(services->midiOutShortMsg(out, 0x0205C1), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  std::vector<Bytes> expected = {{0xC1, 0x05}};
  for (const auto& m : ResetMessages()) expected.push_back(m);
  ASSERT_TRUE(listener.waitFor(expected.size()));
  EXPECT_EQ(listener.messages(), expected);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_TRUE(seq.writersOf("Listener:in").empty());
}

// Opening an entry whose port has gone: refused with the cause while the list still
// shows the port; once the list has seen it go, the output is kept, marked lost, and
// waits for the port to come back.
void ExpectGoneOrWaiting(MultimediaServices& services, unsigned id) {
  MidiOutHandle out = 0;
  const MMResult result = services.midiOutOpen(&out, id);
  if (result != MMSYSERR_NOERROR) {
    EXPECT_EQ(result, KVERR_NODESTINATION);
    EXPECT_EQ(out, 0u);
    return;
  }
  EXPECT_EQ(services.midiOutGetState(out), MidiOutState::Lost);
  EXPECT_EQ(services.midiOutShortMsg(out, 0x7F3C90), MIDIERR_NODEVICE);
  EXPECT_EQ(services.midiOutClose(out), MMSYSERR_NOERROR);
}

// A synthesizer that crashes while Korvane plays: the output says the device is gone, with
// a text that says so, at once and without a hang; the output is shown lost, its reset
// has nothing to silence, the close succeeds, and the entry no longer connects.
TEST_F(AlsaOutputTest, ADestinationThatEndsGivesTheGoneErrorNeverACrashOrHang) {
  const MidiOutHandle out = open(synth);
  ASSERT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
  ASSERT_TRUE(synthPeer->waitFor(1));
  synthPeer->kill();

  const auto start = Clock::now();
  MMResult result = MMSYSERR_NOERROR;
  int taken = 0;
  while (Clock::now() - start < 5s) {
    result = OfferShortMsg(*services, out, 0x003C80);
    if (result != MMSYSERR_NOERROR) break;
    ++taken;
  }
  EXPECT_EQ(result, MIDIERR_NODEVICE) << taken << " messages taken after the end";
  EXPECT_EQ(taken, 0);
  char text[255];
  ASSERT_EQ(services->midiOutGetErrorText(result, text, sizeof text), MMSYSERR_NOERROR);
  EXPECT_NE(std::string(text).find("no longer there"), std::string::npos) << text;

  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);
  const auto closing = Clock::now();
  EXPECT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_LT(Clock::now() - closing, 1s);
  ExpectGoneOrWaiting(*services, synth);
}

// A synthesizer that crashes and is started again (under another client number): the same
// output finds its port by name and plays on, without the user, within 3 s.
TEST_F(AlsaOutputTest, ASynthThatStartsAgainIsPlayedAgainWithoutTheUser) {
  const MidiOutHandle out = open(synth);
  ASSERT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
  ASSERT_TRUE(synthPeer->waitFor(1));
  synthPeer->kill();
  synthPeer = std::make_unique<test::AlsaPeer>("TestSynth", "midi_in");
  ASSERT_TRUE(synthPeer->ok());

  const auto start = Clock::now();
  bool delivered = false;
  while (!delivered && Clock::now() - start < 3s) {
    if (services->midiOutShortMsg(out, 0x7F3E90) == MMSYSERR_NOERROR)
      delivered = synthPeer->waitFor(1, 200ms);
    else
      std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(delivered) << "nothing arrived at the new synth within 3 s";
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Connected);
  EXPECT_EQ(seq.writersOf("TestSynth:midi_in"), std::vector<std::string>{"Korvane:midi_out"});
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// A synthesizer that stops reading: the sequencer's queue for it fills up. The output then
// refuses at once instead of waiting or dropping, and once the reader reads again, every
// message that was taken arrives once, in order.
TEST_F(AlsaOutputTest, AFullQueueRefusesWithoutBlockingAndLosesNothing) {
  test::AlsaPeer stuck("StuckSynth", "midi_in", {"--hold"});
  ASSERT_TRUE(stuck.ok());
  auto fresh = CreateSystemServices();
  const int id = Find(*fresh, "StuckSynth:midi_in (ALSA)");
  ASSERT_GE(id, 0);
  MidiOutHandle out = 0;
  ASSERT_EQ(fresh->midiOutOpen(&out, id), MMSYSERR_NOERROR);

  std::uint32_t taken = 0;
  MMResult result = MMSYSERR_NOERROR;
  std::vector<Clock::duration> calls;
  calls.reserve(100001);
  const auto start = Clock::now();
  while (taken < 100000) {
    const auto before = Clock::now();
    result = fresh->midiOutShortMsg(out, NumberedWord(taken));
    calls.push_back(Clock::now() - before);
    if (result != MMSYSERR_NOERROR) break;
    ++taken;
  }
  const auto filling = Clock::now() - start;
  EXPECT_EQ(result, MIDIERR_NOTREADY);
  EXPECT_GT(taken, 0u);
  const auto offered = Clock::now();
  EXPECT_EQ(OfferShortMsg(*fresh, out, NumberedWord(taken)), MIDIERR_NOTREADY);
  const auto offer = Clock::now() - offered;
  EXPECT_LT(filling, 10s);  // a hang guard; the figures below are what was measured
  std::sort(calls.begin(), calls.end());
  auto us = [](Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
  };
  std::printf(
      "full queue: %u messages taken, then refused; a call took %lld us (median), "
      "%lld us (longest); the engine's offer of a refused message %lld us\n",
      taken, us(calls[calls.size() / 2]), us(calls.back()), us(offer));

  stuck.release();
  const auto deadline = Clock::now() + 5s;
  while ((result = fresh->midiOutShortMsg(out, NumberedWord(taken))) == MIDIERR_NOTREADY &&
         Clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(result, MMSYSERR_NOERROR);
  ++taken;
  ASSERT_TRUE(stuck.waitFor(taken)) << stuck.messages().size() << " of " << taken;
  const auto& got = stuck.messages();
  ASSERT_EQ(got.size(), taken);
  for (std::uint32_t i = 0; i < taken; ++i) ASSERT_EQ(got[i], Numbered(i)) << i;
  EXPECT_EQ(fresh->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(AlsaOutputTest, ADestinationThatVanishedBeforeTheOpenFailsToOpen) {
  synthPeer.reset();
  ExpectGoneOrWaiting(*services, synth);
}

}  // namespace
}  // namespace korvane
