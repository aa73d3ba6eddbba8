// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows MIDI output on Wine's real winmm, with the recording driver as its device:
// the list, the bytes, a busy device's refusals, a device that goes and comes back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RecordingDriver.h"
#include "support/TemplateScenarios.h"
#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using test::Bytes;
using test::RecordingDriver;

class WinMmOutput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(driver.ok()) << "winekvrec.drv is not in the prefix"; }

  // Opens the device whose entry is `entry`.
  MidiOutHandle open(const std::string& entry) {
    const int id = test::Find(*services, entry);
    EXPECT_GE(id, 0) << entry;
    MidiOutHandle out = 0;
    if (id >= 0) {
      EXPECT_EQ(services->midiOutOpen(&out, static_cast<unsigned>(id)), MMSYSERR_NOERROR);
    }
    return out;
  }

  RecordingDriver driver{
      "Korvane Recorder 1|Korvane Recorder 2|Korvane Recorder 1|"
      "A name of thirty-one characters|Клавиши"};
  std::unique_ptr<MultimediaServices> services = CreateSystemServices();
};

TEST_F(WinMmOutput, TheListIsWinmmsDevicesByTheirNames) {
  EXPECT_EQ(test::Entries(*services),
            (std::vector<std::string>{"Korvane Recorder 1", "Korvane Recorder 2",
                                      "Korvane Recorder 1 (2)", "A name of thirty-one characters",
                                      "Клавиши"}));
  MidiOutDevice device;
  ASSERT_EQ(services->midiOutGetDevice(4, device), MMSYSERR_NOERROR);
  EXPECT_EQ(device.kind, MidiOutKind::WinMm);
  EXPECT_EQ(device.name, "Клавиши");
  EXPECT_TRUE(device.present);
  EXPECT_EQ(services->midiOutGetSystems(), MIDI_SYSTEM_WINMM);
  EXPECT_EQ(services->midiOutFindDevice(MidiOutKind::WinMm, "Korvane Recorder 2"), 1u);
  EXPECT_EQ(services->midiOutFindDevice(MidiOutKind::Jack, "Korvane Recorder 2"), kNoMidiDevice);
  MidiOutCaps caps;
  EXPECT_EQ(services->midiOutGetDevCaps(5, caps), MMSYSERR_BADDEVICEID);
}

TEST_F(WinMmOutput, EachDefinitionArrivesByteForByteOnTheDeviceChosen) {
  const MidiOutHandle out = open("Korvane Recorder 1 (2)");  // winmm's third device
  ASSERT_NE(out, 0u);
  EXPECT_EQ(driver.count(2, 'o'), 1u);
  for (const auto& scenario : test::TemplateScenarios()) {
    SCOPED_TRACE(scenario.what);
    driver.clear();
    EXPECT_EQ(test::Play(scenario, *services, out), scenario.sends()) << "refused past the bound";
    EXPECT_EQ(driver.messages(2), scenario.expected);
    EXPECT_TRUE(driver.messages(0).empty());  // the first device of that name heard nothing
  }
  driver.clear();
  EXPECT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);
  EXPECT_EQ(driver.count(2, 'r'), 1u);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_EQ(driver.count(2, 'c'), 1u);
  EXPECT_EQ(driver.openHandles(2), 0u);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MMSYSERR_INVALHANDLE);
}

TEST_F(WinMmOutput, ARefusedMessageIsOfferedAgainAndArrivesOnce) {
  const MidiOutHandle out = open("Korvane Recorder 2");
  ASSERT_NE(out, 0u);
  // The driver's refusal reaches the engine as it is: the same call may be made again.
  driver.refuse(1, 1);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MIDIERR_NOTREADY);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
  EXPECT_EQ(driver.messages(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
  // The engine retries within its bound: a note played while the device refuses twice
  // goes out once, in its place.
  driver.clear();
  driver.refuse(1, 2);
  const test::TemplateScenario note{"a note", "BUTTON Note 144 60 L B 0 T 100", 0, {}, {}};
  EXPECT_EQ(test::Play(note, *services, out), 2);
  EXPECT_EQ(driver.messages(1),
            (std::vector<Bytes>{Bytes({0x90, 0x3C, 0x64}), Bytes({0x90, 0x3C, 0x00})}));
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(WinMmOutput, ADeviceThatGoesIsLostAndOpenedAgainWhenItIsBack) {
  const MidiOutHandle out = open("Korvane Recorder 2");
  ASSERT_NE(out, 0u);
  const std::uint32_t version = services->midiOutGetListVersion();
  driver.setGone(1, true);
  // The next message says so at once; nothing is sent while it is away.
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MIDIERR_NODEVICE);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);
  EXPECT_TRUE(test::RunUntil([&] {
    MidiOutDevice device;
    return services->midiOutGetDevice(1, device) == MMSYSERR_NOERROR && !device.present;
  }));
  EXPECT_NE(services->midiOutGetListVersion(), version);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MIDIERR_NODEVICE);
  EXPECT_EQ(services->midiOutReset(out), MMSYSERR_NOERROR);  // nothing sounds there now

  driver.clear();
  driver.setGone(1, false);
  ASSERT_TRUE(
      test::RunUntil([&] { return services->midiOutGetState(out) == MidiOutState::Connected; }));
  EXPECT_EQ(driver.count(1, 'o'), 1u);  // opened again by its name, the handle kept
  EXPECT_EQ(test::Entries(*services)[1], "Korvane Recorder 2");
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
  EXPECT_EQ(driver.messages(1), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_EQ(driver.openHandles(1), 0u);
}

// A remembered output whose device is not plugged in opens, lost until it is there.
TEST_F(WinMmOutput, ADeviceNotThereOpensAsLost) {
  const unsigned later = services->midiOutFindDevice(MidiOutKind::WinMm, "A Synth Not Plugged In");
  ASSERT_EQ(later, 5u);
  MidiOutDevice device;
  ASSERT_EQ(services->midiOutGetDevice(later, device), MMSYSERR_NOERROR);
  EXPECT_FALSE(device.present);
  MidiOutHandle out = 0;
  ASSERT_EQ(services->midiOutOpen(&out, later), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MIDIERR_NODEVICE);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);

  driver.setGone(3, true);  // unplugged before it was chosen
  ASSERT_TRUE(test::RunUntil([&] {
    return services->midiOutGetDevice(3, device) == MMSYSERR_NOERROR && !device.present;
  }));
  ASSERT_EQ(services->midiOutOpen(&out, 3), MMSYSERR_NOERROR);
  EXPECT_EQ(services->midiOutGetState(out), MidiOutState::Lost);
  EXPECT_EQ(driver.count(3, 'o'), 0u);
  driver.setGone(3, false);
  EXPECT_TRUE(
      test::RunUntil([&] { return services->midiOutGetState(out) == MidiOutState::Connected; }));
  EXPECT_EQ(driver.count(3, 'o'), 1u);
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// Two devices of one name are told apart by their order; when the first goes, the second
// is the one of that name, as the system itself cannot tell them apart.
TEST_F(WinMmOutput, OfTwoDevicesOfOneNameTheOneThereKeepsTheName) {
  ASSERT_EQ(services->midiOutGetNumDevs(), 5u);
  driver.setGone(0, true);
  ASSERT_TRUE(test::RunUntil([&] {
    MidiOutDevice device;
    return services->midiOutGetDevice(2, device) == MMSYSERR_NOERROR && !device.present;
  }));
  MidiOutDevice first;
  ASSERT_EQ(services->midiOutGetDevice(0, first), MMSYSERR_NOERROR);
  EXPECT_TRUE(first.present);
  const MidiOutHandle out = open("Korvane Recorder 1");
  ASSERT_NE(out, 0u);
  EXPECT_EQ(services->midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
  EXPECT_EQ(driver.messages(2), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
  EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
}

// The system's words for its codes; a code it has none for has no text.
TEST_F(WinMmOutput, ErrorTextsAreTheSystems) {
  char text[256];
  ASSERT_EQ(services->midiOutGetErrorText(MMSYSERR_ALLOCATED, text, sizeof text), MMSYSERR_NOERROR);
  EXPECT_GT(std::string(text).size(), 5u) << text;
  ASSERT_EQ(services->midiOutGetErrorText(MIDIERR_NODEVICE, text, sizeof text), MMSYSERR_NOERROR);
  EXPECT_NE(std::string(text).find("Korvane opens it again when it is back."), std::string::npos)
      << text;
  EXPECT_NE(services->midiOutGetErrorText(300, text, sizeof text), MMSYSERR_NOERROR);
  char small[8];
  ASSERT_EQ(services->midiOutGetErrorText(MMSYSERR_ALLOCATED, small, sizeof small),
            MMSYSERR_NOERROR);
  EXPECT_EQ(std::string(small).size(), 7u);  // cut to the buffer, NUL-terminated
}

}  // namespace
}  // namespace korvane
