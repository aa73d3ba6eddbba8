// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows MIDI input on Wine's real winmm, with the recording driver's inputs as its
// devices: the list, what reaches the receiver from the driver's callback, the clock that
// drives the tempo clock, a device that goes and comes back, and the close.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RecordingDriver.h"
#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using test::RecordingDriver;
using test::RunUntil;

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

class WinMmInput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(driver.ok()) << "winekvrec.drv is not in the prefix"; }
  void TearDown() override {
    if (handle) services->midiInClose(handle);
  }
  std::vector<std::string> entries() {
    std::vector<std::string> all;
    MidiInDevice device;
    for (unsigned id = 0; id < services->midiInGetNumDevs(); ++id)
      if (services->midiInGetDevice(id, device) == MMSYSERR_NOERROR) all.push_back(device.entry);
    return all;
  }
  void open(const std::string& name) {
    const unsigned id = services->midiInFindDevice(MidiInKind::WinMm, name);
    ASSERT_EQ(services->midiInOpen(&handle, id, target), MMSYSERR_NOERROR);
  }

  RecordingDriver driver{"Korvane Recorder 1", "Korvane Keys 1|Korvane Keys 2|Korvane Keys 1"};
  std::unique_ptr<MultimediaServices> services = CreateSystemServices();
  Received target;
  MidiInHandle handle = 0;
};

TEST_F(WinMmInput, TheListIsWinmmsInputsByTheirNames) {
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"Korvane Keys 1", "Korvane Keys 2", "Korvane Keys 1 (2)"}));
  MidiInDevice device;
  ASSERT_EQ(services->midiInGetDevice(1, device), MMSYSERR_NOERROR);
  EXPECT_EQ(device.kind, MidiInKind::WinMm);
  EXPECT_TRUE(device.present);
  EXPECT_EQ(services->midiInFindDevice(MidiInKind::Jack, "Korvane Keys 2"), kNoMidiDevice);
}

TEST_F(WinMmInput, ChannelMessagesReachTheTargetInOrderAndTheCloseEndsThem) {
  open("Korvane Keys 1 (2)");  // winmm's third input
  EXPECT_TRUE(driver.inputOpen(2));
  EXPECT_FALSE(driver.inputOpen(0));
  for (const std::uint32_t word : {0x643C90u, 0xFEu, 0x7F4AB3u, 0x4000E0u, 0x05C9u, 0x3C80u})
    EXPECT_TRUE(driver.play(2, word));
  ASSERT_TRUE(RunUntil([&] { return target.words.size() >= 5; }));
  test::RunFor(50);
  EXPECT_EQ(target.words, (std::vector<std::uint32_t>{0x643C90, 0x7F4AB3, 0x4000E0, 0x05C9,
                                                      0x3C80}));  // active sensing passed over
  ASSERT_EQ(services->midiInClose(handle), MMSYSERR_NOERROR);
  handle = 0;
  EXPECT_FALSE(driver.inputOpen(2));
  EXPECT_FALSE(driver.play(2, 0x643E90));
}

TEST_F(WinMmInput, ItsClockDrivesTheTempoClock) {
  services->clockFollowInput(true);
  open("Korvane Keys 1");
  Ticks ticks(*services);
  services->clockSetTarget(&ticks);
  services->clockBegin(1, true);
  ASSERT_TRUE(RunUntil([&] { return ticks.positions.size() == 1; }));
  EXPECT_TRUE(driver.play(0, 0xFA));  // Start, then two sixteenths' pulses at 120 BPM
  for (int pulse = 0; pulse < 13; ++pulse) {
    driver.play(0, 0xF8);
    std::this_thread::sleep_for(std::chrono::milliseconds(21));
  }
  EXPECT_TRUE(RunUntil([&] { return ticks.positions.size() >= 3; }));
  ASSERT_GE(ticks.positions.size(), 3u);
  EXPECT_GE(ticks.positions[2], kTicksPerQuarter / 2);
  driver.play(0, 0xFC);
  EXPECT_TRUE(RunUntil([&] { return ticks.stops == 1; }));
  EXPECT_TRUE(target.words.empty());  // the clock is no channel message
  services->clockSetTarget(nullptr);
}

TEST_F(WinMmInput, AnInputThatGoesIsListenedToAgainWhenItIsBack) {
  open("Korvane Keys 2");
  EXPECT_EQ(services->midiInGetState(handle), MidiOutState::Connected);
  driver.setInputGone(1, true);
  EXPECT_TRUE(RunUntil([&] { return services->midiInGetState(handle) == MidiOutState::Lost; }));
  EXPECT_FALSE(driver.inputOpen(1));
  driver.setInputGone(1, false);
  EXPECT_TRUE(
      RunUntil([&] { return services->midiInGetState(handle) == MidiOutState::Connected; }));
  EXPECT_TRUE(driver.play(1, 0x7F3090));
  ASSERT_TRUE(RunUntil([&] { return !target.words.empty(); }));
  EXPECT_EQ(target.words, std::vector<std::uint32_t>{0x7F3090});
}

}  // namespace
}  // namespace korvane
