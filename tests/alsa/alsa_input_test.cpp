// SPDX-License-Identifier: GPL-3.0-or-later
// The real MIDI input on a real ALSA sequencer, with a second process that sends as a
// keyboard would (alsa_peer --send): what the list shows, what reaches the receiver, our own
// input port, a source that goes and comes back, and its clock driving the tempo clock.
// Runs with the output's tests in tests/alsa/run-vm's virtual machine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/AlsaPeer.h"
#include "support/AlsaSequencer.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using Bytes = test::AlsaPeer::Bytes;

// The delivery runs from a Qt event loop, as in the window and the rig.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "alsa_input_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
  QEventLoop loop;
  QTimer look, limit;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  look.start(2);
  limit.start(ms);
  if (!done()) loop.exec();
  return done();
}

class Received : public MidiInTarget {
 public:
  void midiInMessage(std::uint32_t message, std::int64_t) override { words.push_back(message); }
  std::vector<std::uint32_t> words;
};

class Ticks : public ClockTarget {
 public:
  explicit Ticks(MultimediaServices& services) : services_(services) {}
  void clockTick(std::uint32_t generation, std::int64_t position) override {
    positions.push_back(position);
    services_.clockWakeAt(generation, position + kTicksPerQuarter / 4);
  }
  void clockStopped() override { ++stops; }
  std::vector<std::int64_t> positions;
  int stops = 0;

 private:
  MultimediaServices& services_;
};

std::vector<std::string> InputEntries(MultimediaServices& services) {
  std::vector<std::string> entries;
  MidiInDevice device;
  for (unsigned id = 0; id < services.midiInGetNumDevs(); ++id)
    if (services.midiInGetDevice(id, device) == MMSYSERR_NOERROR && device.present)
      entries.push_back(device.entry);
  return entries;
}

bool Listed(MultimediaServices& services, const std::string& entry) {
  const auto entries = InputEntries(services);
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

class AlsaInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(seq.ok()) << "no ALSA sequencer";
    services = CreateSystemServices();
  }
  void TearDown() override {
    if (handle) services->midiInClose(handle);
    keys.reset();
    services.reset();
  }
  // A keyboard's port, "Keys:out", and the input listening to it.
  void listenToKeys() {
    keys = std::make_unique<test::AlsaPeer>("Keys", "out", std::vector<std::string>{"--send"});
    ASSERT_TRUE(keys->ok());
    // The keeper reads the sequencer's ports every second.
    ASSERT_TRUE(RunUntil([&] { return Listed(*services, "Keys:out (ALSA)"); }));
    const unsigned id = services->midiInFindDevice(MidiInKind::Alsa, "Keys:out");
    ASSERT_EQ(services->midiInOpen(&handle, id, target), MMSYSERR_NOERROR);
    ASSERT_EQ(services->midiInGetState(handle), MidiOutState::Connected);
  }

  test::AlsaSequencer seq;
  std::unique_ptr<MultimediaServices> services;
  std::unique_ptr<test::AlsaPeer> keys;
  Received target;
  MidiInHandle handle = 0;
};

TEST_F(AlsaInputTest, ListsTheReadablePortsAndOurOwnButNeverOursAsASourceOrDestination) {
  listenToKeys();
  EXPECT_TRUE(Listed(*services, "Korvane:midi_in (virtual port)"));
  EXPECT_TRUE(Listed(*services, "Midi Through:Midi Through Port-0 (ALSA)"));
  // Our own output port is readable, our own input port writable: neither comes back.
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(
                &out, services->midiOutFindDevice(MidiOutKind::Virtual, "Korvane:midi_out")),
            MMSYSERR_NOERROR);
  MidiInHandle own = 0;
  ASSERT_EQ(services->midiInOpen(
                &own, services->midiInFindDevice(MidiInKind::Virtual, "Korvane:midi_in"), target),
            MMSYSERR_NOERROR);
  RunUntil([] { return false; }, 1500);  // the keeper has read the ports again
  for (const std::string& entry : InputEntries(*services))
    EXPECT_EQ(entry.find("Korvane:midi_out (ALSA)"), std::string::npos) << entry;
  MidiOutDevice device;
  for (unsigned id = 0; id < services->midiOutGetNumDevs(); ++id) {
    if (services->midiOutGetDevice(id, device) == MMSYSERR_NOERROR) {
      EXPECT_EQ(device.entry.find("Korvane:midi_in"), std::string::npos) << device.entry;
    }
  }
  services->midiInClose(own);
  services->midiOutClose(out);
}

TEST_F(AlsaInputTest, ChannelMessagesReachTheTargetInOrder) {
  listenToKeys();
  for (const Bytes& bytes : std::vector<Bytes>{{0x90, 60, 100},
                                               {0xB2, 74, 127},
                                               {0xE0, 0x00, 0x40},
                                               {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                                               {0xC3, 9},
                                               {0x80, 60, 0}})
    keys->send(bytes);
  ASSERT_TRUE(RunUntil([&] { return target.words.size() >= 5; }));
  RunUntil([] { return false; }, 100);
  EXPECT_EQ(target.words, (std::vector<std::uint32_t>{0x00643C90, 0x007F4AB2, 0x004000E0,
                                                      0x000009C3, 0x00003C80}));
}

TEST_F(AlsaInputTest, OurOwnPortTakesWhatAnotherProgramSendsToIt) {
  ASSERT_EQ(
      services->midiInOpen(
          &handle, services->midiInFindDevice(MidiInKind::Virtual, "Korvane:midi_in"), target),
      MMSYSERR_NOERROR);
  keys = std::make_unique<test::AlsaPeer>(
      "Keys", "out", std::vector<std::string>{"--send", "--to", "Korvane:midi_in"});
  ASSERT_TRUE(keys->ok());
  keys->send({0x91, 64, 90});
  ASSERT_TRUE(RunUntil([&] { return !target.words.empty(); }));
  EXPECT_EQ(target.words, std::vector<std::uint32_t>{0x005A4091});
}

TEST_F(AlsaInputTest, ASourceThatEndsIsListenedToAgainWhenItComesBack) {
  listenToKeys();
  keys->send({0x90, 60, 100});
  ASSERT_TRUE(RunUntil([&] { return target.words.size() == 1; }));
  keys->kill();  // as a crashing program ends
  EXPECT_TRUE(RunUntil([&] { return services->midiInGetState(handle) == MidiOutState::Lost; }));
  keys = std::make_unique<test::AlsaPeer>("Keys", "out", std::vector<std::string>{"--send"});
  ASSERT_TRUE(keys->ok());
  EXPECT_TRUE(
      RunUntil([&] { return services->midiInGetState(handle) == MidiOutState::Connected; }));
  keys->send({0x80, 60, 0});
  ASSERT_TRUE(RunUntil([&] { return target.words.size() == 2; }));
  EXPECT_EQ(target.words.back(), 0x00003C80u);
}

TEST_F(AlsaInputTest, ItsClockDrivesTheTempoClock) {
  services->clockFollowInput(true);
  listenToKeys();
  Ticks ticks(*services);
  services->clockSetTarget(&ticks);
  services->clockBegin(1, true);
  ASSERT_TRUE(RunUntil([&] { return ticks.positions.size() == 1; }));
  // Start, then the pulses of two sixteenths at 120 BPM (about 21 ms apart).
  keys->send({0xFA});
  for (int pulse = 0; pulse < 13; ++pulse) {
    keys->send({0xF8});
    std::this_thread::sleep_for(std::chrono::milliseconds(21));
  }
  EXPECT_TRUE(RunUntil([&] { return ticks.positions.size() >= 3; }));
  ASSERT_GE(ticks.positions.size(), 3u);
  EXPECT_GE(ticks.positions[1], kTicksPerQuarter / 4);
  EXPECT_GE(ticks.positions[2], kTicksPerQuarter / 2);
  keys->send({0xFC});
  EXPECT_TRUE(RunUntil([&] { return ticks.stops == 1; }));
  EXPECT_TRUE(target.words.empty());  // the clock is no channel message
  services->clockSetTarget(nullptr);
}

}  // namespace
}  // namespace korvane
