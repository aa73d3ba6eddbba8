// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayingFixture.h"

namespace korvane::test {
namespace {

constexpr const char* kSettings =
    "; a musician's settings\n"
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=SLIDER PitchBend 224 L H B 0 T 16383\n"
    "3=BUTTON Note 144 60 L B 0 T 127\n"
    "4=BUTTON Sustain 176 64 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[VerticalAxis]\nyControllerID=1\nyReverse=0\n"
    "[Button2]\nb2ControllerID=1\nb2Channel=2\n";

class EndToEnd : public PlayingTest {
 protected:
  explicit EndToEnd(std::string settingsText = kSettings, const char* jackPeriod = nullptr)
      : PlayingTest(std::move(settingsText), jackPeriod) {}
  void SetUp() override {
    PlayingTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(stick.attach());
    stick.setX(32768);
    stick.setY(32768);
  }

  VirtualStick stick;
};

TEST_F(EndToEnd, TheStickAndButtonsPlayTheSynth) {
  auto window = startPlaying();
  ASSERT_TRUE(window);
  TJoyCntrl& w = *window;

  stick.setX(65535);  // modulation at its top band: 120
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0xB0, 0x01, 0x78})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test->text() == "57"; }))
      << ui(w).Test->text().toStdString();

  stick.setY(49152);  // pitch bend 12280: LSB 120, MSB 95
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0xE0, 0x78, 0x5F})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test1->text() == "4089"; }))
      << ui(w).Test1->text().toStdString();

  stick.setButton(0, true);
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x7F})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test->text() == "On"; }))
      << ui(w).Test->text().toStdString();
  stick.setButton(0, false);
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0x90, 0x3C, 0x00})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test->text() == "Off"; }))
      << ui(w).Test->text().toStdString();

  stick.setButton(1, true);  // sustain on channel 2
  ASSERT_TRUE(await(1));
  EXPECT_EQ(arrived(), std::vector<Bytes>{Bytes({0xB1, 0x40, 0x7F})});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).Test1->text() == "On"; }))
      << ui(w).Test1->text().toStdString();

  // Closing ends the held sustain, releases the capture, resets the output (every note off)
  // and saves.
  w.close();
  ASSERT_TRUE(await(33));
  const auto reset = arrived();
  EXPECT_EQ(reset.size(), 33u);
  EXPECT_EQ(reset.front(), Bytes({0xB1, 0x40, 0x00}));
  window.reset();
  const std::string saved = ReadFile(settings);
  EXPECT_EQ(
      saved.rfind("; a musician's settings\n[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n",
                  0),
      0u);
  for (const char* key :
       {"Period=10", "yControllerID=1", "b2Channel=2", "b1ControllerID=0", "yReverse=0"}) {
    EXPECT_NE(saved.find(key), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace korvane::test

namespace korvane::test {
namespace {

// A note on button 1 (channel 4) and a gate for the horizontal axis on button 2.
constexpr const char* kHeldSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 127\n"
    "3=BUTTON XGate 255\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=4\n"
    "[Button2]\nb2ControllerID=1\n";

using Words = std::vector<Bytes>;
const Bytes kNoteOn = {0x93, 0x3C, 0x7F}, kNoteOff = {0x93, 0x3C, 0x00};

// Controller `number` with value 0 on every channel, in channel order; a second number
// follows the first on each channel.
Words OnEveryChannel(std::initializer_list<std::uint8_t> numbers) {
  Words words;
  for (std::uint8_t c = 0; c < 16; ++c)
    for (const std::uint8_t number : numbers) words.push_back({std::uint8_t(0xB0 | c), number, 0});
  return words;
}
Words Join(std::initializer_list<Words> parts) {
  Words all;
  for (const Words& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class HeldWhenPlayingEnds : public EndToEnd {
 protected:
  // The exact messages of six endings are the question here, not a loaded machine's late
  // cycles: longer cycles (5.3 ms) keep a receiver that runs late from losing one of them.
  HeldWhenPlayingEnds() : EndToEnd(kHeldSettings, "256") {}
};

// Whatever ends the playing first ends the note that button 1 holds, on its own channel, and
// closes the gate that button 2 holds; Panic keeps its 16 resets first.
TEST_F(HeldWhenPlayingEnds, TheHeldNoteEndsAndTheGateCloses) {
  enum class End { PanicPlaying, PanicStopped, Stop, None, AnotherOutput, Close };
  const Words reset = OnEveryChannel({123, 64});  // the output's reset at its close
  const Words silence = OnEveryChannel({123, 120});
  const struct {
    End end;
    const char* name;
    Words expected;
  } cases[] = {
      {End::PanicPlaying, "Panic while playing",
       Join({OnEveryChannel({121}), {kNoteOff}, silence})},
      {End::PanicStopped, "Panic after Stop", Join({{kNoteOff}, OnEveryChannel({121}), silence})},
      {End::Stop, "Stop", {kNoteOff}},
      {End::None, "None", Join({{kNoteOff}, reset})},
      {End::AnotherOutput, "another output", Join({{kNoteOff}, reset})},
      {End::Close, "close", Join({{kNoteOff}, reset})},
  };
  JackReceiver other("OtherSynth", "midi_in");
  ASSERT_TRUE(other.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(settings, kHeldSettings);  // the close saved the last case's choices
    const auto services = CreateSystemServices();
    Records records;
    auto window = startPlaying(*services, records);
    ASSERT_TRUE(window);
    TJoyCntrl& w = *window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui(w).OutPuts->findText(QStringLiteral("OtherSynth:midi_in (JACK)")) > 0; }));
    other.clear();

    stick.setButton(0, true);
    stick.setButton(1, true);
    ASSERT_TRUE(await(1));
    ASSERT_EQ(arrived(), Words{kNoteOn});
    ASSERT_TRUE(RunUntil([&] { return !records.xSlot.Stop; })) << "the gate opened";

    switch (c.end) {
      case End::PanicPlaying:
        QTest::mouseClick(ui(w).Panic, Qt::LeftButton);
        break;
      case End::PanicStopped:
        QTest::mouseClick(ui(w).Start, Qt::LeftButton);
        QTest::mouseClick(ui(w).Panic, Qt::LeftButton);
        break;
      case End::Stop:
        QTest::mouseClick(ui(w).Start, Qt::LeftButton);
        break;
      case End::None:
        ASSERT_TRUE(chooseOutput(w, QString()));
        break;
      case End::AnotherOutput:
        ASSERT_TRUE(chooseOutput(w, QStringLiteral("OtherSynth:midi_in (JACK)")));
        break;
      case End::Close:
        w.close();
        break;
    }
    ASSERT_TRUE(await(c.expected.size()));
    RunFor(50);  // nothing more follows
    EXPECT_EQ(arrived(), c.expected);
    EXPECT_TRUE(records.xSlot.Stop) << "the gate closed";
    EXPECT_FALSE(records.b1Slot.Held);
    EXPECT_TRUE(other.events().empty()) << "the other output got a message";

    window.reset();
    stick.setButton(0, false);
    stick.setButton(1, false);
    RunFor(30);
    arrived();
  }
}

}  // namespace
}  // namespace korvane::test
