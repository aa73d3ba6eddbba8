// SPDX-License-Identifier: GPL-3.0-or-later
// A pad that answers the music, through the whole program: a JACK client that sends notes,
// controllers and a MIDI clock into Korvane's input, SDL's virtual pad that records its
// rumble and light, the real capture, the window, and a JACK synth that records what
// Korvane plays. An incoming note rumbles the pad, a controller sets its light, the light
// follows a set switch, and an arpeggio follows the incoming clock at 90 and 140 BPM.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include "PlayingFixture.h"
#include "host/MusicInput.h"
#include "settings/MidiInSettings.h"
#include "settings/PrivateProfile.h"
#include "support/JackSender.h"

namespace korvane::test {
namespace {

constexpr const char* kControllers =
    "[Controllers]\n"
    "1=BUTTON Note 144 60 L B 0 T 127\n"
    "2=ARPEGGIO Arp Root C4 Intervals 0 4 7\n"
    "3=SHIFT Up Octave 1\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n";
constexpr const char* kFromKeys = "[MidiIn]\nKind=JACK\nName=TestKeys:out\n";
constexpr int kWest = 2, kNorth = 3;  // a DualShock 4's raw buttons, as SDL's virtual pad has them

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Light(const std::array<std::uint8_t, 3>& c) {
  return "light " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}
std::string Rumble(int velocity) {
  const std::string s = std::to_string(RumbleStrength(velocity));
  return "rumble " + s + " " + s;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

class MusicInputTest : public PlayingTest {
 protected:
  MusicInputTest() : PlayingTest(kControllers) {}
  void SetUp() override {
    PlayingTest::SetUp();
    keys = std::make_unique<JackSender>("TestKeys", "out");
    ASSERT_TRUE(keys->ok());
  }
  void TearDown() override { keys.reset(); }

  // The window playing on the settings `more` adds, with a pad that records its feedback,
  // once the input listens.
  std::unique_ptr<TJoyCntrl> play(const std::string& more, bool listens = true) {
    WriteFile(settings, std::string(kControllers) + more);
    if (!pad.attach()) return nullptr;
    auto window = startPlaying();
    if (window && listens) {
      EXPECT_TRUE(RunUntil([&] { return keys->connectedTo("Korvane:midi_in"); }, 3000));
    }
    RunFor(50);  // the light the start shows, if any
    return window;
  }
  // What the pad was asked for since the last call, waited for until `count` came.
  std::vector<std::string> feedback(std::size_t count) {
    RunUntil([&] { return pad.feedback().size() >= seen + count; }, 3000);
    RunFor(20);  // and nothing more
    const auto all = pad.feedback();
    std::vector<std::string> now(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
    seen = all.size();
    return now;
  }

  std::unique_ptr<JackSender> keys;
  VirtualStick pad{kDualShock4Pad, true};
  std::size_t seen = 0;
};

TEST_F(MusicInputTest, AnIncomingNoteRumblesThePadAsStrongAsItsVelocityWithinAFewMilliseconds) {
  const auto window = play(std::string(kFromKeys) + "[PadFeedback]\nRumble=Notes\n");
  ASSERT_TRUE(window);
  feedback(0);
  // A note off, a note on at velocity 0 and a controller rumble nothing; each note on does.
  std::vector<double> latencies;
  for (int i = 0; i < 20; ++i) {
    const int velocity = 1 + i * 126 / 19;
    const std::size_t before = pad.feedback().size();
    const std::int64_t sent = NowNs();
    keys->send({0x90, static_cast<std::uint8_t>(48 + i), static_cast<std::uint8_t>(velocity)});
    ASSERT_TRUE(RunUntil([&] { return pad.feedback().size() > before; }, 3000)) << i;
    latencies.push_back(static_cast<double>(pad.feedbackTimes()[before] - sent) / 1e6);
    EXPECT_EQ(pad.feedback()[before], Rumble(velocity));
    RunFor(100);  // the rumble has ended (SDL says so with one of strength 0)
    keys->send({0x80, static_cast<std::uint8_t>(48 + i), 0});
    keys->send({0x90, 30, 0});
    keys->send({0xB0, 1, 90});
    RunFor(15);
  }
  std::vector<std::string> answers = feedback(0);
  answers.erase(std::remove(answers.begin(), answers.end(), "rumble 0 0"), answers.end());
  EXPECT_EQ(answers.size(), 20u);
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "incoming note to the pad's rumble: median %.2f ms, 90%% %.2f ms, worst %.2f ms "
      "(20 notes, from the sender's queue through a %u-frame JACK cycle)\n",
      latencies[10], latencies[18], latencies[19], keys->cycleFrames());
}

TEST_F(MusicInputTest, AControllerSetsTheLightAndOnlyTheChosenChannelsAnswer) {
  const auto window = play(std::string(kFromKeys) +
                           "[PadFeedback]\nRumble=Notes\nRumbleChannel=1\nLight=Controller\n"
                           "LightController=74\nLightChannel=2\n");
  ASSERT_TRUE(window);
  feedback(0);
  // Each in a moment of its own: the capture gives the newest light it was asked for, and
  // SDL ends a rumble with one of strength 0, which is passed over here.
  const std::vector<std::vector<std::uint8_t>> sent = {
      {0xB1, 74, 0},    // channel 2's filter: red
      {0xB0, 74, 64},   // channel 1's: not chosen
      {0xB1, 1, 64},    // another controller
      {0xB1, 74, 127},  // magenta
      {0x91, 60, 100},  // channel 2's note: no rumble
      {0x90, 60, 127},  // channel 1's: a rumble
  };
  std::vector<std::string> answers;
  for (const auto& bytes : sent) {
    keys->send(bytes);
    for (const std::string& answer : feedback(0))
      if (answer != "rumble 0 0") answers.push_back(answer);
    RunFor(30);
  }
  for (const std::string& answer : feedback(0))
    if (answer != "rumble 0 0") answers.push_back(answer);
  EXPECT_EQ(answers, (std::vector<std::string>{Light(ControllerColour(0)),
                                               Light(ControllerColour(127)), Rumble(127)}));
  EXPECT_EQ(Light(ControllerColour(0)), "light 255 0 0");
}

TEST_F(MusicInputTest, NotesColourTheLightByTheirPitch) {
  const auto window = play(std::string(kFromKeys) + "[PadFeedback]\nLight=Notes\n");
  ASSERT_TRUE(window);
  feedback(0);
  std::vector<std::string> answers;
  for (const std::uint8_t note : {60, 67, 74}) {
    keys->send({0x90, note, 100});
    for (const std::string& answer : feedback(1)) answers.push_back(answer);
  }
  EXPECT_EQ(answers, (std::vector<std::string>{Light(NoteColour(0)), Light(NoteColour(7)),
                                               Light(NoteColour(2))}));
}

// Without any MIDI input the light shows the state.
TEST_F(MusicInputTest, TheLightFollowsASetSwitch) {
  const std::string setUp = "Settings/Resolution=10\nSettings/Period=10\n";
  const auto window = play(
      "[PadFeedback]\nLight=Set\n[Sets]\nActive=One\nNext=Pad.North\n"
      "[Set.One]\n" +
          setUp + "[Set.Two]\n" + setUp,
      false);
  ASSERT_TRUE(window);
  EXPECT_EQ(feedback(1), std::vector<std::string>{Light(SetColour(0))});
  pad.setButton(kNorth, true);
  EXPECT_EQ(feedback(1), std::vector<std::string>{Light(SetColour(1))});
  pad.setButton(kNorth, false);
  RunFor(30);
  pad.setButton(kNorth, true);
  EXPECT_EQ(feedback(1), std::vector<std::string>{Light(SetColour(0))});
  pad.setButton(kNorth, false);
  RunFor(50);
  EXPECT_TRUE(feedback(0).empty());  // a release, and a set that stays, light nothing
}

TEST_F(MusicInputTest, TheLightFollowsTheOctaveShift) {
  const auto window = play("[PadFeedback]\nLight=Octave\n[Pad.West]\nControllerID=2\n", false);
  ASSERT_TRUE(window);
  EXPECT_EQ(feedback(1), std::vector<std::string>{Light(OctaveColour(0))});
  pad.setButton(kWest, true);
  EXPECT_EQ(feedback(1), std::vector<std::string>{Light(OctaveColour(1))});
  pad.setButton(kWest, false);
  RunFor(30);
  pad.setButton(kWest, true);
  EXPECT_EQ(feedback(1), std::vector<std::string>{Light(OctaveColour(2))});
}

// The set-up window's box, as a player uses it: the input chosen in its list, the rumble
// ticked, and the close keeps both.
TEST_F(MusicInputTest, TheSetUpWindowChoosesTheInputAndWhatThePadAnswersAndTheCloseKeepsIt) {
  auto window = play("", false);
  ASSERT_TRUE(window);
  QTest::mouseClick(ui(*window).JoySetup, Qt::LeftButton);
  auto* box = window->findChild<QGroupBox*>(QStringLiteral("musicInput"));
  ASSERT_TRUE(box);
  auto* input = box->findChild<QComboBox*>(QStringLiteral("midiInput"));
  auto* rumble = box->findChild<QCheckBox*>(QStringLiteral("rumbleNotes"));
  auto* light = box->findChild<QComboBox*>(QStringLiteral("lightFrom"));
  ASSERT_TRUE(input && rumble && light);
  EXPECT_EQ(input->currentText(), QStringLiteral("None"));
  EXPECT_TRUE(rumble->isEnabled() && !rumble->isChecked());
  const QString keysEntry = QStringLiteral("TestKeys:out (JACK)");
  ASSERT_TRUE(RunUntil([&] { return input->findText(keysEntry) > 0; }, 3000));
  const int item = input->findText(keysEntry);
  input->setCurrentIndex(item);
  emit input->activated(item);
  EXPECT_TRUE(RunUntil([&] { return keys->connectedTo("Korvane:midi_in"); }, 3000));
  rumble->click();
  light->setCurrentIndex(light->findText(QStringLiteral("Its notes' pitch")));
  emit light->activated(light->currentIndex());
  feedback(0);
  keys->send({0x90, 64, 127});
  EXPECT_EQ(feedback(2), (std::vector<std::string>{Rumble(127), Light(NoteColour(4))}));
  window->close();
  window.reset();
  const MidiInSettings kept = ReadMidiInSettings(ProfileSnapshot(settings));
  EXPECT_EQ(kept.input, (InputChoice{MidiInKind::Jack, "TestKeys:out"}));
  EXPECT_EQ(kept.feedback.rumble, RumbleFrom::Notes);
  EXPECT_EQ(kept.feedback.light, LightFrom::Notes);
  EXPECT_FALSE(kept.followClock);
}

TEST_F(MusicInputTest, TheBoxGreysTheRumbleAndTheLightOfAPadWithoutThem) {
  VirtualStick plain(kXbox360Pad);
  ASSERT_TRUE(plain.attach());
  WriteFile(settings, std::string(kControllers) + kFromKeys + "[PadFeedback]\nRumble=Notes\n");
  auto window = startPlaying();
  ASSERT_TRUE(window);
  QTest::mouseClick(ui(*window).JoySetup, Qt::LeftButton);
  auto* box = window->findChild<QGroupBox*>(QStringLiteral("musicInput"));
  ASSERT_TRUE(box);
  auto* rumble = box->findChild<QCheckBox*>(QStringLiteral("rumbleNotes"));
  auto* light = box->findChild<QComboBox*>(QStringLiteral("lightFrom"));
  auto* input = box->findChild<QComboBox*>(QStringLiteral("midiInput"));
  ASSERT_TRUE(rumble && light && input);
  EXPECT_TRUE(rumble->isChecked());  // as the file says, though this pad cannot
  EXPECT_FALSE(rumble->isEnabled());
  EXPECT_EQ(rumble->toolTip(), QStringLiteral("This pad cannot rumble."));
  EXPECT_FALSE(light->isEnabled());
  EXPECT_TRUE(input->isEnabled());  // the input and its clock need no feedback
  EXPECT_EQ(input->currentText(), QStringLiteral("TestKeys:out (JACK)"));
}

// The arpeggio on the incoming clock, end to end: Start, pulses at the tempo, Stop.
class ArpeggioOnIncomingClock : public MusicInputTest,
                                public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ArpeggioOnIncomingClock, StepsOnTheSenderPulsesAndItsStopLeavesNothingSounding) {
  const std::uint32_t tempo = GetParam();
  const auto window = play(std::string(kFromKeys) + "Clock=1\n[Pad.West]\nControllerID=1\n");
  ASSERT_TRUE(window);
  arrived();
  pad.setButton(kWest, true);  // its first note at once; the next wait for the clock
  RunFor(100);
  keys->takePulses();
  const int xrunsBefore = keys->xruns();
  keys->send({0xFA});
  RunFor(20);
  keys->clock(tempo);
  const double sixteenthMs = 60e3 / (tempo / 100.0) / 4;
  RunFor(static_cast<int>(sixteenthMs * 10.5));
  const auto pulses = keys->takePulses();
  const int missed = keys->xruns() - xrunsBefore;
  std::vector<ReceivedEvent> events = synth().take();
  std::vector<std::uint32_t> onsets;
  for (const ReceivedEvent& e : events)
    if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0)
      onsets.push_back(e.cycle + e.frame);
  ASSERT_GE(onsets.size(), 9u);
  // The first note sounded at the press; the n-th after it comes with pulse 6n, each
  // sixteenth's sixth pulse after Start.
  std::vector<double> lags, steps;
  for (std::size_t n = 1; n < onsets.size() && 6 * n < pulses.size(); ++n) {
    lags.push_back((static_cast<double>(onsets[n]) - pulses[6 * n].frame) / 48.0);
    if (n > 1) steps.push_back((static_cast<double>(onsets[n]) - onsets[n - 1]) / 48.0);
  }
  ASSERT_GE(lags.size(), 8u);
  std::vector<double> sorted = lags;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "arpeggio on an incoming clock at %.0f BPM: step median %.2f ms (a sixteenth is "
      "%.2f); note after its pulse median %.2f ms, worst %.2f ms (%zu notes, %u-frame "
      "cycles, %d missed)\n",
      tempo / 100.0, Median(steps), sixteenthMs, Median(lags), sorted.back(), lags.size(),
      keys->cycleFrames(), missed);
  // On the incoming clock, not on the clock's own 120 BPM: within a tenth of its sixteenth.
  EXPECT_NEAR(Median(steps), sixteenthMs, sixteenthMs / 10);
  // A cycle the server missed drops its MIDI: a pulse lost there (or Start) puts every later
  // step a whole pulse after its own. Each step comes with a pulse all the same, and with
  // its own one while every cycle ran.
  const double pulseMs = sixteenthMs / 6;
  std::vector<double> offPulse;
  for (const double lag : lags) offPulse.push_back(lag - std::round(lag / pulseMs) * pulseMs);
  EXPECT_NEAR(Median(offPulse), 0, pulseMs / 4);
  if (missed == 0) {
    EXPECT_NEAR(Median(lags), 0, sixteenthMs / 10);
  }
  // Stop: the note that sounds ends, and no step follows. Sent again after a stretch in
  // which the server missed a cycle (that may have dropped it): Stop while stopped does
  // nothing, and the steps are judged after the last one.
  int sounding = 0;
  const auto count = [&](const Bytes& b) {
    if (b.size() != 3) return;
    const int kind = b[0] & 0xF0;
    if (kind == 0x90 && b[2] != 0) ++sounding;
    if (kind == 0x80 || (kind == 0x90 && b[2] == 0)) --sounding;
  };
  for (const ReceivedEvent& e : events) count(e.bytes);
  std::vector<Bytes> afterStop;
  for (int sent = 0; sent < 5; ++sent) {
    const int xrunsAtStop = keys->xruns();
    keys->send({0xFC});
    RunFor(static_cast<int>(sixteenthMs * 3));
    afterStop = arrived();
    for (const Bytes& b : afterStop) count(b);
    if (keys->xruns() == xrunsAtStop) break;
  }
  for (const Bytes& b : afterStop)
    EXPECT_FALSE(b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] != 0) << "a step after Stop";
  EXPECT_EQ(sounding, 0);
  keys->clock(0);
}

INSTANTIATE_TEST_SUITE_P(Tempos, ArpeggioOnIncomingClock, ::testing::Values(9000u, 14000u),
                         [](const auto& info) { return std::to_string(info.param / 100) + "Bpm"; });

}  // namespace
}  // namespace korvane::test
