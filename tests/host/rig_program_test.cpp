// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself as a rig, without any display (no DISPLAY, no WAYLAND_DISPLAY, no
// QT_QPA_PLATFORM): what needs no joystick. The playing itself is tested in this process
// in rig_test, since SDL's virtual sticks live only in the process that made them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/OutputList.h"
#include "support/JackReceiver.h"
#include "support/JackServer.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "system/SystemServices.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSynth = "TestSynth:midi_in (JACK)";
constexpr const char* kSettings =
    "[Controllers]\n2=BUTTON Note 144 60 L B 0 T 127\n[Button1]\nb1ControllerID=0\n";

class RigProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    jack_set_error_function([](const char*) {});
    ASSERT_TRUE(server.start());
    synth = std::make_unique<JackReceiver>("TestSynth", "midi_in");
    ASSERT_TRUE(synth->ok());
    WriteFile(settings, kSettings);
  }
  // The exit status once the program has ended by itself; -1 when it did not within 20 s.
  int waitForExit() {
    const int status = program.waitForExit();
    if (status < 0) ADD_FAILURE() << "the program is still running";
    return status;
  }
  int run(const std::vector<std::string>& args) {
    if (!program.start(args)) {
      ADD_FAILURE() << "the program could not be started";
      return -1;
    }
    return waitForExit();
  }

  JackServer server;
  std::unique_ptr<JackReceiver> synth;
  TempDir dir;
  fs::path settings = dir / "rig.ini";
  fs::path out = dir / "out.txt", err = dir / "err.txt";
  ProgramRun program{KORVANE_PROGRAM, out, err};
};

// The same entries, in the same order, as the window's list builds them (ListOutputs).
TEST_F(RigProgram, ListsTheOutputsAsTheWindowDoes) {
  ASSERT_EQ(run({"--list-outputs"}), 0) << ReadFile(err);
  const auto services = CreateSystemServices();
  std::vector<std::string> listed;
  for (const ListedOutput& output : ListOutputs(*services, kNoMidiDevice, 0))
    listed.push_back(output.device.entry);
  EXPECT_EQ(Lines(ReadFile(out)), listed);
  for (const char* entry : {kSynth, "Korvane:midi_out (virtual port)", "Korvane synth (built-in)"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), entry), listed.end()) << entry;
  // Why a system is missing goes to standard error, as the list's notes say it.
  std::vector<std::string> notes;
  for (const OutputNote& note : OutputNotes(services->midiOutGetSystems()))
    notes.push_back(note.text + ": " + note.help);
  EXPECT_EQ(Lines(ReadFile(err)), notes);
}

// Without a JACK server: the synth is still listed, and standard error says why no JACK
// output is.
TEST_F(RigProgram, ListsWhyTheJackOutputsAreMissing) {
  synth.reset();
  server.stop();
  ASSERT_EQ(run({"--list-outputs"}), 0) << ReadFile(err);
  const std::vector<std::string> listed = Lines(ReadFile(out));
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.back(), "Korvane synth (built-in)");
  EXPECT_EQ(std::find(listed.begin(), listed.end(), kSynth), listed.end());
  const std::vector<std::string> notes = Lines(ReadFile(err));
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front().rfind("No JACK server running: ", 0), 0u) << ReadFile(err);
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;  // "SETTINGS" stands for the test's settings file
  int status;
  const char* says;  // the one line on standard error
};

// Named by its case in the test's name.
void PrintTo(const Refusal& refusal, std::ostream* os) {
  *os << refusal.name;
}

class RigProgramRefusal : public RigProgram, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RigProgramRefusal, SaysWhyOnStandardError) {
  const Refusal& r = GetParam();
  std::vector<std::string> args;
  for (const std::string& arg : r.args)
    args.push_back(arg == "SETTINGS"  ? settings.string()
                   : arg == "MISSING" ? (dir / "none.ini").string()
                                      : arg);
  EXPECT_EQ(run(args), r.status);
  std::string says = r.says;
  if (const auto at = says.find("MISSING"); at != std::string::npos)
    says.replace(at, 7, (dir / "none.ini").string());
  EXPECT_EQ(Lines(ReadFile(err)), std::vector<std::string>{says});
  EXPECT_EQ(ReadFile(out), "");
  EXPECT_EQ(ReadFile(settings), kSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Rig, RigProgramRefusal,
    ::testing::Values(
        Refusal{"NoSettingsFile",
                {"--no-window", "--start", "--settings", "MISSING", "--output", kSynth},
                2,
                "korvane: no such settings file: MISSING"},
        Refusal{"NoSuchOutput",
                {"--no-window", "--settings", "SETTINGS", "--output", "Nowhere"},
                2,
                "korvane: no such output: Nowhere (korvane --list-outputs lists them)"},
        Refusal{"NoOutputNamed",
                {"--no-window", "--settings", "SETTINGS"},
                2,
                "korvane: no output: name one with --output (korvane --list-outputs lists "
                "them), or choose one in the window"},
        Refusal{"OutputWithoutName",
                {"--no-window", "--output"},
                2,
                "korvane: --output needs an output's name"},
        Refusal{"SettingsWithoutFile", {"--settings"}, 2, "korvane: --settings needs a file"},
        Refusal{"NoSuchSet",
                {"--no-window", "--settings", "SETTINGS", "--output", kSynth, "--set", "Live"},
                2,
                "korvane: no such set: Live (the settings file has no sets)"},
        Refusal{"SetWithoutName", {"--no-window", "--set"}, 2, "korvane: --set needs a set's name"},
        Refusal{"UnknownOption",
                {"--no-window", "--loud"},
                2,
                "korvane: unknown option --loud (korvane --help lists them)"}),
    [](const auto& info) { return std::string(info.param.name); });

// SIGTERM and SIGINT end the rig the one way: the output is reset (its All Notes Off
// reach the synth) and closed, nothing is saved, and the exit is clean and quick.
class RigProgramSignal : public RigProgram, public ::testing::WithParamInterface<int> {};

TEST_P(RigProgramSignal, EndsItCleanlyWithinASecond) {
  ASSERT_TRUE(program.start(
      {"--no-window", "--start", "--settings", settings.string(), "--output", kSynth}));
  // Ready once it says it waits for a joystick (this process has none for it).
  for (auto waited = 0ms; ReadFile(err).find("waiting for a joystick") == std::string::npos;
       waited += 10ms) {
    ASSERT_LT(waited, 20000ms) << "the rig did not start: " << ReadFile(err);
    std::this_thread::sleep_for(10ms);
  }
  synth->clear();
  const auto sent = std::chrono::steady_clock::now();
  program.signal(GetParam());
  const int status = waitForExit();
  const auto took = std::chrono::steady_clock::now() - sent;
  std::cout << "signal " << GetParam()
            << " to exit: " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << " ms\n";
  EXPECT_EQ(status, 0) << ReadFile(err);
  EXPECT_LT(took, 1s);
  // The reset's All Notes Off on channel 1 arrived before the output closed.
  bool allNotesOff = false;
  for (const auto& e : synth->events())
    allNotesOff = allNotesOff || e.bytes == std::vector<std::uint8_t>{0xB0, 0x7B, 0x00};
  EXPECT_TRUE(allNotesOff);
  EXPECT_EQ(ReadFile(settings), kSettings);
}

INSTANTIATE_TEST_SUITE_P(Rig, RigProgramSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           return info.param == SIGTERM ? "Sigterm" : "Sigint";
                         });

// A settings file of 20,000 sets: a SIGTERM while the start reads them ends the rig
// promptly (the sets are read in one pass, not one search through them per set).
TEST_F(RigProgram, ASigtermDuringTheStartOfManySetsEndsItPromptly) {
  std::string text = kSettings;
  for (int i = 0; i < 20000; ++i)
    text += "[Set.Set " + std::to_string(i) +
            "]\nSettings/Period=10\nButton1/b1ControllerID=0\nButton1/b1Channel=1\n";
  WriteFile(settings, text);
  ASSERT_TRUE(program.start(
      {"--no-window", "--start", "--settings", settings.string(), "--output", kSynth}));
  std::this_thread::sleep_for(100ms);  // within the start
  const auto sent = std::chrono::steady_clock::now();
  program.signal(SIGTERM);
  const int status = waitForExit();
  const auto took = std::chrono::steady_clock::now() - sent;
  std::cout << "SIGTERM to exit: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
  EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status << ReadFile(err);
#if !defined(__SANITIZE_ADDRESS__)  // instrumented, reading 20,000 sets alone takes 1.3 s
  EXPECT_LT(took, 2s);
#endif
}

}  // namespace
}  // namespace korvane::test
