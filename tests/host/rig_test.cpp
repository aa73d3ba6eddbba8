// SPDX-License-Identifier: GPL-3.0-or-later
// The rig, in this process, as the program runs it without a window: the real services, a
// jackd of the test's own with a JACK synth that records what arrives, and SDL's virtual
// joysticks, which live only inside the process that made them (so the program itself is
// tested for what needs no stick in rig_program_test). No Qt Widgets here: the test runs
// under a QCoreApplication, as the rig does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/OutputList.h"
#include "host/Rig.h"
#include "support/JackReceiver.h"
#include "support/JackSender.h"
#include "support/JackServer.h"
#include "support/TempDir.h"
#include "support/UnplugScenario.h"
#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace korvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kSynth = "TestSynth:midi_in (JACK)";

// Modulation on the horizontal axis; button 1 a note on channel 1, button 2 another on
// channel 3, and the pad's third button a third note.
constexpr const char* kSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 127\n"
    "3=BUTTON High 144 72 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[HorizontalAxis]\nxControllerID=0\n"
    "[Button1]\nb1ControllerID=0\n"
    "[Button2]\nb2ControllerID=1\nb2Channel=3\n"
    "[Button3]\nControllerID=1\nChannel=2\n";

const Bytes kNoteOn = {0x90, 0x3C, 0x7F}, kNoteOff = {0x90, 0x3C, 0x00};

// What the rig writes to standard error while one of these lives, read back as a whole.
class StandardError {
 public:
  explicit StandardError(std::filesystem::path file) : file_(std::move(file)) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StandardError() { restore(); }
  std::string text() {
    restore();
    return ReadFile(file_);
  }
  // What was said so far, still catching what follows.
  std::string sofar() const {
    std::fflush(stderr);
    return ReadFile(file_);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::filesystem::path file_;
  int saved_ = -1;
};

class RigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jack_set_error_function([](const char*) {});  // the wait for the server is noisy
    ASSERT_TRUE(server.start());
    synth_ = std::make_unique<JackReceiver>("TestSynth", "midi_in");
    ASSERT_TRUE(synth_->ok());
    ASSERT_TRUE(sdl.ok());
    settings = dir / "rig.ini";
    WriteFile(settings, kSettings);
  }

  // A rig on the real services, begun; null, with the failure recorded, when it did not.
  std::unique_ptr<Rig> begin(RigOptions options) {
    auto rig = std::make_unique<Rig>(*services, records, settings, std::move(options));
    std::string error;
    const int status = rig->begin(error);
    EXPECT_EQ(status, 0) << error;
    if (status != 0) return nullptr;
    return rig;
  }
  std::unique_ptr<Rig> play() { return begin({kSynth, true, {}}); }

  // The bytes of every event that reached the synth since the last call.
  std::vector<Bytes> arrived() {
    std::vector<Bytes> bytes;
    for (const auto& e : synth_->take()) bytes.push_back(e.bytes);
    return bytes;
  }
  // The next `count` events, waited for with the event loop running.
  std::vector<Bytes> next(std::size_t count, int ms = 3000) {
    RunUntil([&] { return synth_->events().size() >= count; }, ms);
    return arrived();
  }
  // A toggle's note: `press(true)` starts it, it sounds on after `press(false)`, and the
  // rig's stop ends it.
  void expectLatchedUntilTheStop(Rig& rig, const std::function<void(bool)>& press) {
    press(true);
    EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
    press(false);
    RunFor(150);
    EXPECT_TRUE(arrived().empty());  // latched
    rig.stop();
    const std::vector<Bytes> ended = next(1);
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended.front(), kNoteOff);
  }

  JackServer server;  // first: it points this process's JACK clients at itself
  std::unique_ptr<JackReceiver> synth_;
  SdlJoysticks sdl;
  TempDir dir;
  std::filesystem::path settings;
  std::unique_ptr<MultimediaServices> services = CreateSystemServices();
  Records records;
};

TEST_F(RigTest, PlaysTheFilesAssignmentsAndFollowsAReplug) {
  auto stick = std::make_unique<VirtualStick>();
  ASSERT_TRUE(stick->attach());
  const auto rig = play();
  ASSERT_TRUE(rig);
  ASSERT_TRUE(rig->capturing());
  RunFor(100);  // whatever the resting places send
  arrived();

  stick->setX(65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x01, 0x78})});
  stick->setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
  stick->setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOff});

  // Unplugged, and back: the capture finds it again and it plays on. The unplug is said
  // with the pad's name and the output's.
  {
    StandardError said(dir / "unplug.txt");
    stick.reset();
    RunFor(300);  // the rig looks every quarter of a second
    EXPECT_EQ(said.text(),
              "korvane: Korvane test stick unplugged; TestSynth:midi_in stays open, waiting for "
              "the pad\n");
  }
  {
    StandardError said(dir / "replug.txt");
    stick = std::make_unique<VirtualStick>();
    ASSERT_TRUE(stick->attach());
    RunFor(300);
    EXPECT_EQ(said.text(), "korvane: playing Korvane test stick again\n");
  }
  arrived();
  EXPECT_TRUE(rig->capturing());
  stick->setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
  stick->setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOff});
}

// The rig follows its settings file as the window does: a definition changed on disk,
// whether an editor renames a new file over the old one or writes it in place, is what the
// next press plays; the rig still writes nothing.
TEST_F(RigTest, FollowsADefinitionChangedOnDisk) {
  VirtualStick stick;
  ASSERT_TRUE(stick.attach());
  const auto rig = play();
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();
  auto definitionReads = [&rig](const char* value) {
    return RunUntil([&] {
      for (const ListedDefinition& d : rig->host().definitions())
        if (d.key == 2) return d.value == value;
      return false;
    });
  };
  std::string text = kSettings;
  text.replace(text.find("2=BUTTON Note 144 60"), 20, "2=BUTTON Note 144 64");
  WriteFile(settings.string() + ".new", text);
  std::filesystem::rename(settings.string() + ".new", settings);
  ASSERT_TRUE(definitionReads("BUTTON Note 144 64 L B 0 T 127"));
  stick.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x40, 0x7F})});
  stick.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x40, 0x00})});

  text.replace(text.find("2=BUTTON Note 144 64"), 20, "2=BUTTON Note 144 67");
  WriteFile(settings, text);
  ASSERT_TRUE(definitionReads("BUTTON Note 144 67 L B 0 T 127"));
  stick.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x43, 0x7F})});
  stick.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x43, 0x00})});
  rig->stop();
  EXPECT_EQ(ReadFile(settings), text);
}

// Started before the pad is there, the rig captures it as soon as it is plugged in.
TEST_F(RigTest, WaitsForThePadThenPlays) {
  const auto rig = play();
  ASSERT_TRUE(rig);
  EXPECT_FALSE(rig->capturing());
  RunFor(300);
  EXPECT_FALSE(rig->capturing());
  VirtualStick stick;
  ASSERT_TRUE(stick.attach());
  EXPECT_TRUE(RunUntil([&] { return rig->capturing(); }, 2000));
  RunFor(100);
  arrived();
  stick.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
}

// The one stop path, as SIGTERM takes it: every held note ends before the output closes,
// and the settings file is left as it was.
TEST_F(RigTest, StopEndsEveryHeldNoteAndSavesNothing) {
  VirtualStick pad({2, 4, 0});
  ASSERT_TRUE(pad.attach());
  const auto rig = play();
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();
  pad.setButton(0, true);
  pad.setButton(1, true);
  pad.setButton(2, true);
  const std::vector<Bytes> on = next(3);
  EXPECT_EQ(on.size(), 3u);
  rig->stop();
  EXPECT_EQ(rig->output(), 0u);
  EXPECT_FALSE(rig->capturing());
  std::vector<Bytes> off = next(3);
  off.resize(std::min<std::size_t>(off.size(), 3));  // the reset may follow
  std::sort(off.begin(), off.end());
  EXPECT_EQ(off, (std::vector<Bytes>{{0x90, 0x3C, 0x00}, {0x91, 0x48, 0x00}, {0x92, 0x48, 0x00}}));
  rig->stop();  // again: nothing more
  RunFor(50);
  EXPECT_EQ(ReadFile(settings), kSettings);
}

// Solo through the host the window and the rig share, on the real services: the soloed
// button alone plays, what another held ends at once and its release is no news, the
// stick sends again once Solo ends, and the stop ends Solo with the playing.
TEST_F(RigTest, SoloPlaysOneInputUntilReleasedOrStopped) {
  VirtualStick pad({2, 4, 0});
  ASSERT_TRUE(pad.attach());
  const auto rig = play();
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();
  EngineHost& host = rig->host();
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});

  host.solo(InputKind::Button, 1);
  ASSERT_TRUE(host.soloed());
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOff}) << "the held note ends at Solo";
  pad.setButton(0, false);
  pad.setX(65535);
  pad.setButton(2, true);
  pad.setButton(2, false);
  pad.setButton(1, true);
  // The soloed button's note is the first and only thing that arrives.
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x92, 0x48, 0x7F})});
  pad.setButton(1, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x92, 0x48, 0x00})});
  RunFor(100);
  EXPECT_TRUE(arrived().empty());

  host.soloOff();
  EXPECT_FALSE(host.soloed());
  pad.setX(0);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x01, 0x00})});
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
  pad.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOff});

  host.solo(InputKind::Axis, 0);
  EXPECT_TRUE(host.soloed());
  rig->stop();
  EXPECT_FALSE(host.soloed()) << "Solo is part of the playing, and ends with it";
  EXPECT_EQ(ReadFile(settings), kSettings) << "and is never saved";
}

// The file's playing options play in the rig as in the window: a rate-mode stick moves its
// value on the host's clock, and a toggle's latched note ends with the stop.
TEST_F(RigTest, PlaysThePlayingOptionsAndTheStopEndsALatchedNote) {
  WriteFile(settings,
            "[Controllers]\n"
            "1=SLIDER Modulation 176 1 L B 0 T 127\n"
            "2=BUTTON Note 144 60 L B 0 T 127\n"
            "[Settings]\nResolution=10\nPeriod=10\n"
            "[Button1]\nb1ControllerID=0\nToggle=1\n"
            "[Axis3]\nControllerID=0\nFineSteps=1\nRate=1\nRateTime=500\n");
  VirtualStick pad(kGamepad);
  ASSERT_TRUE(pad.attach());
  const auto rig = play();
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();

  pad.setAxis(2, 65535);  // pushed all the way: the value climbs to the top, in steps
  ASSERT_TRUE(RunUntil(
      [&] {
        const auto& events = synth_->events();
        return !events.empty() && events.back().bytes == Bytes({0xB0, 0x01, 0x7F});
      },
      3000));
  EXPECT_GE(arrived().size(), 3u);
  pad.setAxis(2, 32768);

  expectLatchedUntilTheStop(*rig, [&](bool down) { pad.setButton(0, down); });
}

// A pad plays its named set-up in the rig as in the window, and gets the same feedback:
// the numbered [Axis5] is the left trigger's number, and must not play on a pad.
constexpr const char* kPadSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\n"
    "[Axis5]\nControllerID=0\nChannel=5\n"
    "[Pad.LeftTrigger]\nControllerID=0\nChannel=2\nDeadZone=4000\n"
    "[Pad.West]\nControllerID=0\nChannel=3\nRumble=1\nLight=1\n";

// A file closed with its choices named, then given two definitions by hand that list before
// what the left trigger and button 1 play: the rig plays what they played, not what now
// stands at their places.
TEST_F(RigTest, AChoiceOutlivesADefinitionAddedByHand) {
  WriteFile(settings,
            "[Controllers]\n"
            "1=SLIDER Modulation 176 1 L B 0 T 127\n"
            "2=SLIDER Drive 176 12 L B 0 T 127\n"  // added by hand
            "3=BUTTON Low 144 48 L B 0 T 127\n"    // added by hand
            "5=SLIDER Expression 176 11 L B 0 T 127\n"
            "6=BUTTON Note 144 60 L B 0 T 127\n"
            "[Settings]\nResolution=10\nPeriod=10\n"
            "[Button1]\nb1ControllerID=0\nb1Definition=6 Note 0\n"
            "[Pad.LeftTrigger]\nControllerID=1\nDefinition=5 Expression 1\n");
  VirtualStick pad(kXbox360Pad, true);
  ASSERT_TRUE(pad.attach());
  pad.setAxis(2, 0);  // the left trigger, at rest
  auto rig = play();
  ASSERT_TRUE(rig);
  ASSERT_TRUE(rig->capturing());
  // The left stick's two axes at rest play the modulation's middle: waited for, so that a
  // loaded machine's late start sends them before the trigger's movement, not after.
  EXPECT_EQ(next(2), (std::vector<Bytes>{Bytes({0xB0, 0x01, 0x3C}), Bytes({0xB0, 0x01, 0x3C})}));
  RunFor(50);
  EXPECT_TRUE(arrived().empty());
  pad.setAxis(2, 65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x0B, 0x7F})});
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
}

// Each pad with the raw axis SDL's mapping reads its left trigger from; its west face
// button is raw button 2 on both.
struct RigPad {
  StickShape shape;
  int leftTrigger;
};

TEST_F(RigTest, APadPlaysItsNamedSetUpAndGetsItsFeedback) {
  for (const RigPad& c : {RigPad{kXbox360Pad, 2}, RigPad{kDualShock4Pad, 4}}) {
    SCOPED_TRACE(c.shape.name);
    WriteFile(settings, kPadSettings);
    records = Records{};
    VirtualStick pad(c.shape, true);
    ASSERT_TRUE(pad.attach());
    pad.setAxis(c.leftTrigger, 0);  // at rest
    auto rig = play();
    ASSERT_TRUE(rig);
    ASSERT_TRUE(rig->capturing());
    RunFor(100);
    for (const Bytes& sent : arrived()) EXPECT_NE(sent[0], 0xB4) << "the numbered set-up played";

    pad.setAxis(c.leftTrigger, 65535);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB1, 0x01, 0x7F})});
    pad.setAxis(c.leftTrigger, 2000);  // let go, not quite to rest: its dead zone is at rest
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB1, 0x01, 0x00})});
    pad.setAxis(c.leftTrigger, 0);

    pad.setButton(2, true);  // the west button: a note on channel 3, a rumble, its light
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x92, 0x3C, 0x7F})});
    EXPECT_TRUE(RunUntil([&] { return pad.feedback().size() >= 2; }));
    RunFor(50);
    std::vector<std::string> told = pad.feedback();
    // The rumble's own end, once its time is up, may come within the wait on a busy machine.
    if (told.size() == 3 && told.back() == "rumble 0 0") told.pop_back();
    EXPECT_EQ(told, (std::vector<std::string>{"rumble 49152 49152", "light 255 255 0"}));
    pad.setButton(2, false);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x92, 0x3C, 0x00})});
    pad.setButton(0, true);  // the south button is the main window's button 1
    EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
    rig->stop();
    RunFor(50);
    arrived();
    EXPECT_EQ(ReadFile(settings), kPadSettings);
  }
}

// The rig listens to the input the file remembers, as the window does: its notes rumble
// the pad, its controller colours the light, and the stop saves nothing.
TEST_F(RigTest, ListensToTheRememberedInputAndThePadAnswersIt) {
  const std::string text = std::string(kSettings) +
                           "[MidiIn]\nKind=JACK\nName=TestKeys:out\n"
                           "[PadFeedback]\nRumble=Notes\nLight=Controller\nLightController=7\n";
  WriteFile(settings, text);
  JackSender keys("TestKeys", "out");
  ASSERT_TRUE(keys.ok());
  VirtualStick pad(kDualShock4Pad, true);
  ASSERT_TRUE(pad.attach());
  auto rig = play();
  ASSERT_TRUE(rig);
  ASSERT_TRUE(RunUntil([&] { return keys.connectedTo("Korvane:midi_in"); }, 3000));
  keys.send({0x90, 60, 127});
  ASSERT_TRUE(RunUntil([&] { return !pad.feedback().empty(); }));
  RunFor(30);
  keys.send({0xB0, 7, 0});
  ASSERT_TRUE(RunUntil([&] { return pad.feedback().size() >= 2; }));
  RunFor(30);
  std::vector<std::string> told = pad.feedback();
  told.erase(std::remove(told.begin(), told.end(), "rumble 0 0"), told.end());
  EXPECT_EQ(told, (std::vector<std::string>{"rumble 65535 65535", "light 255 0 0"}));
  rig->stop();
  EXPECT_EQ(ReadFile(settings), text);
}

// Unplugged while every kind of input holds a note, a pad of either make leaves nothing
// sounding, and the unplug itself starts nothing; plugged in again, it plays.
TEST_F(RigTest, AnUnplugEndsEverythingThePadPlayedAndStartsNothing) {
  for (const UnplugPad& at : {kUnplugXbox, kUnplugPlayStation}) {
    SCOPED_TRACE(at.shape.name);
    WriteFile(settings, kUnplugSettings);
    records = Records{};
    auto pad = std::make_unique<VirtualStick>(at.shape);
    ASSERT_TRUE(pad->attach());
    RestTriggers(*pad, at);
    auto rig = play();
    ASSERT_TRUE(rig);
    ASSERT_TRUE(rig->capturing());
    RunFor(100);
    arrived();

    NoteAccount notes;
    HoldEveryInput(*pad, at, [] { RunFor(40); });
    ASSERT_TRUE(RunUntil(
        [&] {
          for (const Bytes& bytes : arrived()) notes.add(bytes);
          return notes.started() >= kHeldNotes;
        },
        3000));
    RunFor(50);
    for (const Bytes& bytes : arrived()) notes.add(bytes);
    EXPECT_EQ(notes.started(), kHeldNotes) << "held: " << notes.unbalanced();

    pad.reset();  // unplugged
    RunFor(300);
    for (const Bytes& bytes : arrived()) notes.add(bytes);
    EXPECT_EQ(notes.unbalanced(), "") << "still sounding";
    EXPECT_EQ(notes.started(), kHeldNotes) << "the unplug started a note";

    // Back, at rest: nothing sounds until it is played.
    pad = std::make_unique<VirtualStick>(at.shape);
    ASSERT_TRUE(pad->attach());
    RestTriggers(*pad, at);
    RunFor(300);
    for (const Bytes& bytes : arrived()) notes.add(bytes);
    EXPECT_EQ(notes.started(), kHeldNotes) << "the replug started a note";
    pad->setButton(at.south, true);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, 0x40, 0x64})});
    rig->stop();
    RunFor(50);
    arrived();
  }
}

// A pad that SDL knows plays its named set-up, playing options included, as in the window:
// its West button the note and toggle of [Pad.West], not what [Button3] gives a numbered
// joystick's third button.
TEST_F(RigTest, APadPlaysItsNamedSetUp) {
  WriteFile(settings, std::string(kSettings) + "[Pad.West]\nControllerID=0\nToggle=1\n");
  VirtualStick pad(kXbox360Pad);
  ASSERT_TRUE(pad.attach());
  const auto rig = play();
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();
  // The west face button.
  expectLatchedUntilTheStop(*rig, [&](bool down) { pad.setButton(2, down); });
}

// Two sets beside the file's own set-up: Low plays the modulation and the low note, High
// the volume and the high note on channel 2; the pad's fourth button switches to the next,
// its third to High.
constexpr const char* kSetsSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=SLIDER Volume 176 7 L B 0 T 127\n"
    "3=BUTTON Note 144 60 L B 0 T 127\n"
    "4=BUTTON High 144 72 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[HorisontalAxis]\nxControllerID=0\n"
    "[Button1]\nb1ControllerID=0\n"
    "[Sets]\nActive=Low\nNext=Button4\n"
    "[Set.Low]\nSettings/Resolution=10\nSettings/Period=10\nHorisontalAxis/xControllerID=0\n"
    "Button1/b1ControllerID=0\n"
    "[Set.High]\nButton=Button3\nSettings/Resolution=10\nSettings/Period=10\n"
    "HorisontalAxis/xControllerID=1\nButton1/b1ControllerID=1\nButton1/b1Channel=2\n";

const Bytes kHighOn = {0x91, 0x48, 0x7F}, kHighOff = {0x91, 0x48, 0x00};

// --set plays the set named (its letter case aside) instead of the file's own set-up, and
// the rig still saves nothing; a name no set has ends the start with 2 and the sets' names.
TEST_F(RigTest, PlaysTheSetNamedOnTheCommandLine) {
  WriteFile(settings, kSetsSettings);
  VirtualStick pad({2, 4, 0});
  ASSERT_TRUE(pad.attach());
  auto rig = begin({kSynth, true, "high"});
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();
  pad.setX(65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x07, 0x78})});
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kHighOn});
  pad.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kHighOff});
  rig.reset();
  EXPECT_EQ(ReadFile(settings), kSetsSettings);

  Rig missing(*services, records, settings, {kSynth, true, "Loud"});
  std::string error;
  EXPECT_EQ(missing.begin(error), kRigUsageError);
  EXPECT_EQ(error, "no such set: Loud (the sets are: Low, High)");
}

// The pad's switch button plays nothing of its own: its press ends the note held across
// the switch, and from the next movement on the stick and the buttons play the next set,
// round the list and back.
TEST_F(RigTest, APadButtonSwitchesSetsAndEndsTheHeldNote) {
  WriteFile(settings, kSetsSettings);
  VirtualStick pad({2, 4, 0});
  ASSERT_TRUE(pad.attach());
  const auto rig = play();
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});

  pad.setButton(3, true);  // to High, the note still held
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOff});
  RunFor(50);
  pad.setButton(3, false);
  pad.setButton(0, false);  // its note has ended already: its release plays nothing
  RunFor(100);
  EXPECT_TRUE(arrived().empty());
  pad.setX(65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x07, 0x78})});
  pad.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kHighOn});
  pad.setButton(0, false);
  EXPECT_EQ(next(1), std::vector<Bytes>{kHighOff});

  pad.setButton(3, true);  // round to Low
  RunFor(50);
  pad.setButton(3, false);
  RunFor(50);
  pad.setX(0);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x01, 0x00})});
  EXPECT_EQ(rig->host().sets().activeName(), "Low");

  pad.setButton(2, true);  // High's own button, from any set
  RunFor(50);
  pad.setButton(2, false);
  RunFor(50);
  EXPECT_EQ(rig->host().sets().activeName(), "High");
  pad.setButton(2, true);  // again: High stays
  RunFor(50);
  pad.setButton(2, false);
  RunFor(50);
  EXPECT_EQ(rig->host().sets().activeName(), "High");
  EXPECT_TRUE(arrived().empty());  // a switch button plays nothing of its own
  pad.setX(65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB0, 0x07, 0x78})});
}

// On a pad, a set plays its named set-up: the switch reads the set for the kind of set-up
// the pad plays, so the left trigger plays the set's [Pad.LeftTrigger], not the numbered
// axis of its number.
TEST_F(RigTest, ASetSwitchedOnAPadPlaysItsNamedSetUp) {
  const std::string file =
      "[Controllers]\n"
      "1=SLIDER Modulation 176 1 L B 0 T 127\n"
      "2=SLIDER Volume 176 7 L B 0 T 127\n"
      "[Settings]\nResolution=10\nPeriod=10\n"
      "[Pad.LeftTrigger]\nControllerID=0\nChannel=2\n"
      "[Sets]\nActive=Soft\nNext=Pad.Start\n"
      "[Set.Soft]\nSettings/Resolution=10\nSettings/Period=10\n"
      "Pad.LeftTrigger/ControllerID=0\nPad.LeftTrigger/Channel=2\n"
      "[Set.Loud]\nSettings/Resolution=10\nSettings/Period=10\n"
      "Axis5/ControllerID=0\nAxis5/Channel=5\n"
      "Pad.LeftTrigger/ControllerID=1\nPad.LeftTrigger/Channel=3\n";
  WriteFile(settings, file);
  VirtualStick pad(kXbox360Pad, true);
  ASSERT_TRUE(pad.attach());
  pad.setAxis(2, 0);  // the left trigger, at rest
  auto rig = play();
  ASSERT_TRUE(rig);
  ASSERT_TRUE(rig->capturing());
  RunFor(100);
  arrived();
  pad.setAxis(2, 65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB1, 0x01, 0x7F})});
  pad.setAxis(2, 0);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB1, 0x01, 0x00})});

  pad.setButton(7, true);  // Start: the next set
  RunFor(50);
  pad.setButton(7, false);
  RunFor(50);
  EXPECT_EQ(rig->host().sets().activeName(), "Loud");
  arrived();
  pad.setAxis(2, 65535);
  EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0xB2, 0x07, 0x7F})});
  rig->stop();
  RunFor(50);
  arrived();
  EXPECT_EQ(ReadFile(settings), file);
}

// Four sets that differ in Resolution and Period, so that each switch captures the pad
// again; button 1 plays each set's own note, button 4 switches to the next.
constexpr const char* kCapturedAgainSettings =
    "[Controllers]\n"
    "1=BUTTON A 144 60 L B 0 T 127\n2=BUTTON B 144 62 L B 0 T 127\n"
    "3=BUTTON C 144 64 L B 0 T 127\n4=BUTTON D 144 65 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\nb1Channel=1\n"
    "[Sets]\nActive=A\nNext=Button4\n"
    "[Set.A]\nSettings/Resolution=10\nSettings/Period=10\nButton1/b1ControllerID=0\n"
    "[Set.B]\nSettings/Resolution=40\nSettings/Period=30\nButton1/b1ControllerID=1\n"
    "[Set.C]\nSettings/Resolution=10\nSettings/Period=50\nButton1/b1ControllerID=2\n"
    "[Set.D]\nSettings/Resolution=80\nSettings/Period=10\nButton1/b1ControllerID=3\n";

// However long the switch button is held, and although the switch captures the pad
// again, one press switches once (the rig says each switch), and the next press plays
// the set switched to.
TEST_F(RigTest, AHeldSwitchButtonSwitchesOncePerPress) {
  WriteFile(settings, kCapturedAgainSettings);
  VirtualStick pad({2, 4, 0});
  ASSERT_TRUE(pad.attach());
  const auto rig = play();
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();
  struct Hold {
    int ms;
    const char* set;
    std::uint8_t note;
  };
  for (const Hold& hold : {Hold{100, "B", 62}, Hold{300, "C", 64}, Hold{1000, "D", 65}}) {
    SCOPED_TRACE(hold.ms);
    StandardError said(dir / "stderr.txt");
    pad.setButton(3, true);
    RunFor(hold.ms);
    pad.setButton(3, false);
    RunFor(60);
    EXPECT_EQ(said.text(), std::string("korvane: set ") + hold.set + "\n");
    EXPECT_EQ(rig->host().sets().activeName(), hold.set);
    EXPECT_TRUE(rig->capturing());
    arrived();
    pad.setButton(0, true);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, hold.note, 0x7F})});
    pad.setButton(0, false);
    EXPECT_EQ(next(1), std::vector<Bytes>{Bytes({0x90, hold.note, 0x00})});
  }
}

// An output that is not there yet is opened all the same and played once it appears.
TEST_F(RigTest, WaitsForItsOutputToAppear) {
  VirtualStick stick;
  ASSERT_TRUE(stick.attach());
  StandardError said(dir / "stderr.txt");
  const auto rig = begin({"Later:midi_in (JACK)", true, {}});
  ASSERT_TRUE(rig);
  EXPECT_NE(rig->output(), 0u);
  EXPECT_EQ(services->midiOutGetState(rig->output()), MidiOutState::Lost);
  JackReceiver later("Later", "midi_in");
  ASSERT_TRUE(later.ok());
  ASSERT_TRUE(RunUntil(
      [&] { return services->midiOutGetState(rig->output()) == MidiOutState::Connected; }, 3000));
  // The rig hears of it at its next look and ends then what the buttons hold: the press
  // comes after it said so.
  ASSERT_TRUE(RunUntil(
      [&] {
        return said.sofar().find("korvane: output Later:midi_in connected\n") != std::string::npos;
      },
      3000));
  stick.setButton(0, true);
  ASSERT_TRUE(RunUntil([&] { return !later.events().empty(); }, 3000));
  EXPECT_EQ(later.events().back().bytes, kNoteOn);
  // Each state of the output is said with its name.
  const std::string text = said.text();
  EXPECT_NE(text.find("korvane: waiting for Later:midi_in\n"), std::string::npos) << text;
  EXPECT_NE(text.find("korvane: output Later:midi_in connected\n"), std::string::npos) << text;
}

// Without --output, the output the file remembers.
TEST_F(RigTest, PlaysTheRememberedOutputWithoutOne) {
  WriteFile(settings, std::string(kSettings) + "[Output]\nKind=JACK\nName=TestSynth:midi_in\n");
  VirtualStick stick;
  ASSERT_TRUE(stick.attach());
  const auto rig = begin({"", true, {}});
  ASSERT_TRUE(rig);
  RunFor(100);
  arrived();
  stick.setButton(0, true);
  EXPECT_EQ(next(1), std::vector<Bytes>{kNoteOn});
}

// Without --start the output is held open and nothing is captured.
TEST_F(RigTest, WithoutStartNothingPlays) {
  VirtualStick stick;
  ASSERT_TRUE(stick.attach());
  StandardError said(dir / "stderr.txt");
  const auto rig = begin({kSynth, false, {}});
  ASSERT_TRUE(rig);
  EXPECT_NE(rig->output(), 0u);
  RunFor(300);
  EXPECT_FALSE(rig->capturing());
  // It says so, and how to play.
  EXPECT_EQ(said.text(),
            "korvane: holding TestSynth:midi_in open without playing (korvane --no-window "
            "--start plays)\n");
}

struct Refusal {
  const char* name;
  const char* settingsText;  // nullptr: no file at all
  const char* output;
  int status;
  const char* says;
};

// Named by its case in the test's name.
void PrintTo(const Refusal& refusal, std::ostream* os) {
  *os << refusal.name;
}

class RigRefusal : public RigTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RigRefusal, SaysWhyAndWithWhichStatus) {
  const Refusal& r = GetParam();
  if (r.settingsText) {
    WriteFile(settings, r.settingsText);
  } else {
    std::filesystem::remove(settings);
  }
  Rig rig(*services, records, settings, {r.output, true, {}});
  std::string error;
  EXPECT_EQ(rig.begin(error), r.status);
  EXPECT_NE(error.find(r.says), std::string::npos) << error;
  EXPECT_EQ(rig.output(), 0u);
  EXPECT_FALSE(rig.capturing());
}

INSTANTIATE_TEST_SUITE_P(
    Rig, RigRefusal,
    ::testing::Values(
        Refusal{"NoFile", nullptr, kSynth, kRigUsageError, "no such settings file: "},
        Refusal{"NoSuchOutput", kSettings, "Nowhere", kRigUsageError, "no such output: Nowhere"},
        Refusal{"NoOutputAtAll", kSettings, "", kRigUsageError, "no output"},
        Refusal{"OutputNone", "[Output]\nKind=\nName=\n", "", kRigUsageError, "no output"}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine's handlers and what they share belong to the host's thread: a handler called
// from another ends the program at once, saying which.
TEST(HostThread, AHandlerCalledFromAnotherThreadEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  WriteFile(dir / "rig.ini", kSettings);
  const auto services = CreateSystemServices();
  Records records;
  Rig rig(*services, records, dir / "rig.ini", {kSynth, true, {}});
  EXPECT_DEATH(std::thread([&rig] { rig.host().dispatch(MM_JOY1MOVE, 0, 0); }).join(),
               "EngineHost::dispatch ran on a thread other than its host's");
}

// A set-up moves between makes: with an Xbox-type pad remembered, the rig plays whichever
// pad is plugged in. The South button plays the note, the left trigger the modulation on
// channel 2.
constexpr const char* kSwapSettings =
    "[Controllers]\n"
    "1=SLIDER Modulation 176 1 L B 0 T 127\n"
    "2=BUTTON Note 144 60 L B 0 T 127\n"
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=0\n"
    "[Pad.LeftTrigger]\nControllerID=0\nChannel=2\nDeadZone=4000\n";

// What the rig writes to standard error, kept in a file for the whole test and read as it
// grows.
class StandardErrorLog {
 public:
  explicit StandardErrorLog(std::filesystem::path file) : file_(std::move(file)) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StandardErrorLog() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  std::string text() const { return ReadFile(file_); }
  // Runs the event loop until the log holds `lines` lines.
  bool waitForLines(std::size_t lines, int ms = 5000) const {
    return RunUntil(
        [&] {
          const std::string now = text();
          return static_cast<std::size_t>(std::count(now.begin(), now.end(), '\n')) >= lines;
        },
        ms);
  }

 private:
  std::filesystem::path file_;
  int saved_ = -1;
};

class RigPadSwap : public RigTest {
 protected:
  // The pad of `at`'s make, plugged in with its triggers at rest.
  static std::unique_ptr<VirtualStick> plugIn(const UnplugPad& at) {
    auto pad = std::make_unique<VirtualStick>(at.shape);
    if (!pad->attach()) return nullptr;
    RestTriggers(*pad, at);
    return pad;
  }
  // The settings with `pad` remembered, by the GUID and name the services give it.
  void remember(const VirtualStick& pad) {
    JoyCaps caps;
    ASSERT_EQ(services->joyGetDevCaps(static_cast<unsigned>(pad.index()), caps), JOYERR_NOERROR);
    const JoystickChoice choice = ChoiceOf(caps);
    WriteFile(settings, std::string(kSwapSettings) + "[Joystick]\nGUID=" + choice.guid +
                            "\nName=" + choice.name + "\n");
  }
  // Runs the event loop until `message` has reached the synth (and keeps what came).
  bool arrives(const Bytes& message, int ms = 3000) {
    return RunUntil(
        [&] {
          for (Bytes& bytes : arrived()) got_.push_back(std::move(bytes));
          return std::find(got_.begin(), got_.end(), message) != got_.end();
        },
        ms);
  }
  // `gesture` makes the rig send `message`. When it does not arrive and the synth's server
  // missed a cycle meanwhile (JACK drops a missed cycle's MIDI; a loaded machine misses
  // some), `again` repeats the gesture, twice at most; without a missed cycle a lost
  // message fails. With no `again`, such a loss is counted in `excused_`.
  bool sends(const Bytes& message, const std::function<void()>& gesture,
             const std::function<void()>& again = {}) {
    got_.clear();
    int xruns = synth_->xruns();
    gesture();
    for (int attempt = 0;; ++attempt) {
      if (arrives(message)) return true;
      if (synth_->xruns() == xruns) return false;
      if (!again) return ++excused_, true;
      if (attempt == 2) return false;
      xruns = synth_->xruns();
      again();
    }
  }
  // The pad plays: the South button's note on and off, the left trigger's modulation. Each
  // gesture again is the other change and then this one, a poll apart.
  void expectPlays(VirtualStick& pad, const UnplugPad& at) {
    auto south = [&](bool down) {
      return [&pad, &at, down] {
        pad.setButton(at.south, !down);
        RunFor(20);
        pad.setButton(at.south, down);
      };
    };
    auto trigger = [&](int position) {
      return [&pad, &at, position] {
        pad.setAxis(at.leftTrigger, 65535 - position);
        RunFor(20);
        pad.setAxis(at.leftTrigger, position);
      };
    };
    EXPECT_TRUE(sends(
        kNoteOn, [&] { pad.setButton(at.south, true); }, south(true)))
        << seen();
    EXPECT_TRUE(sends(
        kNoteOff, [&] { pad.setButton(at.south, false); }, south(false)))
        << seen();
    EXPECT_TRUE(sends(
        {0xB1, 0x01, 0x7F}, [&] { pad.setAxis(at.leftTrigger, 65535); }, trigger(65535)))
        << seen();
    EXPECT_TRUE(sends(
        {0xB1, 0x01, 0x00}, [&] { pad.setAxis(at.leftTrigger, 0); }, trigger(0)))
        << seen();
  }
  // What reached the synth since the last wait began, for a failure's message.
  std::string seen() const {
    std::string text = "received:";
    char hex[4];
    for (const Bytes& bytes : got_) {
      text += ' ';
      for (const std::uint8_t b : bytes) std::snprintf(hex, sizeof hex, "%02X", b), text += hex;
    }
    return text;
  }
  // Whether anything reaches the synth while the pad's South button is pressed and let go.
  bool anythingFrom(VirtualStick& pad, const UnplugPad& at) {
    arrived();
    pad.setButton(at.south, true);
    RunFor(150);
    pad.setButton(at.south, false);
    RunFor(150);
    return !arrived().empty();
  }
  std::vector<Bytes> got_;
  int excused_ = 0;  // unplugs whose note off the synth's server dropped
};

std::string PlayingLine(const UnplugPad& pad) {
  return std::string("korvane: playing ") + pad.shape.name +
         (std::string_view(pad.shape.name) == kUnplugXbox.shape.name
              ? ""
              : std::string(" (remembered ") + kUnplugXbox.shape.name + " is not plugged in)") +
         "\n";
}
std::string UnplugLine(const UnplugPad& pad) {
  return std::string("korvane: ") + pad.shape.name +
         " unplugged; TestSynth:midi_in stays open, waiting for the pad\n";
}

// Fifty plugs alternating the makes, the Xbox-type pad remembered: each plays, each unplug
// ends the note its South button held and is said with the pad's name and the output's,
// and the rig says what plays in the remembered pad's place.
TEST_F(RigPadSwap, FiftyPlugsAlternatingMakesEachPlay) {
  constexpr int kPlugs = 50;
  std::unique_ptr<VirtualStick> pad = plugIn(kUnplugXbox);
  ASSERT_TRUE(pad);
  remember(*pad);
  const std::string written = ReadFile(settings);
  const StandardErrorLog said(dir / "said.txt");
  const auto rig = play();
  ASSERT_TRUE(rig);
  std::string expected = PlayingLine(kUnplugXbox);
  for (int plug = 0; plug < kPlugs; ++plug) {
    const UnplugPad& at = plug % 2 == 0 ? kUnplugXbox : kUnplugPlayStation;
    SCOPED_TRACE("plug " + std::to_string(plug + 1) + ": " + at.shape.name);
    if (plug > 0) {
      pad = plugIn(at);
      ASSERT_TRUE(pad);
      expected += PlayingLine(at);
    }
    ASSERT_TRUE(said.waitForLines(static_cast<std::size_t>(2 * plug + 1))) << said.text();
    ASSERT_TRUE(rig->capturing());
    expectPlays(*pad, at);

    ASSERT_TRUE(sends(
        kNoteOn, [&] { pad->setButton(at.south, true); },  // held as it goes
        [&] {
          pad->setButton(at.south, false);
          RunFor(20);
          pad->setButton(at.south, true);
        }))
        << seen() << "\n"
        << said.text();
    EXPECT_TRUE(sends(kNoteOff, [&] { pad.reset(); })) << "the held note sounds on\n"
                                                       << said.text();
    expected += UnplugLine(at);
    ASSERT_TRUE(said.waitForLines(static_cast<std::size_t>(2 * plug + 2))) << said.text();
    if (HasFailure()) break;
  }
  EXPECT_EQ(said.text(), expected);
  // A server that drops every cycle's MIDI would excuse everything.
  EXPECT_LE(excused_, kPlugs / 10) << "unplugs whose note off a missed cycle dropped";
  rig->stop();
  EXPECT_EQ(ReadFile(settings), written);  // the remembered pad stays remembered
}

// The remembered pad plugged in while another plays in its place changes nothing under the
// player's hands: the one that plays plays on, and it is said once; unplugged, the
// remembered one plays. Nothing chosen, the first plays, and after it another.
TEST_F(RigPadSwap, ThePadThatPlaysStaysWhenTheRememberedOneComesBack) {
  std::unique_ptr<VirtualStick> xbox = plugIn(kUnplugXbox);
  ASSERT_TRUE(xbox);
  remember(*xbox);
  xbox.reset();
  std::unique_ptr<VirtualStick> playStation = plugIn(kUnplugPlayStation);
  ASSERT_TRUE(playStation);
  const StandardErrorLog said(dir / "said.txt");
  const auto rig = play();
  ASSERT_TRUE(rig);
  ASSERT_TRUE(rig->capturing());
  expectPlays(*playStation, kUnplugPlayStation);

  xbox = plugIn(kUnplugXbox);
  ASSERT_TRUE(xbox);
  ASSERT_TRUE(said.waitForLines(2)) << said.text();
  EXPECT_FALSE(anythingFrom(*xbox, kUnplugXbox)) << "the remembered pad took over";
  expectPlays(*playStation, kUnplugPlayStation);

  playStation.reset();
  ASSERT_TRUE(said.waitForLines(4)) << said.text();
  expectPlays(*xbox, kUnplugXbox);
  EXPECT_EQ(said.text(), PlayingLine(kUnplugPlayStation) +
                             "korvane: Xbox 360 Controller is plugged in; Wireless Controller "
                             "plays on until it is unplugged\n" +
                             UnplugLine(kUnplugPlayStation) + PlayingLine(kUnplugXbox));
}

// With no pad remembered the rig plays the first, and after its unplug whichever comes.
TEST_F(RigPadSwap, WithNothingRememberedTheNextPadPlays) {
  WriteFile(settings, kSwapSettings);
  std::unique_ptr<VirtualStick> pad = plugIn(kUnplugPlayStation);
  ASSERT_TRUE(pad);
  const StandardErrorLog said(dir / "said.txt");
  const auto rig = play();
  ASSERT_TRUE(rig);
  expectPlays(*pad, kUnplugPlayStation);
  pad.reset();
  ASSERT_TRUE(said.waitForLines(2)) << said.text();
  pad = plugIn(kUnplugXbox);
  ASSERT_TRUE(pad);
  ASSERT_TRUE(said.waitForLines(3)) << said.text();
  expectPlays(*pad, kUnplugXbox);
  EXPECT_EQ(said.text(), "korvane: playing Wireless Controller\n" + UnplugLine(kUnplugPlayStation) +
                             "korvane: playing Xbox 360 Controller\n");
}

// --list-outputs and --output share the window's rule: every listed entry names the
// output it stands for.
TEST_F(RigTest, EveryListedEntryNamesItsOutput) {
  const std::vector<ListedOutput> listed = ListOutputs(*services, kNoMidiDevice, 0);
  std::vector<std::string> entries;
  for (const ListedOutput& output : listed) {
    entries.push_back(output.device.entry);
    const auto choice = OutputOfEntry(*services, output.device.entry);
    ASSERT_TRUE(choice) << output.device.entry;
    EXPECT_EQ(choice->kind, output.device.kind) << output.device.entry;
    EXPECT_EQ(choice->name, output.device.name) << output.device.entry;
  }
  EXPECT_NE(std::find(entries.begin(), entries.end(), kSynth), entries.end());
  EXPECT_EQ(entries.back(), "Korvane synth (built-in)");
}

}  // namespace
}  // namespace korvane::test
