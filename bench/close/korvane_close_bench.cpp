// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-close-bench: how long closing takes, and whether the reset still reaches the
// output. The window on the real services (a jackd of its own, an SDL virtual pad holding
// a note, the starter settings) closes with a JACK output and with the built-in synth; the
// rig, the program itself, ends on SIGTERM. Each case runs several times; the figures are
// printed, never judged.
#include <jack/jack.h>
#include <signal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/OutputList.h"
#include "midi/FluidSynthOutput.h"
#include "support/JackReceiver.h"
#include "support/JackServer.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/VirtualStick.h"
#include "support/WindowControls.h"
#include "system/SystemServices.h"
#include "ui/JoyCntrl.h"
#include "ui/Resources.h"

namespace {

using namespace korvane;
using namespace korvane::test;
using Clock = std::chrono::steady_clock;

const QString kSynth = QStringLiteral("Korvane synth (built-in)");

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
  std::vector<double> close, teardown;
  int resets = 0, runs = 0;
};

void Print(const char* what, const std::vector<double>& ms) {
  if (ms.empty()) return;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("  %-34s median %7.1f ms  min %7.1f  max %7.1f  (%zu runs)\n", what,
              sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
}

// Whether every channel's All Notes Off reached the receiver.
bool ResetArrived(JackReceiver& receiver) {
  int channels = 0;
  for (const ReceivedEvent& e : receiver.events())
    if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 123) ++channels;
  return channels >= 16;
}

// One close of the window: opens it on `output`, starts, holds the pad's first button
// (a note sounds), then closes it as its close button does. `close` is the window's close
// (what the user waits for before the window goes), `teardown` the services' end after it
// (what the process's exit waits for).
void CloseOnce(const QString& output, JackReceiver& receiver, const std::filesystem::path& starter,
               Figures& figures) {
  TempDir dir;
  const auto settings = dir / "korvane.ini";
  std::filesystem::copy_file(starter, settings);
  VirtualStick pad(kXbox360Pad);
  if (!pad.attach()) {
    std::fprintf(stderr, "no virtual pad\n");
    return;
  }
  auto services = CreateSystemServices(settings);
  Records records;
  auto window = std::make_unique<TJoyCntrl>(*services, records, settings);
  const auto chosen = OutputOfEntry(*services, output.toStdString());
  if (!chosen) {
    std::fprintf(stderr, "no output %s\n", output.toStdString().c_str());
    return;
  }
  window->openAtStart(*chosen);
  window->startAtOnce();
  window->show();
  if (!RunUntil([&] { return ui(*window).Capturing; }, 10000)) {
    std::fprintf(stderr, "the window did not start playing\n");
    return;
  }
  RunFor(300);
  pad.setButton(0, true);  // a note held while the window closes
  RunFor(200);
  receiver.clear();
  const auto start = Clock::now();
  window->close();
  figures.close.push_back(MsSince(start));
  const auto after = Clock::now();
  window.reset();
  services.reset();
  figures.teardown.push_back(MsSince(after));
  ++figures.runs;
  if (output == kSynth) return;
  receiver.waitFor(32, std::chrono::milliseconds(500));
  if (ResetArrived(receiver)) ++figures.resets;
}

// The rig, the program itself, on SIGTERM: from the signal to its exit.
void RigOnce(const std::string& output, const std::filesystem::path& starter, Figures& figures) {
  TempDir dir;
  const auto settings = dir / "korvane.ini";
  std::filesystem::copy_file(starter, settings);
  std::fflush(stdout);  // not written twice by the child
  ProgramRun rig(KORVANE_PROGRAM, dir / "out.txt", dir / "err.txt");
  if (!rig.start({"--no-window", "--settings", settings.string(), "--output", output, "--start"}))
    return;
  // Ready once it has said what it plays on (or that it waits for a pad).
  const auto ready = Clock::now() + std::chrono::seconds(10);
  while (ReadFile(dir / "err.txt").empty() && Clock::now() < ready)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = Clock::now();
  rig.signal(SIGTERM);
  const int status = rig.waitForExit(std::chrono::seconds(20));
  figures.close.push_back(MsSince(start));
  ++figures.runs;
  if (status != 0) std::fprintf(stderr, "the rig ended with %d\n", status);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitResources();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::filesystem::path starter = KORVANE_STARTER_SETTINGS;

  jack_set_error_function([](const char*) {});
  JackServer server;
  if (!server.start()) {
    std::fprintf(stderr, "jackd did not start\n");
    return 1;
  }
  JackReceiver receiver("CloseSynth", "midi_in");
  SdlJoysticks sdl;
  if (!receiver.ok() || !sdl.ok()) return 1;

  std::printf("korvane-close-bench: %d runs a case, jackd \"%s\"\n", runs, server.name().c_str());
  Figures jack, synth, rigJack, rigSynth;
  for (int i = 0; i < runs; ++i) {
    CloseOnce(QStringLiteral("CloseSynth:midi_in (JACK)"), receiver, starter, jack);
    CloseOnce(kSynth, receiver, starter, synth);
    RigOnce("CloseSynth:midi_in (JACK)", starter, rigJack);
    RigOnce("Korvane synth (built-in)", starter, rigSynth);
  }
  // What a close waited for when it came while the keeper opened the synth again.
  std::vector<double> opens;
  for (int i = 0; i < runs; ++i) {
    midi::OpenResult result;
    const auto start = Clock::now();
    auto synth = midi::FluidSynthOutput::open(midi::DefaultSoundFont(),
                                              midi::FluidSynthOutput::Audio::Desktop, result);
    opens.push_back(MsSince(start));
  }
  std::printf("built-in synth (%s):\n", midi::DefaultSoundFont().string().c_str());
  Print("open, the soundfont loaded", opens);
  std::printf("window, JACK output, a note held:\n");
  Print("close (closeEvent)", jack.close);
  Print("services' end after it", jack.teardown);
  std::printf("  reset reached the output in %d of %d closes\n", jack.resets, jack.runs);
  std::printf("window, built-in synth, a note held:\n");
  Print("close (closeEvent)", synth.close);
  Print("services' end after it", synth.teardown);
  std::printf("rig (the program), SIGTERM to exit:\n");
  Print("JACK output", rigJack.close);
  Print("built-in synth", rigSynth.close);
  return 0;
}
