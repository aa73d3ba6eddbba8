// SPDX-License-Identifier: GPL-3.0-or-later
// The real MIDI output against a real JACK server (dummy driver) and a real JACK
// client that receives, as a synthesizer would.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/TemplateOutput.h"
#include "midi/JackMidiOutput.h"
#include "support/JackReceiver.h"
#include "support/JackServer.h"
#include "support/OutputEntries.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using namespace test;  // the output tests' shared entries and messages

// After a kill: the services have closed their clients of the dead server. Until then
// no client may be opened in this process (libjack would free those clients under them).
bool ForgetsTheServer(MultimediaServices& services) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (services.midiOutGetSystems() & MIDI_SYSTEM_JACK) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool Present(MultimediaServices& services, int id) {
  MidiOutDevice device;
  return services.midiOutGetDevice(static_cast<unsigned>(id), device) == MMSYSERR_NOERROR &&
         device.present;
}

std::vector<Bytes> BytesOf(const std::vector<test::ReceivedEvent>& events) {
  std::vector<Bytes> bytes;
  for (const auto& e : events) bytes.push_back(e.bytes);
  return bytes;
}

// After a stall: a message is taken again and reaches the receiver (messages of the
// cycles the server missed may be lost, as JACK drops the data of a missed cycle).
bool RunsAgain(MultimediaServices& services, MidiOutHandle out, test::JackReceiver& receiver) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    receiver.clear();
    if (OfferShortMsg(services, out, 0x7F7FBF) == MMSYSERR_NOERROR &&
        receiver.waitFor(1, std::chrono::milliseconds(200))) {
      for (const auto& e : receiver.events())
        if (e.bytes == Bytes{0xBF, 0x7F, 0x7F}) return true;
    }
  }
  return false;
}

// A client sees the graph change a moment after the server made it: waits for that.
bool Eventually(const std::function<bool()>& holds,
                std::chrono::milliseconds within = std::chrono::seconds(2)) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The number a message made by Numbered carries.
std::uint32_t Number(const Bytes& b) {
  return b.size() == 3 ? b[1] | b[2] << 7 : 0xFFFFFFFF;
}

// Whether the receiver ran every cycle into whose port buffer the output wrote its
// messages `first` to `end - 1` (by its count of written messages). A receiver that the
// system held up past a whole cycle never read that cycle's buffer: its messages are lost
// whatever the sender did, and the next cycle's may reach it twice.
bool ReceiverRanTheirCycles(test::JackReceiver& receiver, std::uint64_t first, std::uint64_t end) {
  std::set<std::uint32_t> ran;
  for (const auto& run : receiver.takeCycles()) ran.insert(run.began);
  for (std::uint64_t i = first; i < end; ++i) {
    const auto cycle = midi::JackMidiOutput::writtenInCycle(i);
    if (!cycle || !ran.count(*cycle)) return false;
  }
  return true;
}

// The numbers of the messages received, each once, are in the order they were sent.
void ExpectInOrder(const std::vector<test::ReceivedEvent>& events) {
  std::set<std::uint32_t> seen;
  std::uint32_t last = 0;
  for (const auto& event : events) {
    const std::uint32_t number = Number(event.bytes);
    if (!seen.insert(number).second) continue;
    EXPECT_TRUE(seen.size() == 1 || number > last) << number << " after " << last;
    last = number;
  }
}

class JackOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << "jackd did not start";
    receiver = std::make_unique<test::JackReceiver>();
    ASSERT_TRUE(receiver->ok());
    services = CreateSystemServices();
    synth = Find(*services, "TestSynth:midi_in (JACK)");
    ASSERT_GE(synth, 0);
  }
  void TearDown() override {
    services.reset();
    receiver.reset();
  }

  test::JackServer server;  // first: its constructor points every JACK client at it
  std::unique_ptr<test::JackReceiver> receiver;
  std::unique_ptr<MultimediaServices> services;
  int synth = -1;
};

TEST(JackOutputNoServer, NoServerGivesNoJackEntriesAndSaysSo) {
  test::JackServer server;  // named, never started
  auto services = CreateSystemServices();
  for (const auto& entry : Entries(*services))
    EXPECT_EQ(entry.find("(JACK)"), std::string::npos) << entry;
  EXPECT_EQ(services->midiOutGetSystems() & MIDI_SYSTEM_JACK, 0u);
  if (!std::filesystem::exists("/dev/snd/seq")) {  // the built-in synth alone
    EXPECT_EQ(Entries(*services), std::vector<std::string>{"Korvane synth (built-in)"});
    EXPECT_EQ(services->midiOutGetSystems(), 0u);
  }
}

// A server started after the program: its ports are listed within a few looks for it.
TEST(JackOutputNoServer, AServerStartedLaterIsFound) {
  test::JackServer server;
  auto services = CreateSystemServices();
  ASSERT_EQ(services->midiOutGetSystems() & MIDI_SYSTEM_JACK, 0u);
  ASSERT_TRUE(server.start());
  test::JackReceiver synth;
  ASSERT_TRUE(synth.ok());
  EXPECT_TRUE(Eventually([&] { return Find(*services, "TestSynth:midi_in (JACK)") >= 0; }, 5s));
  EXPECT_NE(services->midiOutGetSystems() & MIDI_SYSTEM_JACK, 0u);
}

TEST_F(JackOutputTest, ListShowsTheReceiverAndEndsWithOurVirtualPortAndTheSynth) {
  const auto entries = Entries(*services);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[entries.size() - 2], "Korvane:midi_out (virtual port)");
  EXPECT_EQ(entries.back(), "Korvane synth (built-in)");
  for (const auto& entry : entries) EXPECT_LE(entry.size(), MAXPNAMELEN);
  MidiOutCaps caps;
  EXPECT_EQ(services->midiOutGetDevCaps(services->midiOutGetNumDevs(), caps), MMSYSERR_BADDEVICEID);
  MidiOutDevice device;
  ASSERT_EQ(services->midiOutGetDevice(synth, device), MMSYSERR_NOERROR);
  EXPECT_EQ(device.kind, MidiOutKind::Jack);
  EXPECT_EQ(device.name, "TestSynth:midi_in");
  EXPECT_EQ(device.entry, "TestSynth:midi_in (JACK)");
  EXPECT_TRUE(device.present);
}

// The list follows the server: a port registered later gets a new identifier, one that
// goes stays listed as not present and keeps its identifier when it comes back.
TEST_F(JackOutputTest, TheListFollowsPortsAsTheyComeAndGo) {
  const auto before = Entries(*services);
  const std::uint32_t version = services->midiOutGetListVersion();
  auto later = std::make_unique<test::JackReceiver>("LateSynth");
  ASSERT_TRUE(later->ok());
  ASSERT_TRUE(Eventually([&] { return Find(*services, "LateSynth:midi_in (JACK)") >= 0; }));
  const int late = Find(*services, "LateSynth:midi_in (JACK)");
  EXPECT_GE(late, static_cast<int>(before.size()));  // appended: the others keep their ids
  EXPECT_EQ(Find(*services, "TestSynth:midi_in (JACK)"), synth);
  EXPECT_NE(services->midiOutGetListVersion(), version);

  later.reset();
  MidiOutDevice device;
  EXPECT_TRUE(Eventually([&] {
    return services->midiOutGetDevice(late, device) == MMSYSERR_NOERROR && !device.present;
  }));
  later = std::make_unique<test::JackReceiver>("LateSynth");
  EXPECT_TRUE(Eventually([&] {
    return services->midiOutGetDevice(late, device) == MMSYSERR_NOERROR && device.present;
  }));
  EXPECT_EQ(Find(*services, "LateSynth:midi_in (JACK)"), late);
}

// Two ports whose names agree in their first 32 characters: the 32-character field cuts
// them alike, the full names keep them apart.
TEST_F(JackOutputTest, LongNamesStayWholeAndDistinct) {
  // As a bridge names two ports of one keyboard.
  test::JackReceiver bridge("a2j", "USB Keystation 61 [20] (capture): USB Keystation 61 MIDI 1");
  ASSERT_TRUE(bridge.ok());
  ASSERT_NE(jack_port_register(bridge.client(),
                               "USB Keystation 61 [20] (capture): USB Keystation 61 MIDI 2",
                               JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0),
            nullptr);
  const std::string one = "a2j:USB Keystation 61 [20] (capture): USB Keystation 61 MIDI 1";
  const std::string two = "a2j:USB Keystation 61 [20] (capture): USB Keystation 61 MIDI 2";
  // PipeWire shows a new port to other clients a moment after it is registered: wait until
  // the graph holds both, so that the fresh list below is read from a settled graph.
  const auto listed = [&](const std::string& name) {
    for (unsigned id = 0, n = services->midiOutGetNumDevs(); id < n; ++id) {
      MidiOutDevice device;
      if (services->midiOutGetDevice(id, device) == MMSYSERR_NOERROR &&
          device.entry == name + " (JACK)" && device.present)
        return true;
    }
    return false;
  };
  ASSERT_TRUE(Eventually([&] { return listed(one) && listed(two); }));
  auto fresh = CreateSystemServices();
  const unsigned first = fresh->midiOutFindDevice(MidiOutKind::Jack, one);
  const unsigned second = fresh->midiOutFindDevice(MidiOutKind::Jack, two);
  ASSERT_NE(first, second);
  MidiOutDevice a, b;
  ASSERT_EQ(fresh->midiOutGetDevice(first, a), MMSYSERR_NOERROR);
  ASSERT_EQ(fresh->midiOutGetDevice(second, b), MMSYSERR_NOERROR);
  EXPECT_TRUE(a.present && b.present);  // both found, not added as remembered names
  EXPECT_EQ(a.entry, one + " (JACK)");
  EXPECT_EQ(b.entry, two + " (JACK)");
  // The 32-character field cannot tell them apart; the list does not depend on it.
  EXPECT_EQ(Entry(*fresh, first), Entry(*fresh, second));
  EXPECT_EQ(Entry(*fresh, first), "a2j:USB Keystation 61 [.. (JACK)");
}

TEST_F(JackOutputTest, TemplateResetAndCloseArriveByteForByteInOrder) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  ASSERT_NE(out, 0u);

  // Note on, program change, pitch bend and a running-status note: channel 3.
  ControlSlot slot;
  slot.Channel = 2;
  slot.Template.ByteCount = 8;
  slot.Template.Bytes = {0x90, 60, 100, 0xC0, 5, 0xE0, 0x00, 0x40};
  ASSERT_TRUE(SendTemplate(*services, out, slot));
  ASSERT_EQ(services->midiOutShortMsg(out, 0x7F3E), MMSYSERR_NOERROR);  // running status: E2 3E 7F
  ASSERT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);

  std::vector<Bytes> expected = {
      {0x92, 60, 100}, {0xC2, 5}, {0xE2, 0x00, 0x40}, {0xE2, 0x3E, 0x7F}};
  for (const auto& m : ResetMessages()) expected.push_back(m);
  ASSERT_TRUE(receiver->waitFor(expected.size()));
  std::this_thread::sleep_for(20ms);  // nothing more follows
  EXPECT_EQ(BytesOf(receiver->events()), expected);
  for (const auto& e : receiver->events())
    EXPECT_EQ(e.frame, 0u);  // each at the first frame of its cycle
}

TEST_F(JackOutputTest, EveryWordIsCutToItsMidiLength) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  // No running status yet: a data byte is refused, not sent.
  EXPECT_EQ(services->midiOutShortMsg(out, 0x00403C), MMSYSERR_INVALPARAM);
  const std::vector<std::pair<std::uint32_t, Bytes>> cases = {
      {0xFF7F3C81, {0x81, 0x3C, 0x7F}},  // note off; bits 24-31 ignored
      {0x00002A3C, {0x81, 0x3C, 0x2A}},  // running status: the word holds the two data bytes
      {0x00407FC5, {0xC5, 0x7F}},        // program change: two bytes
      {0x00000010, {0xC5, 0x10}},        // running status with a two-byte status
      {0x00FFFFD9, {}},                  // channel pressure with a data byte of 0xFF: refused
      {0x00000FF1, {0xF1, 0x0F}},        // MTC quarter frame
      {0x00000020, {}},                  // system common cleared the running status: refused
      {0x00341AF2, {0xF2, 0x1A, 0x34}},  // song position
      {0x00000AF3, {0xF3, 0x0A}},        // song select
      {0x00000000, {}},                  // nothing to continue
      {0x004020B3, {0xB3, 0x20, 0x40}},
      {0x00FFFFF8, {0xF8}},  // clock: one byte, running status kept
      {0x00000A07, {0xB3, 0x07, 0x0A}},
      {0x00000AF0, {}},  // SysEx cannot be a short message
      {0x000000F7, {}},
      {0xFFFFFFFF, {0xFF}},  // system reset: one byte
      {0x00000FF6, {0xF6}},
  };
  std::vector<Bytes> expected;
  for (const auto& [word, bytes] : cases) {
    const MMResult result = services->midiOutShortMsg(out, word);
    if (bytes.empty()) {
      EXPECT_EQ(result, MMSYSERR_INVALPARAM) << std::hex << word;
    } else {
      EXPECT_EQ(result, MMSYSERR_NOERROR) << std::hex << word;
      expected.push_back(bytes);
    }
  }
  ASSERT_TRUE(receiver->waitFor(expected.size()));
  EXPECT_EQ(BytesOf(receiver->events()), expected);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(JackOutputTest, ResetStartsTheRunningStatusAfresh) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutShortMsg(out, 0x404090), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x4041), MMSYSERR_INVALPARAM);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// Messages offered far faster than the cycles drain them: the full buffer refuses, and
// every message offered again until taken arrives once, in order. (A cycle the server
// misses loses its MIDI data in JACK itself, or hands the previous cycle's again; should
// the machine be too busy for the server, the test checks the order of what is new.)
TEST_F(JackOutputTest, AFullBufferRefusesAndNothingIsLostOrReordered) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  // At least 4000, and on until the buffer has refused: a sender that the machine holds
  // back may leave the cycles time to drain the first thousands. The numbers stay within
  // the 14 bits a numbered message carries.
  // A sender that the cycles keep up with all the same (an instrumented build on a quiet
  // machine) has the server held up for a moment halfway, as a busy machine would hold it.
  constexpr std::uint32_t kAtLeast = 4000, kAtMost = 16000, kHoldAt = kAtMost / 2;
  std::uint32_t count = 0;
  int refusals = 0;
  std::thread resume;
  const auto start = std::chrono::steady_clock::now();
  for (; count < kAtLeast || (refusals == 0 && count < kAtMost); ++count) {
    if (count == kHoldAt && refusals == 0) {
      server.pause();
      resume = std::thread([this] {
        std::this_thread::sleep_for(20ms);
        server.resume();
      });
    }
    MMResult result;
    while ((result = services->midiOutShortMsg(out, NumberedWord(count))) == MIDIERR_NOTREADY) {
      ++refusals;
      std::this_thread::sleep_for(200us);  // leaves the two cores to the server's cycles
    }
    if (result != MMSYSERR_NOERROR && resume.joinable()) resume.join();
    ASSERT_EQ(result, MMSYSERR_NOERROR);
  }
  if (resume.joinable()) resume.join();
  const auto offering = std::chrono::steady_clock::now() - start;
  EXPECT_GT(refusals, 0) << count << " offered in "
                         << std::chrono::duration<double, std::milli>(offering).count() << " ms, "
                         << receiver->xruns() << " xruns";
  const bool all = receiver->waitFor(count, 3s);
  const auto& events = receiver->events();
  if (receiver->xruns() == 0) {
    ASSERT_TRUE(all) << events.size() << " of " << count << " arrived, the first of them #"
                     << (events.empty() ? -1 : static_cast<int>(Number(events[0].bytes)));
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(events[i].bytes, Numbered(i)) << i;
    // No cycle carries more than the output's ring holds: PipeWire drops a larger one.
    std::map<std::int64_t, int> perCycle;
    for (const auto& event : events) ++perCycle[event.steadyNs];
    for (const auto& [cycle, count] : perCycle) EXPECT_LE(count, 1023);
  } else {
    std::set<std::uint32_t> seen;
    std::uint32_t last = 0;
    for (const auto& event : events) {
      const std::uint32_t number = Number(event.bytes);
      if (!seen.insert(number).second) continue;  // a missed cycle's repeat
      ASSERT_TRUE(seen.size() == 1 || number > last) << number << " after " << last;
      last = number;
    }
  }
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// Holds the output's process callback up, once it has written, until the server has
// begun its next cycle and woken it for that: the callback ends late, as one that the
// system held up does. The run that follows at once may be held up too, for `holdAfter`
// once it has written, as a thread is that the system holds up for a moment.
struct LateCycle {
  static inline std::atomic<bool> armed{false};
  static inline std::atomic<int> made{0};  // callbacks that did end in a later cycle
  static inline std::atomic<std::int64_t> holdAfterUs{0};
  static inline std::atomic<bool> holdNext{false};
  static void spin(std::chrono::microseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
    }
  }
  static void hook(jack_client_t* client, std::uint32_t written) {
    if (holdNext.exchange(false)) spin(std::chrono::microseconds(holdAfterUs.load()));
    if (written == 0 || !armed.exchange(false)) return;
    const jack_nframes_t cycle = jack_last_frame_time(client);
    const auto deadline = std::chrono::steady_clock::now() + 50ms;
    while (jack_last_frame_time(client) == cycle) {
      if (std::chrono::steady_clock::now() > deadline) return;
    }
    // A moment more: the server, having begun the cycle, has woken us for it already.
    spin(250us);
    made.fetch_add(1);
    holdNext = holdAfterUs.load() > 0;
  }
  // Installed for one scope: a test that stops at a failed assertion leaves no hook
  // behind to stall the callbacks of the tests after it (those that kill the server).
  struct Installed {
    explicit Installed(std::chrono::microseconds holdAfter = 0us) {
      holdAfterUs = holdAfter.count();
      made = 0;
      midi::JackMidiOutput::setCycleHookForTest(&hook);
    }
    ~Installed() {
      midi::JackMidiOutput::setCycleHookForTest(nullptr);
      armed = false;
      holdNext = false;
    }
  };
};

// A callback that ends after the server began the next cycle is run again at once, and
// that run clears the port before the receiver has read it: the late one's messages go
// out in a later run instead, each once and in order. Not in the run at once after it
// either: the receiver, woken when the late one ended, may read that run's port while it
// runs (here: while it is held up once it has written) and again once it has ended.
TEST_F(JackOutputTest, AMessageWrittenInALateCycleStillArrivesOnce) {
  // PipeWire's JACK tells a callback only the cycle it was woken for, and never wakes it
  // again while it runs: there is no late callback of this kind to make.
  if (test::JackServer::PipeWire()) GTEST_SKIP() << "jackd's way of running a late client";
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  constexpr std::uint32_t kLate = 20;
  for (const auto holdAfter : {0us, 300us}) {
    SCOPED_TRACE("the run after a late one held for " + std::to_string(holdAfter.count()) +
                 " us once it has written");
    receiver->clear();
    receiver->takeCycles();
    const std::uint64_t first = midi::JackMidiOutput::totals().written;
    const LateCycle::Installed hooked(holdAfter);
    for (std::uint32_t i = 0; i < kLate; ++i) {
      LateCycle::armed = true;
      ASSERT_EQ(services->midiOutShortMsg(out, NumberedWord(i)), MMSYSERR_NOERROR);
      ASSERT_TRUE(Eventually([] { return !LateCycle::armed; }));
      std::this_thread::sleep_for(5ms);  // the next ones come in cycles of their own
    }
    ASSERT_GT(LateCycle::made, 0) << "no callback was held past its cycle";
    receiver->waitFor(kLate, 1s);
    std::this_thread::sleep_for(20ms);  // nothing more follows
    std::vector<Bytes> expected;
    for (std::uint32_t i = 0; i < kLate; ++i) expected.push_back(Numbered(i));
    if (ReceiverRanTheirCycles(*receiver, first, midi::JackMidiOutput::totals().written)) {
      EXPECT_EQ(BytesOf(receiver->events()), expected)
          << LateCycle::made << " of " << kLate << " callbacks ended late";
    } else {
      ExpectInOrder(receiver->events());
    }
  }
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// The output keeps, for each message it leaves in its port, the cycle whose buffer that
// was, so that the benchmark can tell whether the receiver of a lost message ran that
// cycle at all. It must be the cycle the receiver read it in: for messages one a cycle,
// for a burst that one cycle carries, and for messages a late callback took back, which
// go out a cycle later than the one that first wrote them.
TEST_F(JackOutputTest, EachWrittenMessageIsKeptWithTheCycleThatCarriedIt) {
  struct Case {
    const char* name;
    std::uint32_t messages;
    bool burst;  // sent at once, else 5 ms apart
    bool late;   // each callback that writes is held past its cycle
  };
  const Case cases[] = {
      {"one a cycle", 12, false, false},
      {"a burst", 12, true, false},
      {"taken back by late callbacks", 12, false, true},
  };
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  std::uint32_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // PipeWire's JACK never runs a callback late in jackd's way (see above).
    if (c.late && test::JackServer::PipeWire()) continue;
    receiver->clear();
    receiver->takeCycles();
    const int xruns = receiver->xruns();
    const std::uint64_t first = midi::JackMidiOutput::totals().written;
    {
      const LateCycle::Installed hooked;
      for (std::uint32_t i = 0; i < c.messages; ++i) {
        LateCycle::armed = c.late;
        ASSERT_EQ(services->midiOutShortMsg(out, NumberedWord(number++)), MMSYSERR_NOERROR);
        if (c.late) {
          ASSERT_TRUE(Eventually([] { return !LateCycle::armed; }));
        }
        if (!c.burst) std::this_thread::sleep_for(5ms);
      }
    }
    const bool all = receiver->waitFor(c.messages, 1s);
    std::this_thread::sleep_for(20ms);  // an xrun is told a moment after its cycle
    ASSERT_EQ(midi::JackMidiOutput::totals().written - first, c.messages);
    // A receiver that missed a cycle lost it, or read it in a later one: nothing to compare.
    if (receiver->xruns() != xruns || !ReceiverRanTheirCycles(*receiver, first, first + c.messages))
      continue;
    ASSERT_TRUE(all);
    const auto& events = receiver->events();
    ASSERT_EQ(events.size(), c.messages);
    std::set<std::uint32_t> cycles;
    for (std::uint32_t i = 0; i < c.messages; ++i) {
      EXPECT_EQ(midi::JackMidiOutput::writtenInCycle(first + i), events[i].cycle) << "#" << i;
      cycles.insert(events[i].cycle);
    }
    // Messages 5 ms apart span several cycles (PipeWire's are longer than jackd's 1.3 ms).
    if (!c.burst) {
      EXPECT_GT(cycles.size(), 1u);
    }
  }
  // A message not written yet has no cycle.
  EXPECT_FALSE(midi::JackMidiOutput::writtenInCycle(midi::JackMidiOutput::totals().written));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}
// A server that stops running cycles (here: stopped by a signal) fills the buffer: the
// output refuses at once instead of waiting, and takes messages again once it runs.
TEST_F(JackOutputTest, AStalledServerGivesRefusalsNotAWait) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  server.pause();
  std::this_thread::sleep_for(20ms);
  std::uint32_t taken = 0;
  MMResult result = MMSYSERR_NOERROR;
  // The refusals' time alone: a wait for the paused server would never end, and a loaded
  // machine may hold this thread up for a while anywhere in the sends before them.
  std::chrono::steady_clock::duration refusing{};
  while (taken < 100000) {
    const auto sent = std::chrono::steady_clock::now();
    result = services->midiOutShortMsg(out, NumberedWord(taken));
    if (result != MMSYSERR_NOERROR) {
      refusing = std::chrono::steady_clock::now() - sent;
      break;
    }
    ++taken;
  }
  EXPECT_EQ(result, MIDIERR_NOTREADY);
  EXPECT_GE(taken, 500u);
  EXPECT_LT(taken, 5000u);
  const auto offered = std::chrono::steady_clock::now();
  EXPECT_EQ(OfferShortMsg(*services, out, 0x00B0), MIDIERR_NOTREADY);  // the engine's bound ends it
  refusing += std::chrono::steady_clock::now() - offered;
  std::printf("the refusals took %.3f ms\n",
              std::chrono::duration<double, std::milli>(refusing).count());
  EXPECT_LT(refusing, 500ms);
  server.resume();
  EXPECT_TRUE(RunsAgain(*services, out, *receiver));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(JackOutputTest, AKilledServerGivesRefusalsAndErrorTextsNeverACrashOrHang) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
  ASSERT_TRUE(receiver->waitFor(1));

  server.stop(SIGKILL);
  const auto start = std::chrono::steady_clock::now();
  MMResult result = MMSYSERR_NOERROR;
  while (std::chrono::steady_clock::now() - start < 10s) {
    result = OfferShortMsg(*services, out, 0x003C80);
    if (result == MIDIERR_NODEVICE) break;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(result, MIDIERR_NODEVICE);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  char text[255];
  ASSERT_EQ(services->midiOutGetErrorText(result, text, sizeof text), MMSYSERR_NOERROR);
  EXPECT_NE(std::string(text).find("JACK server stopped"), std::string::npos) << text;

  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);

  // A lost output has nothing sounding through it: its reset and close say nothing.
  const auto closing = std::chrono::steady_clock::now();
  EXPECT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 2s);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x003C80), MMSYSERR_INVALHANDLE);
  // The device stays listed, not present; opening it now gives an output that waits for
  // it. (libjack frees the clients of a dead server at the next opening: ours were
  // closed by the layer, the receiver's is closed here.)
  receiver.reset();
  ASSERT_TRUE(Eventually([&] { return !Present(*services, synth); }));
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x003C80), MIDIERR_NODEVICE);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// Waits until the output, whose server was killed, reports it gone.
MMResult WaitUntilGone(MultimediaServices& services, MidiOutHandle out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  MMResult result = MMSYSERR_NOERROR;
  while (std::chrono::steady_clock::now() < deadline &&
         (result = services.midiOutShortMsg(out, 0x003C80)) != MIDIERR_NODEVICE)
    std::this_thread::sleep_for(1ms);
  return result;
}

// libjack frees every client of a dead server when the next client is opened; the layer
// closes its dead clients before, so the dead output's close is still safe afterwards.
TEST_F(JackOutputTest, AnOpenAfterTheServerDiedLeavesTheDeadOutputSafeToClose) {
  MidiOutHandle dead = 0, other = 0;
  ASSERT_EQ(services->midiOutOpen(&dead, synth), MMSYSERR_NOERROR);
  server.stop(SIGKILL);
  ASSERT_EQ(WaitUntilGone(*services, dead), MIDIERR_NODEVICE);
  receiver.reset();  // the test's own client: closed before any opening, like ours
  ASSERT_TRUE(Eventually([&] { return !Present(*services, synth); }));
  EXPECT_EQ(services->midiOutOpen(&other, synth), MMSYSERR_NOERROR);  // waits for the port
  EXPECT_EQ(services->midiOutShortMsg(dead, 0x003C80), MIDIERR_NODEVICE);
  EXPECT_EQ(services->midiOutClose(dead), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutClose(other), MMSYSERR_NOERROR);
}

TEST_F(JackOutputTest, AfterTheServerIsBackTheSameEntryOpensAgain) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  server.stop(SIGKILL);
  ASSERT_EQ(WaitUntilGone(*services, out), MIDIERR_NODEVICE);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  receiver.reset();
  ASSERT_TRUE(ForgetsTheServer(*services));

  ASSERT_TRUE(server.start());
  receiver = std::make_unique<test::JackReceiver>();
  ASSERT_TRUE(receiver->ok());
  ASSERT_TRUE(Eventually([&] { return Present(*services, synth); }, 5s));
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Connected);
  ASSERT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
  ASSERT_TRUE(receiver->waitFor(1));
  EXPECT_EQ(BytesOf(receiver->events()), (std::vector<Bytes>{{0x90, 0x3C, 0x7F}}));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// How long after `since` the output carried a message to the receiver again, offering one
// every few milliseconds; nullopt when it did not within 10 s.
std::optional<std::chrono::milliseconds> FlowsAgain(MultimediaServices& services, MidiOutHandle out,
                                                    test::JackReceiver& receiver,
                                                    std::chrono::steady_clock::time_point since) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    services.midiOutShortMsg(out, 0x7F3C90);
    if (receiver.waitFor(1, 5ms)) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - since);
    }
  }
  return std::nullopt;
}

// The server killed during play and started again under its name, with the same synth:
// the same handle carries MIDI again, with nothing done by the user, within 3 s.
TEST_F(JackOutputTest, AfterTheServerRestartsTheOutputCarriesOnByItself) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  server.stop(SIGKILL);
  ASSERT_EQ(WaitUntilGone(*services, out), MIDIERR_NODEVICE);
  receiver.reset();
  ASSERT_TRUE(Eventually([&] { return services->midiOutGetState(out) == MidiOutState::Lost; }));
  ASSERT_TRUE(ForgetsTheServer(*services));

  ASSERT_TRUE(server.start());
  receiver = std::make_unique<test::JackReceiver>();
  ASSERT_TRUE(receiver->ok());
  const auto back = std::chrono::steady_clock::now();
  const auto after = FlowsAgain(*services, out, *receiver, back);
  ASSERT_TRUE(after.has_value());
  std::printf("MIDI flows again %lld ms after the server is back\n",
              static_cast<long long>(after->count()));
  EXPECT_LT(*after, 3s);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Connected);
  EXPECT_EQ(receiver->events().front().bytes, (Bytes{0x90, 0x3C, 0x7F}));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// The synth quits and starts again while the server runs: the output is lost meanwhile
// (messages dropped, no refusal that would hold the sender), then connected again.
TEST_F(JackOutputTest, AfterTheDestinationRestartsTheOutputCarriesOnByItself) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  receiver.reset();
  ASSERT_TRUE(Eventually([&] { return services->midiOutGetState(out) == MidiOutState::Lost; }));
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MIDIERR_NODEVICE);

  receiver = std::make_unique<test::JackReceiver>();
  ASSERT_TRUE(receiver->ok());
  const auto after = FlowsAgain(*services, out, *receiver, std::chrono::steady_clock::now());
  ASSERT_TRUE(after.has_value());
  std::printf("MIDI flows again %lld ms after the synth is back\n",
              static_cast<long long>(after->count()));
  EXPECT_LT(*after, 3s);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Connected);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// A remembered output whose program is not running yet: found by name, listed as not
// present, opened at once, and connected as soon as its port appears.
TEST_F(JackOutputTest, ARememberedOutputConnectsWhenItsPortAppears) {
  const unsigned id = services->midiOutFindDevice(MidiOutKind::Jack, "LaterSynth:midi_in");
  ASSERT_NE(id, kNoMidiDevice);
  EXPECT_EQ(services->midiOutFindDevice(MidiOutKind::Jack, "LaterSynth:midi_in"), id);
  EXPECT_FALSE(Present(*services, static_cast<int>(id)));
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, id), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);

  test::JackReceiver later("LaterSynth");
  ASSERT_TRUE(later.ok());
  const auto after = FlowsAgain(*services, out, later, std::chrono::steady_clock::now());
  ASSERT_TRUE(after.has_value());
  EXPECT_LT(*after, 3s);
  EXPECT_TRUE(Present(*services, static_cast<int>(id)));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(JackOutputTest, OurVirtualPortIsThereForOthersToConnect) {
  const int id = Find(*services, "Korvane:midi_out (virtual port)");
  ASSERT_GE(id, 0);
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, id), MMSYSERR_NOERROR);
  // Another client sees the new port a moment after the open (at once on jackd).
  ASSERT_TRUE(Eventually([&] { return receiver->connectFrom("Korvane:midi_out"); }));
  // A connection made by someone else carries messages once the server runs its graph
  // with it: once both ends see it, a few cycles later.
  jack_port_t* ours = jack_port_by_name(receiver->client(), "Korvane:midi_out");
  ASSERT_TRUE(
      Eventually([&] { return ours && jack_port_connected_to(ours, "TestSynth:midi_in"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(services->midiOutShortMsg(out, 0x0205C1), MMSYSERR_NOERROR);
  ASSERT_TRUE(receiver->waitFor(1));
  EXPECT_EQ(BytesOf(receiver->events()), (std::vector<Bytes>{{0xC1, 0x05}}));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(JackOutputTest, AppearsAsClientKorvaneWithOneOutputPort) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  // Another client sees the new port a moment after the open (at once on jackd).
  const auto ours = [&] {
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(receiver->client(), "^Korvane:", nullptr, 0)) {
      for (const char** p = ports; *p; ++p) names.emplace_back(*p);
      jack_free(ports);
    }
    return names;
  };
  EXPECT_TRUE(Eventually([&] { return ours() == std::vector<std::string>{"Korvane:midi_out"}; }))
      << ours().size();
  jack_port_t* port = jack_port_by_name(receiver->client(), "Korvane:midi_out");
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(jack_port_flags(port) & JackPortIsOutput);
  EXPECT_TRUE(Eventually([&] { return jack_port_connected_to(port, "TestSynth:midi_in") != 0; }));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_TRUE(Eventually([&] {  // gone with the close
    return jack_port_by_name(receiver->client(), "Korvane:midi_out") == nullptr;
  }));
}

// Two outputs open at once are two ports of the one client: each carries its own
// messages to its own destination, and closing one leaves the other playing.
TEST_F(JackOutputTest, TwoOutputsAtOnceAreTwoPortsOfTheOneClient) {
  test::JackReceiver other("OtherSynth", "midi_in");
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(Eventually([&] { return Find(*services, "OtherSynth:midi_in (JACK)") >= 0; }));
  MidiOutHandle first = 0, second = 0;
  ASSERT_EQ(services->midiOutOpen(&first, synth), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutOpen(&second, Find(*services, "OtherSynth:midi_in (JACK)")),
            MMSYSERR_NOERROR);
  const auto ours = [&] {
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(receiver->client(), "^Korvane:", nullptr, 0)) {
      for (const char** p = ports; *p; ++p) names.emplace_back(*p);
      jack_free(ports);
    }
    return names;
  };
  EXPECT_TRUE(Eventually([&] {
    return ours() == std::vector<std::string>{"Korvane:midi_out", "Korvane:midi_out-2"};
  }));
  ASSERT_EQ(services->midiOutShortMsg(first, 0x0101C1), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutShortMsg(second, 0x0202C2), MMSYSERR_NOERROR);
  ASSERT_TRUE(receiver->waitFor(1));
  ASSERT_TRUE(other.waitFor(1));
  EXPECT_EQ(BytesOf(receiver->events()), (std::vector<Bytes>{{0xC1, 0x01}}));
  EXPECT_EQ(BytesOf(other.events()), (std::vector<Bytes>{{0xC2, 0x02}}));
  EXPECT_EQ(services->midiOutClose(first), MMSYSERR_NOERROR);
  other.clear();
  ASSERT_EQ(services->midiOutShortMsg(second, 0x0303C2), MMSYSERR_NOERROR);
  ASSERT_TRUE(other.waitFor(1));
  EXPECT_EQ(BytesOf(other.events()), (std::vector<Bytes>{{0xC2, 0x03}}));
  EXPECT_EQ(services->midiOutClose(second), MMSYSERR_NOERROR);
  EXPECT_TRUE(Eventually([&] { return ours().empty(); }));
}

// A port that went while the list showed it: its entry waits for it instead of failing.
TEST_F(JackOutputTest, ADestinationThatVanishedIsWaitedFor) {
  receiver.reset();
  ASSERT_TRUE(Eventually([&] { return !Present(*services, synth); }));
  MidiOutHandle out = 0;
  EXPECT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(JackOutputTest, StaleAndUnknownHandlesAreRefused) {
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, synth), MMSYSERR_NOERROR);
  ASSERT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x90), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(services->midiOutReset(out), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(services->midiOutShortMsg(0, 0x90), MMSYSERR_INVALHANDLE);
  MidiOutHandle again = 0;
  ASSERT_EQ(services->midiOutOpen(&again, synth), MMSYSERR_NOERROR);
  EXPECT_NE(again, out);  // handles are never reused
  EXPECT_EQ(services->midiOutOpen(nullptr, synth), MMSYSERR_INVALPARAM);
  EXPECT_EQ(services->midiOutOpen(&out, 999), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(services->midiOutClose(again), MMSYSERR_NOERROR);
}

TEST_F(JackOutputTest, EveryCodeTheLayerReturnsHasAText) {
  std::set<std::string> texts;
  for (const MMResult code :
       {MMSYSERR_ERROR,       MMSYSERR_BADDEVICEID, MMSYSERR_NOTENABLED, MMSYSERR_ALLOCATED,
        MMSYSERR_INVALHANDLE, MMSYSERR_NODRIVER,    MMSYSERR_NOMEM,      MMSYSERR_INVALPARAM,
        MIDIERR_NOTREADY,     MIDIERR_NODEVICE,     KVERR_JACK_NOSERVER, KVERR_JACK_SERVER,
        KVERR_JACK_VERSION,   KVERR_JACK_SHM,       KVERR_JACK_CLIENT,   KVERR_JACK_PORT,
        KVERR_JACK_ACTIVATE,  KVERR_JACK_CONNECT,   KVERR_NODESTINATION, KVERR_ALSA_NOSEQ,
        KVERR_ALSA_DRIVER,    KVERR_ALSA_SYSTEM,    KVERR_ALSA_OTHER,    MIDIERR_NOSOUNDFONT,
        MIDIERR_NOAUDIO}) {
    char text[255] = "untouched";
    EXPECT_EQ(services->midiOutGetErrorText(code, text, sizeof text), MMSYSERR_NOERROR) << code;
    EXPECT_GT(std::strlen(text), 10u);
    EXPECT_LT(std::strlen(text), 255u);
    EXPECT_TRUE(texts.insert(text).second) << "shared text: " << text;  // each says its cause
  }
  char small[8];
  EXPECT_EQ(services->midiOutGetErrorText(MIDIERR_NODEVICE, small, sizeof small), MMSYSERR_NOERROR);
  EXPECT_EQ(std::strlen(small), 7u);
  char text[255];
  EXPECT_NE(services->midiOutGetErrorText(300, text, sizeof text), MMSYSERR_NOERROR);
  EXPECT_NE(services->midiOutGetErrorText(MIDIERR_NODEVICE, text, 0), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace korvane
