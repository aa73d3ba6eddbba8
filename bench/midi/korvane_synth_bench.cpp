// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-synth-bench: how long a joystick button takes to be heard from the built-in
// synth on JACK, what a send to it costs, and what the synth costs in CPU time.
//
// The measured path is the program's own: an SDL virtual joystick's button goes down; the
// layer's poll timer sees it and posts MM_JOY1BUTTONDOWN to a window, which receives it
// through the Qt event queue as the main window does; its handler sends a note on through
// the engine's OfferShortMsg to the open built-in synth; the ring, the synth's next JACK
// cycle, which plays the note and renders it; and a JACK client with audio inputs (the
// "recorder"), which stamps the cycle in which it first hears a sample above -80 dBFS.
// The server runs the dummy driver at 48 kHz with 64-frame periods (1.33 ms).
//
// The floor is the poll period (on average half of it) plus one JACK cycle (the note waits
// for the next one) plus the sound's attack. The send alone (note on to sound, no
// joystick) shows the synth's share.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchRig.h"
#include "engine/TemplateOutput.h"
#include "joystick/JoystickCapture.h"
#include "support/JackAudioRecorder.h"
#include "system/SystemServices.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;
using test::RunFor;
using test::RunUntil;

constexpr float kHeard = 1e-4f;                // -80 dBFS
constexpr std::uint32_t kNoteOn = 0x644590;    // A4, velocity 100, channel 1
constexpr std::uint32_t kSoundOff = 0x0078B0;  // all sound off, channel 1

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds per second of this process over `ms`.
double CpuShare(int ms) {
  RunFor(200);
  const double start = CpuSeconds();
  QElapsedTimer clock;
  clock.start();
  RunFor(ms);
  return (CpuSeconds() - start) / (static_cast<double>(clock.nsecsElapsed()) / 1e9);
}

// The main window as far as the path goes: button 1 down sends the note, up silences it.
class BenchWindow : public QObject, public JoyWindow {
 public:
  static constexpr QEvent::Type kJoyEvent = static_cast<QEvent::Type>(QEvent::User + 1);
  struct JoyEvent : QEvent {
    explicit JoyEvent(unsigned m) : QEvent(kJoyEvent), message(m) {}
    unsigned message;
  };

  MultimediaServices* services = nullptr;
  MidiOutHandle out = 0;
  std::int64_t sentNs = 0;

  WindowHandle windowHandle() const override { return 1; }
  void postJoyMessage(unsigned message, std::uint32_t, std::uint32_t) override {
    QCoreApplication::postEvent(this, new JoyEvent(message));
  }
  bool event(QEvent* e) override {
    if (e->type() != kJoyEvent) return QObject::event(e);
    const unsigned message = static_cast<JoyEvent*>(e)->message;
    if (message == MM_JOY1BUTTONDOWN) {
      sentNs = NowNs();
      OfferShortMsg(*services, out, kNoteOn);
    } else if (message == MM_JOY1BUTTONUP) {
      OfferShortMsg(*services, out, kSoundOff);
    }
    return true;
  }
};

struct Figures {
  double median, p99, min, max, mean;
};

Figures Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto at = [&](double q) {
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
  };
  double sum = 0;
  for (const double x : v) sum += x;
  return {at(0.5), at(0.99), v.front(), v.back(), sum / static_cast<double>(v.size())};
}

void Print(const char* what, const std::vector<double>& v, const char* unit, int lost) {
  if (v.empty()) {
    std::printf("  %-30s no samples\n", what);
    return;
  }
  const Figures f = Summarise(v);
  std::printf("  %-30s n=%zu  median %.2f %s  p99 %.2f  (min %.2f, mean %.2f, max %.2f)", what,
              v.size(), f.median, unit, f.p99, f.min, f.mean, f.max);
  if (lost >= 0) std::printf("  unheard %d", lost);
  std::printf("\n");
}

// Waits until three cycles in a row are silent, then listens from here on.
void Rearm(test::JackAudioRecorder& recorder) {
  for (int tries = 0; tries < 100; ++tries) {
    recorder.listen(kHeard);
    const std::uint32_t start = recorder.cycles();
    RunUntil([&] { return recorder.cycles() - start >= 3; }, 200);
    if (recorder.peak() < kHeard) break;
  }
  recorder.listen(kHeard);
}

}  // namespace

int main(int argc, char** argv) {
  int count = 300;
  if (argc > 1) count = std::max(10, std::atoi(argv[1]));

  bench::BenchRig rig;
  if (!rig.start(argc, argv)) return 1;
  auto services = CreateSystemServices();
  const unsigned synth = services->midiOutGetNumDevs() - 1;
  BenchWindow window;
  window.services = services.get();
  if (services->midiOutOpen(&window.out, synth) != MMSYSERR_NOERROR) {
    std::fprintf(stderr, "the built-in synth did not open\n");
    return 1;
  }
  auto recorder = std::make_unique<test::JackAudioRecorder>("BenchRecorder");
  if (!recorder->ok() || !recorder->connectFrom("Korvane:synth_left", "Korvane:synth_right")) {
    std::fprintf(stderr, "the recorder could not listen to the synth\n");
    return 1;
  }
  RunFor(200);
  std::printf(
      "korvane-synth-bench: jackd dummy driver, 48000 Hz, 64 frames (cycle 1.33 ms); note A4, "
      "heard above -80 dBFS\n\n");

  std::printf("Note on sent -> first cycle with sound at another JACK client:\n");
  int lost = 0;
  // The piano's sample begins 6.6 ms before it reaches -80 dBFS; the square wave at once.
  for (const auto& [program, what] : {std::pair{0x00C0u, "piano, send -> sound:"},
                                      std::pair{0x50C0u, "square lead, send -> sound:"}}) {
    OfferShortMsg(*services, window.out, program);
    std::vector<double> ms;
    lost = 0;
    for (int i = 0; i < count; ++i) {
      Rearm(*recorder);
      const std::int64_t sent = NowNs();
      OfferShortMsg(*services, window.out, kNoteOn);
      if (RunUntil([&] { return recorder->firstLoudNs() != 0; }, 500))
        ms.push_back(static_cast<double>(recorder->firstLoudNs() - sent) / 1e6);
      else
        ++lost;
      OfferShortMsg(*services, window.out, kSoundOff);
    }
    Print(what, ms, "ms", lost);
  }

  std::printf("\nJoystick button down -> first cycle with sound (square lead):\n");
  std::mt19937 random(42);
  for (const unsigned period : {10u, joystick::kMinPeriodMs}) {
    services->joySetCapture(window, JOYSTICKID1, period, true);
    RunFor(50);
    std::vector<double> stickMs, sendMs;
    lost = 0;
    for (int i = 0; i < count; ++i) {
      Rearm(*recorder);
      window.sentNs = 0;
      const std::int64_t pressed = NowNs();
      rig.stick.setButton(0, true);
      if (RunUntil([&] { return recorder->firstLoudNs() != 0; }, 500)) {
        stickMs.push_back(static_cast<double>(recorder->firstLoudNs() - pressed) / 1e6);
        if (window.sentNs) sendMs.push_back(static_cast<double>(window.sentNs - pressed) / 1e6);
      } else {
        ++lost;
      }
      rig.stick.setButton(0, false);
      RunFor(std::uniform_int_distribution<int>(2 * static_cast<int>(period),
                                                3 * static_cast<int>(period))(random));
    }
    services->joyReleaseCapture(JOYSTICKID1);
    const std::string what = "period " + std::to_string(period) + " ms, press -> sound:";
    Print(what.c_str(), stickMs, "ms", lost);
    const std::string part = "period " + std::to_string(period) + " ms, press -> sent:";
    Print(part.c_str(), sendMs, "ms", -1);
  }

  std::printf("\nCost of one midiOutShortMsg to the synth (the joystick path's share):\n");
  std::vector<double> ns;
  for (int burst = 0; burst < 200; ++burst) {
    for (std::uint32_t i = 0; i < 200; ++i) {
      const auto start = Clock::now();
      services->midiOutShortMsg(window.out, 0xB0 | 1u << 8 | (i & 0x7F) << 16);
      ns.push_back(static_cast<double>((Clock::now() - start).count()));
    }
    RunFor(3);  // the audio cycles empty the ring
  }
  Print("send:", ns, "ns", -1);
  std::printf("  (the engine offers a refused message again for up to %lld us)\n",
              static_cast<long long>(kRefusalBound.count()));

  recorder.reset();  // from here on, only the program's own CPU time counts
  std::printf("\nCPU time of the program per second (no capture):\n");
  const double open = CpuShare(3000);
  OfferShortMsg(*services, window.out, 0x13C0);  // church organ: held notes do not fade
  for (const std::uint32_t key : {48u, 52u, 55u, 60u, 64u, 67u, 72u, 76u, 79u, 84u})
    OfferShortMsg(*services, window.out, 0x500090 | key << 8);
  const double playing = CpuShare(3000);
  services->midiOutReset(window.out);
  services->midiOutClose(window.out);
  window.out = 0;
  const double closed = CpuShare(3000);
  std::printf("  synth open, silent:      %.2f ms/s (%.2f%%)\n", open * 1e3, open * 100);
  std::printf("  synth playing 10 notes:  %.2f ms/s (%.2f%%)\n", playing * 1e3, playing * 100);
  std::printf("  synth closed:            %.2f ms/s (%.2f%%)\n", closed * 1e3, closed * 100);
  services.reset();
  return 0;
}
