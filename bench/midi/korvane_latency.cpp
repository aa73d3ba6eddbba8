// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-latency: how long a joystick change takes to reach a synthesizer over JACK,
// and what the capture costs in CPU time.
//
// The measured path is the program's own: an SDL virtual joystick changes; the layer's
// poll timer sees it and posts MM_JOY1MOVE to a window, which receives it through the Qt
// event queue as the main window does; its handler sends a control change through the
// engine's OfferShortMsg to the open JACK output; the ring, our client's next process
// cycle, and a JACK MIDI input in another process (the "synth", forked at start), which
// stamps the cycle in which the message arrives. The synth runs in its own process so
// that the CPU figures are the program's alone.
//
// The floor is the poll period (a change waits up to one period to be seen: on average
// half) plus the JACK cycle (a message waits up to one cycle for the next process
// callback). The server runs the dummy driver at 48 kHz with 64-frame periods (1.33 ms).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/TemplateOutput.h"
#include "joystick/JoystickCapture.h"
#include "support/JackReceiver.h"
#include "support/JackServer.h"
#include "support/VirtualStick.h"
#include "system/SystemServices.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;
using test::RunFor;

constexpr int kSampleRate = 48000;
constexpr int kFrames = 64;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// What the synth tells the program about each message that reached it.
struct Arrival {
  std::int64_t cycleNs;
  std::uint8_t bytes[4];
};

// ---- The synth: a JACK MIDI input in a process of its own -------------------------

std::atomic<bool> synthStop{false};

[[noreturn]] void RunSynth(int out) {
  signal(SIGTERM, [](int) { synthStop = true; });
  signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<test::JackReceiver> synth;
  for (int i = 0; i < 500 && !synthStop; ++i) {  // waits for the server, up to 10 s
    synth = std::make_unique<test::JackReceiver>("BenchSynth");
    if (synth->ok()) break;
    synth.reset();
    usleep(20000);
  }
  if (!synth) _exit(1);
  std::size_t sent = 0;
  int xruns = 0;
  while (!synthStop) {
    if (synth->xruns() != xruns) {  // reported as an arrival with no bytes and the count
      xruns = synth->xruns();
      const Arrival report{xruns, {0, 0, 0, 0xFF}};
      if (write(out, &report, sizeof report) != sizeof report) synthStop = true;
    }
    const auto& events = synth->events();
    for (; sent < events.size(); ++sent) {
      Arrival arrival{events[sent].steadyNs, {}};
      std::memcpy(arrival.bytes, events[sent].bytes.data(),
                  std::min<std::size_t>(events[sent].bytes.size(), 3));
      if (write(out, &arrival, sizeof arrival) != sizeof arrival) synthStop = true;
    }
    usleep(500);  // the arrival's time is the cycle's, whenever it is passed on
  }
  synth.reset();
  _exit(0);
}

// ---- The program's side ---------------------------------------------------------------

// The main window as far as the path goes: joystick messages come through the Qt event
// queue, and a move sends the horizontal position as controller 1 on channel 1.
class BenchWindow : public QObject, public JoyWindow {
 public:
  static constexpr QEvent::Type kJoyEvent = static_cast<QEvent::Type>(QEvent::User + 1);
  struct JoyEvent : QEvent {
    JoyEvent(unsigned m, std::uint32_t l) : QEvent(kJoyEvent), message(m), lParam(l) {}
    unsigned message;
    std::uint32_t lParam;
  };

  MultimediaServices* services = nullptr;
  MidiOutHandle out = 0;
  int refused = 0;

  WindowHandle windowHandle() const override { return 1; }
  void postJoyMessage(unsigned message, std::uint32_t, std::uint32_t lParam) override {
    QCoreApplication::postEvent(this, new JoyEvent(message, lParam));
  }
  bool event(QEvent* e) override {
    if (e->type() != kJoyEvent) return QObject::event(e);
    const auto* joy = static_cast<JoyEvent*>(e);
    if (joy->message == MM_JOY1MOVE && out) {
      const std::uint32_t value = (joy->lParam & 0xFFFF) >> 9;
      if (OfferShortMsg(*services, out, 0xB0 | 1u << 8 | value << 16) != MMSYSERR_NOERROR)
        ++refused;
    }
    return true;
  }
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
  double median, p99, min, max, mean;
};

Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) {
    return ms[std::min(ms.size() - 1,
                       static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
  };
  double sum = 0;
  for (const double m : ms) sum += m;
  return {at(0.5), at(0.99), ms.front(), ms.back(), sum / static_cast<double>(ms.size())};
}

class Bench {
 public:
  Bench(MultimediaServices& services, test::VirtualStick& stick, BenchWindow& window, int synth)
      : services_(services),
        stick_(stick),
        window_(window),
        notifier_(synth, QSocketNotifier::Read),
        synth_(synth) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { readArrivals(); });
  }

  // Latency of `count` changes at `period` ms: the time from the stick's change to the
  // cycle in which the synth receives the message. Each change waits for its message,
  // then a random pause up to one period, so that changes fall at every phase of the poll.
  std::vector<double> latency(unsigned period, int count) {
    services_.joySetCapture(window_, JOYSTICKID1, period, true);
    services_.joySetThreshold(JOYSTICKID1, 0);
    RunFor(50);
    samples_.clear();
    remaining_ = count;
    period_ = period;
    change();
    QEventLoop loop;
    done_ = [&] { loop.quit(); };
    QTimer::singleShot(180'000, &loop, &QEventLoop::quit);
    loop.exec();
    services_.joyReleaseCapture(JOYSTICKID1);
    pending_ = -1;
    return samples_;
  }

  // CPU seconds per second with no capture held.
  double idle(int ms) {
    RunFor(100);
    const double start = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    RunFor(ms);
    return (CpuSeconds() - start) / (static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }

  // CPU seconds per second of capture at `period` ms, the stick still or moving (a new
  // position every 2 ms, so that every poll has news).
  double cpu(unsigned period, bool moving, int ms) {
    services_.joySetCapture(window_, JOYSTICKID1, period, true);
    services_.joySetThreshold(JOYSTICKID1, 0);
    QTimer mover;
    mover.setTimerType(Qt::PreciseTimer);
    int x = 0;
    QObject::connect(&mover, &QTimer::timeout, [&] { stick_.setX(x = (x + 1024) % 65536); });
    if (moving) mover.start(2);
    RunFor(200);
    const double start = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    RunFor(ms);
    const double used = CpuSeconds() - start;
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    mover.stop();
    services_.joyReleaseCapture(JOYSTICKID1);
    RunFor(50);
    return used / seconds;
  }

 private:
  void change() {
    value_ = value_ == 20 ? 100 : 20;  // alternates, so every change sends a new value
    pending_ = value_;
    stick_.setX(value_ << 9 | 0x100);
    changedAt_ = NowNs();
    const int serial = serial_;
    QTimer::singleShot(200 + static_cast<int>(period_), [this, serial] { checkLost(serial); });
  }

  void readArrivals() {
    Arrival arrival;
    while (read(synth_, &arrival, sizeof arrival) == sizeof arrival) {
      if (arrival.bytes[3] == 0xFF) {
        xruns = static_cast<int>(arrival.cycleNs);
        continue;
      }
      if (pending_ < 0 || arrival.bytes[0] != 0xB0 || arrival.bytes[2] != pending_) continue;
      samples_.push_back(static_cast<double>(arrival.cycleNs - changedAt_) / 1e6);
      next();
    }
  }

  // A message that has not arrived after this long counts as lost (JACK drops the
  // data of a cycle the server missed).
  void checkLost(int serial) {
    if (serial != serial_ || pending_ < 0) return;
    ++lost;
    next();
  }

  void next() {
    pending_ = -1;
    ++serial_;
    if (--remaining_ == 0) {
      done_();
      return;
    }
    QTimer::singleShot(
        std::uniform_int_distribution<int>(1, static_cast<int>(period_) + 1)(random_),
        Qt::PreciseTimer, [this] { change(); });
  }

 public:
  int lost = 0;
  int xruns = 0;

 private:
  MultimediaServices& services_;
  test::VirtualStick& stick_;
  BenchWindow& window_;
  QSocketNotifier notifier_;
  int synth_;
  std::vector<double> samples_;
  int remaining_ = 0;
  unsigned period_ = 10;
  int value_ = 20;
  int pending_ = -1;
  int serial_ = 0;
  std::int64_t changedAt_ = 0;
  std::function<void()> done_;
  std::mt19937 random_{42};
};

void PrintLatency(const char* what, unsigned period, const std::vector<double>& ms) {
  if (ms.empty()) {
    std::printf("%-34s no samples\n", what);
    return;
  }
  const Figures f = Summarise(ms);
  const double cycle = 1000.0 * kFrames / kSampleRate;
  std::printf("%-34s n=%zu  median %.2f ms  p99 %.2f ms  (min %.2f, mean %.2f, max %.2f)\n", what,
              ms.size(), f.median, f.p99, f.min, f.mean, f.max);
  std::printf("%-34s floor: poll wait 0-%u ms (mean %.2f) + JACK cycle 0-%.2f ms (mean %.2f)\n", "",
              period, period / 2.0, cycle, cycle / 2.0);
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 1000;
  if (argc > 1) changes = std::max(10, std::atoi(argv[1]));

  test::JackServer server;  // sets the server name in the environment, before the fork
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  const pid_t synth = fork();
  if (synth == 0) {
    close(pipeFds[0]);
    RunSynth(pipeFds[1]);
  }
  close(pipeFds[1]);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  const auto stopSynth = [&] {
    kill(synth, SIGTERM);
    waitpid(synth, nullptr, 0);
  };
  if (!server.start()) {
    std::fprintf(stderr, "jackd did not start\n");
    stopSynth();
    return 1;
  }

  QCoreApplication app(argc, argv);
  test::SdlJoysticks sdl;
  test::VirtualStick stick;
  if (!sdl.ok() || !stick.attach()) {
    std::fprintf(stderr, "no SDL virtual joystick\n");
    stopSynth();
    return 1;
  }

  auto services = CreateSystemServices();
  BenchWindow window;
  window.services = services.get();
  int synthId = -1;
  for (unsigned id = 0; id < services->midiOutGetNumDevs() && synthId < 0; ++id) {
    MidiOutCaps caps;
    services->midiOutGetDevCaps(id, caps);
    if (std::strncmp(caps.szPname, "BenchSynth:midi_in (JACK)", MAXPNAMELEN) == 0)
      synthId = static_cast<int>(id);
  }
  if (synthId < 0 ||
      services->midiOutOpen(&window.out, static_cast<unsigned>(synthId)) != MMSYSERR_NOERROR) {
    std::fprintf(stderr, "the synth's port is not in the device list\n");
    stopSynth();
    return 1;
  }

  Bench bench(*services, stick, window, pipeFds[0]);
  std::printf(
      "korvane-latency: jackd dummy driver, %d Hz, %d frames (cycle %.2f ms); %d changes per "
      "run\n\n",
      kSampleRate, kFrames, 1000.0 * kFrames / kSampleRate, changes);
  std::printf("Joystick change -> MIDI message at a JACK client:\n");
  for (const unsigned period : {10u, joystick::kMinPeriodMs}) {
    const int lostBefore = bench.lost, xrunsBefore = bench.xruns;
    const auto ms = bench.latency(period, changes);
    const std::string what = "  period " + std::to_string(period) + " ms:";
    PrintLatency(what.c_str(), period, ms);
    std::printf("%-34s lost %d (server xruns meanwhile: %d)\n", "", bench.lost - lostBefore,
                bench.xruns - xrunsBefore);
  }

  std::printf("\nCPU time of the program per second (JACK output open):\n");
  const double baseline = bench.idle(3000);
  std::printf("  no capture:    %.2f ms/s (%.2f%%)\n", baseline * 1e3, baseline * 100);
  for (const unsigned period : {10u, joystick::kMinPeriodMs}) {
    const double still = bench.cpu(period, false, 5000);
    const double moving = bench.cpu(period, true, 5000);
    std::printf(
        "  period %2u ms:  stick still %.2f ms/s (%.2f%%)   stick moving %.2f ms/s (%.2f%%)\n",
        period, still * 1e3, still * 100, moving * 1e3, moving * 100);
  }
  services->midiOutClose(window.out);
  window.out = 0;
  const double noOutput = bench.idle(3000);
  const double closed = bench.cpu(10, false, 3000);
  std::printf("  no output open: no capture %.2f ms/s; period 10 ms, stick still %.2f ms/s\n",
              noOutput * 1e3, closed * 1e3);
  std::printf("\n(refused messages: %d)\n", window.refused);

  services.reset();
  stopSynth();
  return 0;
}
