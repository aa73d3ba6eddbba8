// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself (korvane, placed beside this test program) on a real ALSA sequencer,
// without a display and without a JACK server: --list-outputs lists the sequencer's ports
// as the window's list names them, and the rig opens a listed port by that entry and lets
// it go at SIGTERM. tests/alsa/run-vm runs it in the virtual machine with the sequencer.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/OutputList.h"
#include "support/AlsaPeer.h"
#include "support/AlsaSequencer.h"
#include "support/OutputEntries.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "system/SystemServices.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program's port, and one whose names are longer than the list's old 32-byte field and
// not ASCII: the entry that --output takes is the whole name.
constexpr const char* kSynthClient = "TestSynth";
constexpr const char* kSynthPort = "midi_in";
constexpr const char* kLongClient = "Synthétiseur de l'atelier numéro 2";
constexpr const char* kLongPort = "entrée générale";

constexpr const char* kSettings =
    "[Controllers]\n2=BUTTON Note 144 60 L B 0 T 127\n[Button1]\nb1ControllerID=0\n";

fs::path Korvane() {
  return fs::read_symlink("/proc/self/exe").parent_path() / "korvane";
}

class ProgramOnAlsa : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(Korvane())) << "run-vm puts korvane beside this program";
    ASSERT_TRUE(seq.ok()) << "no ALSA sequencer: run this program through tests/alsa/run-vm";
    synth = std::make_unique<AlsaPeer>(kSynthClient, kSynthPort);
    longNamed = std::make_unique<AlsaPeer>(kLongClient, kLongPort);
    ASSERT_TRUE(synth->ok() && longNamed->ok());
    WriteFile(settings, kSettings);
  }

  AlsaSequencer seq;
  std::unique_ptr<AlsaPeer> synth, longNamed;
  TempDir dir;
  fs::path settings = dir / "rig.ini";
  fs::path out = dir / "out.txt", err = dir / "err.txt";
  ProgramRun program{Korvane(), out, err};
};

TEST_F(ProgramOnAlsa, ListsTheSequencersWritablePortsAsTheWindowDoes) {
  ASSERT_EQ(program.run({"--list-outputs"}), 0) << ReadFile(err);
  const std::vector<std::string> listed = Lines(ReadFile(out));
  // The kernel's ports first (snd-seq-dummy's, snd-virmidi's), then the programs' in the
  // order they started, each by its whole name; then Korvane's own entries. No JACK port.
  const std::vector<std::string> expected = {
      "Midi Through:Midi Through Port-0 (ALSA)",
      "Virtual Raw MIDI 0-0:VirMIDI 0-0 (ALSA)",
      std::string(kSynthClient) + ":" + kSynthPort + " (ALSA)",
      std::string(kLongClient) + ":" + kLongPort + " (ALSA)",
      "Korvane:midi_out (virtual port)",
      "Korvane synth (built-in)",
  };
  EXPECT_EQ(listed, expected);
  // Every port of the sequencer that takes a connection for writing is there, the system
  // client's aside.
  for (const auto& [name, caps] : seq.ports()) {
    constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    if ((caps & kWritable) != kWritable || name.rfind("System:", 0) == 0) continue;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), name + " (ALSA)"), 1) << name;
  }

  // The same list as the window's, built by the rule in this process on this sequencer.
  const auto services = CreateSystemServices();
  std::vector<std::string> window;
  for (const ListedOutput& output : ListOutputs(*services, kNoMidiDevice, 0))
    window.push_back(output.device.entry);
  EXPECT_EQ(listed, window);
  // Standard error says why no JACK port is listed, and nothing more.
  std::vector<std::string> notes;
  for (const OutputNote& note : OutputNotes(services->midiOutGetSystems()))
    notes.push_back(note.text + ": " + note.help);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes.front().rfind("No JACK server running: ", 0), 0u) << notes.front();
  EXPECT_EQ(Lines(ReadFile(err)), notes);
}

// Who reads what reaches the port: a listener connected to a kernel's port (Midi Through
// passes on what it gets), or the peer that owns a program's port.
enum class Reader { Listener, Synth, LongNamed };

struct Opening {
  const char* name;
  std::string port;  // "client:port", as the sequencer names it
  Reader reader;
};

void PrintTo(const Opening& opening, std::ostream* os) {
  *os << opening.name;
}

class ProgramOnAlsaOpening : public ProgramOnAlsa, public ::testing::WithParamInterface<Opening> {};

// The rig opens the port of a listed entry at once (Korvane's port is connected to it), and
// SIGTERM ends it the one way: the reset reaches the port, the connection goes, status 0.
TEST_P(ProgramOnAlsaOpening, TheRigOpensAListedEntryAndSigtermLetsItGo) {
  const Opening& o = GetParam();
  std::unique_ptr<AlsaPeer> listener;
  if (o.reader == Reader::Listener) {
    listener =
        std::make_unique<AlsaPeer>("Listener", "in", std::vector<std::string>{"--from", o.port});
    ASSERT_TRUE(listener->ok());
  }
  AlsaPeer& receiver = o.reader == Reader::Listener ? *listener
                       : o.reader == Reader::Synth  ? *synth
                                                    : *longNamed;

  ASSERT_TRUE(program.start(
      {"--no-window", "--settings", settings.string(), "--output", o.port + " (ALSA)", "--start"}));
  // Ready once it waits for a joystick (the machine has none): the output was opened first.
  for (auto waited = 0ms; ReadFile(err).find("waiting for a joystick") == std::string::npos;
       waited += 10ms) {
    ASSERT_LT(waited, 20000ms) << "the rig did not start: " << ReadFile(err);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(seq.writersOf(o.port), std::vector<std::string>{"Korvane:midi_out"});

  const auto sent = std::chrono::steady_clock::now();
  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(), 0) << ReadFile(err);
  std::printf("SIGTERM to exit: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - sent)
                                         .count()));
  const std::vector<Bytes> reset = ResetMessages();
  EXPECT_TRUE(receiver.waitFor(reset.size()));
  EXPECT_EQ(receiver.messages(), reset);  // and nothing else, before or after
  EXPECT_TRUE(seq.writersOf(o.port).empty());
  for (const auto& [name, caps] : seq.ports())
    EXPECT_EQ(name.rfind("Korvane:", 0), std::string::npos) << name << " is left after the exit";
  EXPECT_EQ(ReadFile(settings), kSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Rig, ProgramOnAlsaOpening,
    ::testing::Values(
        Opening{"KernelsMidiThrough", "Midi Through:Midi Through Port-0", Reader::Listener},
        Opening{"ProgramsPort", std::string(kSynthClient) + ":" + kSynthPort, Reader::Synth},
        Opening{"LongUtf8Name", std::string(kLongClient) + ":" + kLongPort, Reader::LongNamed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
