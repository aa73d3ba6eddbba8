// SPDX-License-Identifier: GPL-3.0-or-later
// The real MIDI input against a real JACK server (dummy driver) and a real JACK client that
// sends, as a keyboard or a drum machine would: what its port lists, what reaches the
// receiver, a source remembered before it is there and across a server's restart, and an
// incoming clock driving the tempo clock at 90 and 140 beats a minute.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/JackSender.h"
#include "support/JackServer.h"
#include "support/Soon.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` holds (five seconds at most): a real loop, which takes
// each wake-up as it comes, unlike QTest's waits, which sleep between their looks.
bool RunUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer look, limit;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  look.start(1);
  limit.start(5000);
  if (!done()) loop.exec();
  return done();
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Received {
  std::uint32_t word;
  std::int64_t atNs;
  std::int64_t deliveredNs;
};

class RecordingTarget : public MidiInTarget {
 public:
  void midiInMessage(std::uint32_t message, std::int64_t atNs) override {
    received.push_back({message, atNs, NowNs()});
  }
  std::vector<std::uint32_t> words() const {
    std::vector<std::uint32_t> w;
    for (const auto& r : received) w.push_back(r.word);
    return w;
  }
  std::vector<Received> received;
};

std::vector<std::string> InputEntries(MultimediaServices& services) {
  std::vector<std::string> entries;
  MidiInDevice device;
  for (unsigned id = 0; id < services.midiInGetNumDevs(); ++id)
    if (services.midiInGetDevice(id, device) == MMSYSERR_NOERROR && device.present)
      entries.push_back(device.entry);
  return entries;
}

std::vector<std::string> OutputEntries(MultimediaServices& services) {
  std::vector<std::string> entries;
  MidiOutDevice device;
  for (unsigned id = 0; id < services.midiOutGetNumDevs(); ++id)
    if (services.midiOutGetDevice(id, device) == MMSYSERR_NOERROR && device.present)
      entries.push_back(device.entry);
  return entries;
}

bool Contains(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

class JackInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.start()) GTEST_SKIP() << "jackd could not be started";
    services = CreateSystemServices();
  }
  void TearDown() override {
    if (handle) services->midiInClose(handle);
    sender.reset();
    services.reset();
  }
  // The sender's port, once the services list it.
  unsigned sourceId() {
    const std::string entry = sender->portName() + " (JACK)";
    EXPECT_SOON(Contains(InputEntries(*services), entry));
    return services->midiInFindDevice(MidiInKind::Jack, sender->portName());
  }
  void makeSender() {
    sender = std::make_unique<test::JackSender>();
    ASSERT_TRUE(sender->ok());
  }

  test::JackServer server;
  std::unique_ptr<MultimediaServices> services;
  std::unique_ptr<test::JackSender> sender;
  RecordingTarget target;
  MidiInHandle handle = 0;
};

TEST_F(JackInput, ListsTheServersSourcesAndOurOwnPortButNeverOursAsAnOutput) {
  makeSender();
  sourceId();
  EXPECT_TRUE(Contains(InputEntries(*services), "Korvane:midi_in (virtual port)"));
  // Our own output is no source, and our own input no destination, once both exist.
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(
                &out, services->midiOutFindDevice(MidiOutKind::Virtual, "Korvane:midi_out")),
            MMSYSERR_NOERROR);
  ASSERT_EQ(
      services->midiInOpen(
          &handle, services->midiInFindDevice(MidiInKind::Virtual, "Korvane:midi_in"), target),
      MMSYSERR_NOERROR);
  QTest::qWait(700);  // the keeper has read the ports again
  for (const std::string& entry : InputEntries(*services))
    EXPECT_EQ(entry.find("Korvane:midi_out"), std::string::npos) << entry;
  for (const std::string& entry : OutputEntries(*services))
    EXPECT_EQ(entry.find("Korvane:midi_in"), std::string::npos) << entry;
  services->midiOutClose(out);
}

TEST_F(JackInput, ChannelMessagesReachTheTargetInOrderAndTheRestIsPassedOver) {
  makeSender();
  ASSERT_EQ(services->midiInOpen(&handle, sourceId(), target), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiInGetState(handle), MidiOutState::Connected);
  // What a keyboard sends between its notes: active sensing, a clock that nothing follows,
  // a system exclusive message, a song position.
  const std::vector<std::vector<std::uint8_t>> sent = {{0x90, 60, 100},
                                                       {0xFE},
                                                       {0xB3, 74, 127},
                                                       {0xF8},
                                                       {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                                                       {0xE0, 0x00, 0x40},
                                                       {0xF2, 0, 0},
                                                       {0xC9, 5},
                                                       {0xD1, 64},
                                                       {0x80, 60, 0}};
  for (const auto& bytes : sent) sender->send(bytes);
  EXPECT_SOON_EQ(target.received.size(), 6u);
  EXPECT_EQ(target.words(), (std::vector<std::uint32_t>{0x00643C90, 0x007F4AB3, 0x004000E0,
                                                        0x000005C9, 0x000040D1, 0x00003C80}));
  // Each message's time is when it came, no later than when it was handed over.
  for (const Received& r : target.received) {
    EXPECT_LE(r.atNs, r.deliveredNs);
    EXPECT_LT(r.deliveredNs - r.atNs, 1'000'000'000);
  }
  ASSERT_EQ(services->midiInClose(handle), MMSYSERR_NOERROR);
  handle = 0;
  sender->send({0x90, 62, 100});
  QTest::qWait(100);
  EXPECT_EQ(target.received.size(), 6u);  // nothing reaches a closed input's target
}

TEST_F(JackInput, OurOwnPortTakesWhatOthersConnectToIt) {
  makeSender();
  ASSERT_EQ(
      services->midiInOpen(
          &handle, services->midiInFindDevice(MidiInKind::Virtual, "Korvane:midi_in"), target),
      MMSYSERR_NOERROR);
  ASSERT_TRUE(sender->connectTo("Korvane:midi_in"));
  QTest::qWait(50);
  sender->send({0x91, 64, 90});
  EXPECT_SOON_EQ(target.words(), std::vector<std::uint32_t>{0x005A4091});
}

TEST_F(JackInput, ARememberedSourceIsListenedToOnceItAppears) {
  const unsigned id = services->midiInFindDevice(MidiInKind::Jack, "TestKeys:out");
  ASSERT_NE(id, kNoMidiDevice);
  ASSERT_EQ(services->midiInOpen(&handle, id, target), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiInGetState(handle), MidiOutState::Lost);
  makeSender();
  EXPECT_SOON_EQ(services->midiInGetState(handle), MidiOutState::Connected);
  sender->send({0x90, 48, 1});
  EXPECT_SOON_EQ(target.words(), std::vector<std::uint32_t>{0x00013090});
}

TEST_F(JackInput, TheInputIsKeptAcrossAServerRestart) {
  makeSender();
  ASSERT_EQ(services->midiInOpen(&handle, sourceId(), target), MMSYSERR_NOERROR);
  sender->send({0x90, 60, 100});
  EXPECT_SOON_EQ(target.received.size(), 1u);
  server.stop(SIGKILL);
  EXPECT_SOON_EQ(services->midiInGetState(handle), MidiOutState::Lost);
  // Until the services have closed their clients of the dead server, no client may open.
  EXPECT_SOON(!(services->midiOutGetSystems() & MIDI_SYSTEM_JACK));
  sender.reset();
  ASSERT_TRUE(server.start());
  makeSender();
  EXPECT_SOON_EQ(services->midiInGetState(handle), MidiOutState::Connected);
  sender->send({0x80, 60, 0});
  EXPECT_SOON_EQ(target.received.size(), 2u);
  EXPECT_EQ(target.received.back().word, 0x00003C80u);
}

// The tempo clock's ticks, as an arpeggiator asks for them: one at each sixteenth.
class TickRecorder : public ClockTarget {
 public:
  explicit TickRecorder(MultimediaServices& services) : services_(services) {}
  void clockTick(std::uint32_t generation, std::int64_t position) override {
    ticks.push_back({position, NowNs()});
    next = (position / step + 1) * step;
    services_.clockWakeAt(generation, next);
  }
  void clockStopped() override { ++stops; }
  struct Tick {
    std::int64_t position;
    std::int64_t atNs;
  };
  static constexpr std::int64_t step = kTicksPerQuarter / 4;
  std::vector<Tick> ticks;
  std::int64_t next = 0;
  int stops = 0;

 private:
  MultimediaServices& services_;
};

std::int64_t Percentile(std::vector<std::int64_t> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

class IncomingClock : public JackInput, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(IncomingClock, DrivesTheTempoClockPulseByPulseAndItsStopHaltsIt) {
  const std::uint32_t tempo = GetParam();
  makeSender();
  services->clockFollowInput(true);
  ASSERT_EQ(services->midiInOpen(&handle, sourceId(), target), MMSYSERR_NOERROR);
  TickRecorder ticks(*services);
  services->clockSetTarget(&ticks);
  services->clockBegin(1, true);
  EXPECT_SOON_EQ(ticks.ticks.size(), 1u);
  ticks.ticks.clear();
  sender->takePulses();
  const int xrunsBefore = sender->xruns();
  // Start, then two beats and a quarter of pulses.
  sender->send({0xFA});
  QTest::qWait(20);  // Start goes before the first pulse
  sender->clock(tempo);
  EXPECT_TRUE(RunUntil([&] { return ticks.ticks.size() >= 9; }));
  std::vector<test::JackSender::Pulse> pulses;
  EXPECT_SOON((pulses = sender->takePulses(), !pulses.empty()));
  // The first pulse after Start is position 0: each sixteenth's tick comes with its sixth
  // pulse, a few milliseconds after the JACK cycle that brought it began: nothing can
  // know of a pulse before its cycle runs.
  std::vector<std::int64_t> afterCycle, afterFrame;
  for (const auto& tick : ticks.ticks) {
    const auto index = static_cast<std::size_t>(tick.position / kTicksPerPulse);
    if (tick.position == 0 || index >= pulses.size()) continue;
    // Where a cycle brings two pulses (140 BPM on 1024 frames), the tick says it stands
    // at the second.
    EXPECT_LE(tick.position % TickRecorder::step, 2 * kTicksPerPulse) << tick.position;
    afterCycle.push_back(tick.atNs - sender->steadyNsOf(pulses[index].cycle));
    afterFrame.push_back(tick.atNs - sender->steadyNsOf(pulses[index].frame));
  }
  ASSERT_GE(afterCycle.size(), 6u);
  std::printf(
      "incoming clock at %.0f BPM, %u-frame cycles: tick after its pulse's cycle began "
      "median %.2f ms, worst %.2f ms; after the pulse's own frame median %.2f ms "
      "(%zu ticks)\n",
      tempo / 100.0, sender->cycleFrames(), Percentile(afterCycle, 0.5) / 1e6,
      Percentile(afterCycle, 1.0) / 1e6, Percentile(afterFrame, 0.5) / 1e6, afterCycle.size());
  // Each tick with its own pulse: none before its cycle ran (the pace's rounding aside),
  // none a pulse's worth or more after it, as one on the clock's own 120 BPM would be.
  // A cycle the server missed drops its MIDI: a pulse lost there puts the ticks after it a
  // whole pulse late, each still shortly after a pulse's cycle.
  const double pulseNs = 60e9 / (tempo / 100.0) / 24;
  const int missed = sender->xruns() - xrunsBefore;
  if (missed == 0) {
    EXPECT_GT(Percentile(afterCycle, 0.0), -1'000'000);
    EXPECT_LT(Percentile(afterCycle, 1.0), pulseNs);
  } else {
    // A missed cycle also moves the server's clock against ours, by up to a cycle or two:
    // the earliest bound holds only for the runs without one.
    std::printf("the server missed %d cycles\n", missed);
    EXPECT_LT(Percentile(afterCycle, 0.5), pulseNs);
    for (const std::int64_t late : afterCycle)
      EXPECT_LT(std::fmod(static_cast<double>(late), pulseNs), pulseNs / 2) << late;
  }
  const double expectedNs = 60e9 / (tempo / 100.0) / 4;
  // Stop: the clock says so, and no tick comes until it goes on.
  sender->send({0xFC});
  EXPECT_SOON_EQ(ticks.stops, 1);
  const std::size_t stoppedAt = ticks.ticks.size();
  QTest::qWait(static_cast<int>(expectedNs / 1e6 * 3));
  EXPECT_EQ(ticks.ticks.size(), stoppedAt);
  // Continue: it goes on from where it stopped.
  const std::int64_t waiting = ticks.next;
  sender->send({0xFB});
  EXPECT_TRUE(RunUntil([&] { return ticks.ticks.size() > stoppedAt; }));
  EXPECT_GE(ticks.ticks[stoppedAt].position, waiting);
  EXPECT_LT(ticks.ticks[stoppedAt].position, waiting + kTicksPerPulse);
  sender->clock(0);
  services->clockSetTarget(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tempos, IncomingClock, ::testing::Values(9000u, 14000u),
                         [](const auto& info) { return std::to_string(info.param / 100) + "Bpm"; });

TEST_F(JackInput, ATempoChangeOfTheIncomingClockIsFollowedWithinAFewPulses) {
  makeSender();
  services->clockFollowInput(true);
  ASSERT_EQ(services->midiInOpen(&handle, sourceId(), target), MMSYSERR_NOERROR);
  TickRecorder ticks(*services);
  services->clockSetTarget(&ticks);
  services->clockBegin(1, true);
  EXPECT_SOON_EQ(ticks.ticks.size(), 1u);
  sender->send({0xFA});
  QTest::qWait(20);
  sender->clock(9000);
  EXPECT_TRUE(RunUntil([&] { return ticks.ticks.size() >= 5; }));
  sender->clock(14000);
  const std::size_t changed = ticks.ticks.size();
  EXPECT_TRUE(RunUntil([&] { return ticks.ticks.size() >= changed + 10; }));
  // After a beat at the new tempo the sixteenths come about 107 ms apart, not 167.
  const auto& t = ticks.ticks;
  const double gap = static_cast<double>(t.back().atNs - t[t.size() - 5].atNs) / 4e6;
  EXPECT_LT(gap, (60e3 / 140 / 4 + 60e3 / 90 / 4) / 2) << gap;
  sender->clock(0);
  services->clockSetTarget(nullptr);
}

TEST_F(JackInput, ANotFollowedClockLeavesTheTempoClockOnItsOwnTempo) {
  makeSender();
  ASSERT_EQ(services->midiInOpen(&handle, sourceId(), target), MMSYSERR_NOERROR);
  TickRecorder ticks(*services);
  services->clockSetTarget(&ticks);
  services->clockSetTempo(12000);
  sender->send({0xFC});  // a Stop that nothing follows
  sender->clock(6000);
  services->clockBegin(1, true);
  EXPECT_TRUE(RunUntil([&] { return ticks.ticks.size() >= 6; }));
  const auto& t = ticks.ticks;
  // 125 ms apart on its own 120 BPM, not 250 as the incoming 60 BPM would have them.
  EXPECT_LT(static_cast<double>(t[5].atNs - t[1].atNs) / 4e6, (125 + 250) / 2.0);
  EXPECT_EQ(ticks.stops, 0);
  EXPECT_TRUE(target.received.empty());  // and the clock is no channel message
  sender->clock(0);
  services->clockSetTarget(nullptr);
}

}  // namespace
}  // namespace korvane
