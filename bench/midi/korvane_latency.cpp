// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-latency: how fast a joystick change reaches a synthesizer over JACK, how the
// period paces sustained motion, and what the capture costs in CPU time; side by side for
// Korvane at Period 10 and 50, Korvane with a device node (the way a real stick is waited
// on, its node stood in for by a pipe that the benchmark writes after each change), a
// hobbyist's polling script (pygame + python-rtmidi, when the machine has them), and an
// idle JACK client of the same server as the baseline.
//
// Korvane's path is the program's own: an SDL virtual joystick changes; the capture's
// thread sees it and hands the message to this thread's Qt event loop; the engine's
// handlers (JoyMove, JoyButton) send through the real JACK output; the next process cycle
// carries it to a JACK MIDI input in another process (the "synth"), which stamps the
// cycle in which it arrives. The server: dummy driver, 48 kHz, 64 frames, realtime.
//
// Every stage of Korvane's path is counted (the capture's reads and messages, the ring's
// drops, the handler's movement messages, the engine's sends, the JACK output's queued,
// written and taken-back messages and its late cycles, the synth's arrivals), so that a
// change that never arrives is put down to the last stage that saw it.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRig.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "joystick/JoystickCapture.h"
#include "midi/JackClient.h"
#include "midi/JackMidiOutput.h"
#include "support/JackReceiver.h"
#include "system/SystemServices.h"

namespace {

using namespace korvane;
using test::RunFor;

constexpr int kSampleRate = 48000;
constexpr int kFrames = 64;
constexpr std::int64_t kMs = 1'000'000;
constexpr int kCpuMs = 3000;  // each CPU figure is taken over this long

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- Processes of their own: the synth and an idle JACK client --------------------------

// What the synth tells the benchmark: each message that reached it, and each run of its
// process callback (so that a cycle it never ran shows).
struct Arrival {
  std::int64_t cycleNs = 0;
  std::uint8_t bytes[4] = {};
  std::uint32_t began = 0, ended = 0;  // the cycle's first frame, at the run's start and end
  bool run = false;                    // a run of the callback, not a message
};

std::atomic<bool> childStop{false};

void Silent(const char*) {}

[[noreturn]] void RunSynth(int out) {
  // As a synthesizer does, so that its process callback never waits for a page.
  mlockall(MCL_CURRENT | MCL_FUTURE);
  signal(SIGTERM, [](int) { childStop = true; });
  signal(SIGPIPE, SIG_IGN);
  jack_set_error_function(Silent);  // it looks for the server before it is there
  jack_set_info_function(Silent);
  std::unique_ptr<test::JackReceiver> synth;
  for (int i = 0; i < 500 && !childStop; ++i) {  // waits for the server, up to 10 s
    synth = std::make_unique<test::JackReceiver>("BenchSynth");
    if (synth->ok()) break;
    synth.reset();
    usleep(20000);
  }
  if (!synth) _exit(1);
  std::size_t sent = 0;
  const auto pass = [&](const Arrival& arrival) {
    if (write(out, &arrival, sizeof arrival) != sizeof arrival) childStop = true;
  };
  while (!childStop) {
    for (const test::ReceiverCycle& run : synth->takeCycles()) {
      Arrival arrival;
      arrival.cycleNs = run.steadyNs;
      arrival.began = run.began;
      arrival.ended = run.ended;
      arrival.run = true;
      pass(arrival);
    }
    const auto& events = synth->events();
    for (; sent < events.size(); ++sent) {
      Arrival arrival;
      arrival.cycleNs = events[sent].steadyNs;
      arrival.began = arrival.ended = events[sent].cycle;
      std::memcpy(arrival.bytes, events[sent].bytes.data(),
                  std::min<std::size_t>(events[sent].bytes.size(), 3));
      pass(arrival);
    }
    usleep(500);  // the arrival's time is the cycle's, whenever it is passed on
  }
  synth.reset();
  _exit(0);
}

// A JACK client with one MIDI input that does nothing: what any client costs.
[[noreturn]] void RunIdleClient() {
  signal(SIGTERM, [](int) { childStop = true; });
  test::JackReceiver idle("IdleClient");
  while (!childStop) pause();
  _exit(0);
}

pid_t Fork(const std::function<void()>& child) {
  const pid_t pid = fork();
  if (pid == 0) child();
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

double CpuSeconds(pid_t pid) {
  if (pid == 0) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stod(field);  // utime and stime
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU milliseconds per second that `pid` (0: this process) uses over `ms`.
double CpuMsPerSecond(pid_t pid, int ms) {
  const double before = CpuSeconds(pid);
  const std::int64_t start = NowNs();
  RunFor(ms);
  return (CpuSeconds(pid) - before) * 1e3 / (static_cast<double>(NowNs() - start) / 1e9);
}

// ---- Counting every stage ----------------------------------------------------------------

// Each stage's count of messages at one moment; what a change moved between two
// moments tells which stage saw it last.
struct Stages {
  // The capture: changes read from SDL, messages made, messages the ring had no room for.
  std::uint64_t reads = 0, made = 0, dropped = 0;
  std::uint64_t handled = 0;  // messages the window's handler took
  // The engine: messages offered to the output; movement messages that offered none.
  std::uint64_t sent = 0, skipped = 0;
  // The JACK output: messages taken, left in a port buffer; late callbacks, and of those
  // the ones that ended in a later cycle than they began; messages late callbacks took
  // back, and ones they left in the port.
  std::uint64_t queued = 0, written = 0, late = 0, overran = 0, takenBack = 0, leftLate = 0;
  std::uint64_t arrived = 0;  // at the synth
  std::uint64_t xruns = 0;    // the server's, as a client hears them

  static constexpr std::uint64_t Stages::*kAll[] = {
      &Stages::reads,     &Stages::made,     &Stages::dropped, &Stages::handled, &Stages::sent,
      &Stages::skipped,   &Stages::queued,   &Stages::written, &Stages::late,    &Stages::overran,
      &Stages::takenBack, &Stages::leftLate, &Stages::arrived, &Stages::xruns};
  Stages operator-(const Stages& o) const {
    Stages d = *this;
    for (const auto field : kAll) d.*field -= o.*field;
    return d;
  }
  Stages& operator+=(const Stages& o) {
    for (const auto field : kAll) this->*field += o.*field;
    return *this;
  }
};

// The last stage that saw a change which never arrived, from what each stage counted
// while it was awaited (nothing else moves then: each change is awaited alone).
std::string LostAt(const Stages& d, bool korvane) {
  if (!korvane) return "not received (peer)";
  if (d.reads == 0) return "never read by the capture";
  if (d.dropped > 0) return "dropped by the ring";
  if (d.made == 0) return "capture's message maker";
  if (d.handled == 0) return "ring to the window";
  if (d.sent == 0) return "engine (no send)";
  if (d.queued == 0) return "refused by the output";
  if (d.written == 0) return "JACK output's queue";
  if (d.leftLate > 0) return "JACK cycle (written in a late callback)";
  if (d.takenBack > 0) return "JACK cycle (taken back, written again)";
  return d.late > 0 ? "JACK cycle (written; a late callback near)" : "JACK cycle (written)";
}

// Hears the server's xruns: a port-less client of the benchmark's own.
class XrunCounter {
 public:
  XrunCounter() {
    jack_status_t status{};
    client_ = midi::JackClient::open("BenchXruns", status);
    if (!client_) return;
    const std::lock_guard lock(midi::JackLock());
    jack_set_xrun_callback(
        client_->get(),
        [](void* self) {
          static_cast<XrunCounter*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
          return 0;
        },
        this);
    client_->activate();
  }
  std::uint64_t xruns() const { return xruns_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> xruns_{0};
  std::unique_ptr<midi::JackClient> client_;
};

// The services as the engine sees them, counting the short messages it offers.
class CountingServices final : public MultimediaServices {
 public:
  explicit CountingServices(MultimediaServices& real) : real_(real) {}
  std::uint64_t sent = 0;

  unsigned midiOutGetNumDevs() override { return real_.midiOutGetNumDevs(); }
  MMResult midiOutGetDevCaps(unsigned id, MidiOutCaps& caps) override {
    return real_.midiOutGetDevCaps(id, caps);
  }
  MMResult midiOutOpen(MidiOutHandle* handle, unsigned id) override {
    return real_.midiOutOpen(handle, id);
  }
  MMResult midiOutShortMsg(MidiOutHandle handle, std::uint32_t message) override {
    ++sent;
    return real_.midiOutShortMsg(handle, message);
  }
  MMResult midiOutReset(MidiOutHandle handle) override { return real_.midiOutReset(handle); }
  MMResult midiOutClose(MidiOutHandle handle) override { return real_.midiOutClose(handle); }
  MMResult midiOutGetErrorText(MMResult code, char* text, std::size_t size) override {
    return real_.midiOutGetErrorText(code, text, size);
  }
  MMResult joySetCapture(JoyWindow& window, unsigned joyId, unsigned periodMs,
                         bool changedOnly) override {
    return real_.joySetCapture(window, joyId, periodMs, changedOnly);
  }
  MMResult joySetThreshold(unsigned joyId, unsigned threshold) override {
    return real_.joySetThreshold(joyId, threshold);
  }
  MMResult joyReleaseCapture(unsigned joyId) override { return real_.joyReleaseCapture(joyId); }
  unsigned joyGetNumDevs() override { return real_.joyGetNumDevs(); }
  MMResult joyGetDevCaps(unsigned joyId, JoyCaps& caps) override {
    return real_.joyGetDevCaps(joyId, caps);
  }
  MMResult joyGetPosEx(unsigned joyId, JoyInfoEx& info) override {
    return real_.joyGetPosEx(joyId, info);
  }

 private:
  MultimediaServices& real_;
};

// ---- What is measured: Korvane, or the peer -------------------------------------------

class Subject {
 public:
  virtual ~Subject() = default;
  virtual Stages stages() const { return {}; }  // what the path's stages counted so far
  virtual std::string lastSkip() const { return {}; }
  virtual std::int64_t setX(int position) = 0;  // returns the moment of the change
  virtual std::int64_t setButton(bool down) = 0;
  virtual void moving(bool on) = 0;
  virtual bool capture(bool on) = 0;  // false: it cannot stop looking
  virtual pid_t pid() const = 0;      // 0: this process
  virtual std::uint64_t wakeups() const { return 0; }
  // Posting times of movement messages while recording; empty when not known.
  std::vector<std::int64_t> moves;
  bool recordMoves = false;
  // How long a message waited between the capture and the handler.
  std::vector<double> handoverMs;
};

// The engine's handlers behind a window as the capture sees it: the horizontal axis
// sends controller 1 on channel 1, button 1 a note.
class BenchWindow final : public JoyWindow, public StatusView {
 public:
  BenchWindow(MultimediaServices& services, MidiOutHandle out,
              const joystick::JoystickCapture& capture, Subject& subject)
      : services_(services), out_(out), capture_(capture), subject_(subject) {
    ControllerTemplate cc{0, 127, 63, 3, 2, 0, {0xB0, 0x01, 0}, PlayMode::Message, {}};
    ControllerTemplate note{0, 127, 0, 3, 2, 0, {0x90, 0x3C, 0}, PlayMode::Message, {}};
    records_.xSlot.Template = cc;
    records_.xSlot.Sensitivity = 10;
    records_.xSlot.Center = 5;
    records_.ySlot.Stop = true;
    records_.b1Slot.Template = note;
  }
  WindowHandle windowHandle() const override { return 1; }
  void postJoyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) override {
    const std::int64_t posted = capture_.deliveringAtNs();
    ++handled;
    const std::uint64_t sentBefore = services_.sent;
    if (message == MM_JOY1MOVE) {
      JoyMove(records_, services_, out_, lParam, *this);
      const unsigned x = lParam & 0xFFFF;
      if (services_.sent == sentBefore) {
        ++skipped;
        lastSkip = "x " + std::to_string(x) + " after x " + std::to_string(lastSentX) + ", made " +
                   std::to_string((NowNs() - posted) / 1000) + " us before";
      } else {
        lastSentX = x;
      }
      if (subject_.recordMoves) subject_.moves.push_back(posted);
    } else if (message == MM_JOY1BUTTONDOWN || message == MM_JOY1BUTTONUP) {
      JoyButton(records_, services_, out_, wParam,
                message == MM_JOY1BUTTONDOWN ? ButtonEvent::Press : ButtonEvent::Release, *this);
    }
    if (subject_.handoverMs.size() < 100'000)
      subject_.handoverMs.push_back(static_cast<double>(NowNs() - posted) / 1e6);
  }
  void setStatusText(StatusLabel, std::string_view) override {}
  void setPauseDown(Axis, bool) override {}

  std::uint64_t handled = 0, skipped = 0;
  std::uint64_t sent() const { return services_.sent; }
  unsigned lastSentX = 0;  // the position of the last movement message that sent
  std::string lastSkip;    // the last movement message that sent nothing

 private:
  Records records_;
  CountingServices services_;
  MidiOutHandle out_;
  const joystick::JoystickCapture& capture_;
  Subject& subject_;
};

class Korvane final : public Subject {
 public:
  Korvane(MultimediaServices& services, MidiOutHandle out, test::VirtualStick& stick,
          unsigned period, bool node, const XrunCounter& xruns)
      : stick_(stick), period_(period), xruns_(xruns) {
    if (node && pipe2(node_, O_NONBLOCK | O_CLOEXEC) != 0) node_[0] = node_[1] = -1;
    capture_ = std::make_unique<joystick::JoystickCapture>(
        [this](const char*) { return node_[0] >= 0 ? dup(node_[0]) : -1; });
    window_ = std::make_unique<BenchWindow>(services, out, *capture_, *this);
    mover_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&mover_, &QTimer::timeout, [this] { setX(x_ = (x_ + 1024) % 65536); });
  }
  ~Korvane() override {
    capture_->release(JOYSTICKID1);
    for (const int fd : node_)
      if (fd >= 0) close(fd);
  }
  std::int64_t setX(int position) override {
    const std::int64_t at = NowNs();
    stick_.setX(position);
    report();
    return at;
  }
  std::int64_t setButton(bool down) override {
    const std::int64_t at = NowNs();
    stick_.setButton(0, down);
    report();
    return at;
  }
  void moving(bool on) override {
    if (on) {
      mover_.start(1);
    } else {
      mover_.stop();
    }
  }
  bool capture(bool on) override {
    if (!on) return capture_->release(JOYSTICKID1) == JOYERR_NOERROR;
    const bool held = capture_->setCapture(*window_, JOYSTICKID1, period_, true) == JOYERR_NOERROR;
    capture_->setThreshold(JOYSTICKID1, 0);
    return held;
  }
  pid_t pid() const override { return 0; }
  std::uint64_t wakeups() const override { return capture_->wakeups(); }
  std::string lastSkip() const override { return window_->lastSkip; }
  Stages stages() const override {
    const auto capture = capture_->counts();
    const auto jack = midi::JackMidiOutput::totals();
    Stages s;
    s.reads = capture.reads;
    s.made = capture.messages;
    s.dropped = capture.dropped;
    s.handled = window_->handled;
    s.sent = window_->sent();
    s.skipped = window_->skipped;
    s.queued = jack.queued;
    s.written = jack.written;
    s.late = jack.late;
    s.overran = jack.overran;
    s.takenBack = jack.takenBack;
    s.leftLate = jack.leftLate;
    s.xruns = xruns_.xruns();
    return s;
  }

 private:
  void report() {
    if (node_[1] >= 0) (void)!write(node_[1], "e", 1);
  }
  test::VirtualStick& stick_;
  unsigned period_;
  const XrunCounter& xruns_;
  int node_[2] = {-1, -1};
  std::unique_ptr<joystick::JoystickCapture> capture_;
  std::unique_ptr<BenchWindow> window_;
  QTimer mover_;
  int x_ = 0;
};

// The polling script, driven through its stdin.
class Peer final : public Subject {
 public:
  static std::unique_ptr<Peer> start(const std::string& script) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return nullptr;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[1]);
      close(out[0]);
      // Debian's python, which has its pygame and python-rtmidi.
      execl("/usr/bin/python3", "python3", script.c_str(), "BenchSynth:midi_in", nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    auto peer = std::unique_ptr<Peer>(new Peer(pid, fdopen(in[1], "w"), fdopen(out[0], "r")));
    if (peer->line() != "ready") return nullptr;
    return peer;
  }
  ~Peer() override {
    std::fputs("quit\n", to_);
    std::fflush(to_);
    std::fclose(to_);
    std::fclose(from_);
    waitpid(pid_, nullptr, 0);
  }
  std::int64_t setX(int position) override { return command("x " + std::to_string(position)); }
  std::int64_t setButton(bool down) override { return command(down ? "b 1" : "b 0"); }
  void moving(bool on) override {
    std::fputs(on ? "move 1\n" : "move 0\n", to_);
    std::fflush(to_);
  }
  bool capture(bool) override { return false; }
  pid_t pid() const override { return pid_; }
  Stages stages() const override {
    Stages s;
    s.xruns = xruns_ ? xruns_->xruns() : 0;
    return s;
  }
  const XrunCounter* xruns_ = nullptr;

 private:
  Peer(pid_t pid, FILE* to, FILE* from) : pid_(pid), to_(to), from_(from) {}
  std::string line() {
    char buffer[128] = {};
    if (!std::fgets(buffer, sizeof buffer, from_)) return {};
    std::string text(buffer);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  std::int64_t command(const std::string& text) {
    std::fputs((text + "\n").c_str(), to_);
    std::fflush(to_);
    const std::string answer = line();
    return answer.size() > 2 ? std::stoll(answer.substr(2)) : NowNs();
  }
  pid_t pid_;
  FILE* to_;
  FILE* from_;
};

// ---- Figures ----------------------------------------------------------------------------

struct Spread {
  double median = 0, p90 = 0, p99 = 0, max = 0;
  std::size_t n = 0;
};

Spread Summarise(std::vector<double> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) {
    return ms[std::min(ms.size() - 1,
                       static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
  };
  return {at(0.5), at(0.9), at(0.99), ms.back(), ms.size()};
}

// The most messages in any span of `periodNs` that starts at a message, and the
// shortest time between two.
std::pair<int, double> Pacing(const std::vector<std::int64_t>& times, std::int64_t periodNs) {
  int most = 0;
  double closest = 1e9;
  for (std::size_t i = 0, j = 0; i < times.size(); ++i) {
    while (j < times.size() && times[j] < times[i] + periodNs) ++j;
    most = std::max(most, static_cast<int>(j - i));
    if (i > 0) closest = std::min(closest, static_cast<double>(times[i] - times[i - 1]) / 1e6);
  }
  return {most, closest};
}

struct Column {
  std::string name;
  bool korvane = true;
  Spread axis, button, handover;
  int lost = 0;
  std::map<std::string, int> lostAt;  // the last stage that saw each lost change
  Stages stages;                      // what each stage counted over the onset changes
  // The synth's process callback over the onset changes: runs, cycles it never ran, cycles
  // it ran twice, runs that ended in a later cycle than they began.
  std::uint64_t synthRuns = 0, synthSkipped = 0, synthTwice = 0, synthOverran = 0;
  int perPeriod = 0;
  double closestMs = 0;
  std::string pacedBy;  // "posted" or "arrived"
  double idleCpu = -1, stillCpu = -1, movingCpu = -1;
  double stillWakeups = -1;
};

class Bench {
 public:
  explicit Bench(int synth) : synth_(synth) {}

  // Onset latency: each change waits for its message (or counts as lost), and the next
  // change comes `gapLo` to `gapHi` ms after the last one.
  void latency(Subject& s, Column& column, unsigned period, int count, int gapLo, int gapHi) {
    // The stick starts in the middle, whose value is neither of the two the changes send:
    // left where the last column's moving ended, it could stand on the first change's
    // value, which the engine rightly does not send again.
    s.setX(32768);
    s.capture(true);
    RunFor(100);
    // What the synth could not pass on while the pipe was full (the CPU figures before do
    // not read it) belongs to no change here: read until it tells of runs from now on.
    const std::int64_t caughtUp = NowNs();
    for (int i = 0; i < 400 && (drain(), runs_.empty() || runs_.back().cycleNs < caughtUp); ++i)
      RunFor(5);
    const std::size_t firstRun = runs_.size();
    std::vector<double> axis, button;
    int value = 20;
    for (int i = 0; i < count; ++i) {
      const bool press = i % 2 == 1;
      if (!press) value = value == 20 ? 100 : 20;  // every axis change sends a new value
      const Stages before = stages(s);
      const std::int64_t at = press ? s.setButton(true) : s.setX(value << 9 | 0x100);
      const auto arrived =
          await(at, press ? std::array<int, 2>{0x90, 0x7F} : std::array<int, 2>{0xB0, -1});
      const Stages moved = stages(s) - before;
      column.stages += moved;
      if (arrived < 0) {
        ++column.lost;
        std::string where =
            std::string(press ? "press: " : "axis: ") + LostAt(moved, column.korvane) +
            (column.korvane ? synthInCycles(before.written, moved.written) : synthNear(at));
        if (moved.skipped > 0)
          where += " (" + s.lastSkip() + "; the stick set to x " +
                   std::to_string(value << 9 | 0x100) + ")";
        ++column.lostAt[where];
      } else {
        (press ? button : axis).push_back(static_cast<double>(arrived - at) / 1e6);
      }
      if (press) {
        RunFor(5);
        const Stages beforeRelease = stages(s);
        const std::int64_t releasedAt = s.setButton(false);
        if (await(releasedAt, {0x90, 0x00}) < 0) {
          ++column.lost;
          const Stages moved = stages(s) - beforeRelease;
          ++column.lostAt["release: " + LostAt(moved, column.korvane) +
                          (column.korvane ? synthInCycles(beforeRelease.written, moved.written)
                                          : synthNear(releasedAt))];
        }
        column.stages += stages(s) - beforeRelease;
      }
      const int gap = std::uniform_int_distribution<int>(gapLo, gapHi)(random_);
      const std::int64_t next = at + gap * kMs;
      if (next > NowNs()) RunFor(static_cast<int>((next - NowNs()) / kMs));
    }
    column.axis = Summarise(axis);
    column.button = Summarise(button);
    s.capture(false);
    (void)period;
    drain();
    for (std::size_t i = firstRun; i < runs_.size(); ++i) {
      const Arrival& run = runs_[i];
      ++column.synthRuns;
      if (run.ended != run.began) ++column.synthOverran;
      if (i == firstRun) continue;
      const std::uint32_t step = run.began - runs_[i - 1].began;  // unsigned: wraps as frames do
      if (step == 0) ++column.synthTwice;
      if (step > kFrames) column.synthSkipped += step / kFrames - 1;
    }
  }

  // Sustained motion for two seconds: how the period paces the movement messages.
  void pacing(Subject& s, Column& column, unsigned period) {
    s.capture(true);
    RunFor(100);
    drain();
    const std::size_t first = arrivals_.size();
    s.moves.clear();
    s.recordMoves = true;
    s.moving(true);
    RunFor(2000);
    s.moving(false);
    s.recordMoves = false;
    RunFor(200);
    drain();
    std::vector<std::int64_t> times = s.moves;
    column.pacedBy = "posted";
    if (times.empty()) {  // the peer: what arrived at the synth
      column.pacedBy = "arrived";
      for (std::size_t i = first; i < arrivals_.size(); ++i)
        if (arrivals_[i].bytes[0] == 0xB0) times.push_back(arrivals_[i].cycleNs);
    }
    std::tie(column.perPeriod, column.closestMs) = Pacing(times, period * kMs);
    s.capture(false);
  }

  void cpu(Subject& s, Column& column) {
    if (s.capture(false)) column.idleCpu = CpuMsPerSecond(s.pid(), kCpuMs);
    s.capture(true);
    RunFor(200);
    const auto wakeups = s.wakeups();
    const std::int64_t start = NowNs();
    column.stillCpu = CpuMsPerSecond(s.pid(), kCpuMs);
    if (s.pid() == 0)
      column.stillWakeups =
          static_cast<double>(s.wakeups() - wakeups) / (static_cast<double>(NowNs() - start) / 1e9);
    s.moving(true);
    RunFor(200);
    column.movingCpu = CpuMsPerSecond(s.pid(), kCpuMs);
    s.moving(false);
    s.capture(false);
    RunFor(100);
  }

 private:
  Stages stages(const Subject& s) {
    drain();
    Stages now = s.stages();
    now.arrived = arrivals_.size();
    return now;
  }

  void drain() {
    Arrival arrival;
    while (read(synth_, &arrival, sizeof arrival) == sizeof arrival)
      (arrival.run ? runs_ : arrivals_).push_back(arrival);
  }

  // What the synth did in the cycles into which Korvane's JACK output wrote the messages
  // `first` to `first + count - 1` (by the output's count of written messages).
  std::string synthInCycles(std::uint64_t first, std::uint64_t count) {
    std::string said;
    for (std::uint64_t i = first; i < first + count; ++i) {
      const auto cycle = midi::JackMidiOutput::writtenInCycle(i);
      if (!cycle) continue;
      said +=
          "; written in cycle " + std::to_string(*cycle) + ", which the synth " + synthRan(*cycle);
    }
    return said;
  }

  std::string synthRan(std::uint32_t cycle) {
    drain();
    const auto same = [&](const Arrival& run) { return run.began == cycle; };
    const auto found = std::find_if(runs_.rbegin(), runs_.rend(), same);
    if (found == runs_.rend()) {
      // The runs around it, by their distance in cycles.
      const auto after = std::find_if(runs_.begin(), runs_.end(), [&](const Arrival& run) {
        return static_cast<std::int32_t>(run.began - cycle) > 0;
      });
      if (after == runs_.end() || after == runs_.begin()) return "never ran";
      return "never ran (its runs before and after: cycles " +
             std::to_string(static_cast<std::int32_t>((after - 1)->began - cycle) / kFrames) +
             " and +" + std::to_string(static_cast<std::int32_t>(after->began - cycle) / kFrames) +
             ")";
    }
    const auto runs = std::count_if(runs_.begin(), runs_.end(), same);
    return std::string("ran") + (runs > 1 ? " twice" : "") +
           (found->ended != found->began ? ", ending in a later cycle" : " within it");
  }

  // For the peer, whose cycles are not known: the cycles the synth did not run in the
  // 15 ms after the change (the script sends within its 10 ms poll).
  std::string synthNear(std::int64_t at) {
    drain();
    std::uint64_t skipped = 0;
    for (std::size_t i = 1; i < runs_.size(); ++i) {
      if (runs_[i].cycleNs < at || runs_[i].cycleNs > at + 15 * kMs) continue;
      const std::uint32_t step = runs_[i].began - runs_[i - 1].began;
      if (step > kFrames) skipped += step / kFrames - 1;
    }
    return "; the synth skipped " + std::to_string(skipped) + " cycles in the 15 ms after it";
  }

  // The cycle in which a message with status `want[0]` (and last byte `want[1]` unless
  // -1) arrived after `at`; -1 when none came within 300 ms.
  std::int64_t await(std::int64_t at, std::array<int, 2> want) {
    for (;;) {
      drain();
      for (; seen_ < arrivals_.size(); ++seen_) {
        const Arrival& a = arrivals_[seen_];
        if (a.cycleNs >= at && a.bytes[0] == want[0] && (want[1] < 0 || a.bytes[2] == want[1]))
          return arrivals_[seen_++].cycleNs;
      }
      if (NowNs() - at > 300 * kMs) return -1;
      RunFor(1);
    }
  }

  int synth_;
  std::vector<Arrival> arrivals_;
  std::vector<Arrival> runs_;  // the synth's process callback, run by run
  std::size_t seen_ = 0;
  std::mt19937 random_{42};
};

void Print(const std::vector<Column>& columns) {
  std::printf("%-44s", "");
  for (const auto& c : columns) std::printf("%22s", c.name.c_str());
  std::printf("\n");
  const auto row = [&](const char* what, const std::function<std::string(const Column&)>& cell) {
    std::printf("%-44s", what);
    for (const auto& c : columns) std::printf("%22s", cell(c).c_str());
    std::printf("\n");
  };
  const auto ms = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, v < 0 ? "-" : "%.2f", v);
    return std::string(text);
  };
  const auto spread = [&](const Spread& s) {
    if (s.n == 0) return std::string("-");
    char text[64];
    std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f/%.1f", s.median, s.p90, s.p99, s.max);
    return std::string(text);
  };
  row("axis onset ms (median/p90/p99/max)", [&](const Column& c) { return spread(c.axis); });
  row("button press ms (median/p90/p99/max)", [&](const Column& c) { return spread(c.button); });
  row("  samples (axis + button)", [&](const Column& c) {
    return std::to_string(c.axis.n) + " + " + std::to_string(c.button.n);
  });
  row("lost changes", [&](const Column& c) { return std::to_string(c.lost); });
  const auto counts = [](std::initializer_list<std::uint64_t> values) {
    std::string text;
    for (const auto v : values) text += (text.empty() ? "" : "/") + std::to_string(v);
    return text;
  };
  row("  capture reads/messages/ring drops", [&](const Column& c) {
    return c.korvane ? counts({c.stages.reads, c.stages.made, c.stages.dropped}) : "-";
  });
  row("  handled/engine sends/moves not sent", [&](const Column& c) {
    return c.korvane ? counts({c.stages.handled, c.stages.sent, c.stages.skipped}) : "-";
  });
  row("  JACK queued/written", [&](const Column& c) {
    return c.korvane ? counts({c.stages.queued, c.stages.written}) : "-";
  });
  row("  JACK late cycles/overran/taken back/left", [&](const Column& c) {
    return c.korvane
               ? counts({c.stages.late, c.stages.overran, c.stages.takenBack, c.stages.leftLate})
               : "-";
  });
  row("  synth arrivals/server xruns", [&](const Column& c) {
    return counts({c.stages.arrived, c.stages.xruns});
  });
  row("  synth runs/cycles not run/twice/overran", [&](const Column& c) {
    return c.synthRuns ? counts({c.synthRuns, c.synthSkipped, c.synthTwice, c.synthOverran}) : "-";
  });
  row("capture -> handler ms (median/p90/p99/max)",
      [&](const Column& c) { return spread(c.handover); });
  row("most movement messages in one Period",
      [&](const Column& c) { return std::to_string(c.perPeriod) + " (" + c.pacedBy + ")"; });
  row("closest two movement messages, ms", [&](const Column& c) { return ms(c.closestMs); });
  row("CPU ms/s, not capturing", [&](const Column& c) { return ms(c.idleCpu); });
  row("CPU ms/s, capturing, stick still", [&](const Column& c) { return ms(c.stillCpu); });
  row("CPU ms/s, capturing, stick moving", [&](const Column& c) { return ms(c.movingCpu); });
  row("capture thread wake-ups/s, stick still",
      [&](const Column& c) { return ms(c.stillWakeups); });
}

}  // namespace

int main(int argc, char** argv) {
  const int changes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const std::string peerScript =
      argc > 2 ? argv[2] : std::string(KORVANE_SOURCE_DIR) + "/bench/midi/polling_peer.py";

  bench::BenchRig rig;  // sets the server name in the environment, before the forks
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return 1;  // jackd and the script hold no end of it
  const pid_t synth = Fork([&] {
    close(pipeFds[0]);
    RunSynth(pipeFds[1]);
  });
  close(pipeFds[1]);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  // The synth blocks while the pipe is full (the benchmark does not read it while it
  // measures CPU time): closing our end first lets its write fail, so that it can stop.
  const auto stopSynth = [&] {
    close(pipeFds[0]);
    Stop(synth);
  };
  if (!rig.start(argc, argv)) {
    stopSynth();
    return 1;
  }
  auto services = CreateSystemServices();
  MidiOutHandle out = 0;
  for (int attempt = 0; attempt < 100 && !out; ++attempt, RunFor(50)) {
    auto fresh = CreateSystemServices();  // the device list is read once per services
    for (unsigned id = 0; id < fresh->midiOutGetNumDevs(); ++id) {
      MidiOutCaps caps;
      fresh->midiOutGetDevCaps(id, caps);
      if (std::strncmp(caps.szPname, "BenchSynth:midi_in (JACK)", MAXPNAMELEN) == 0 &&
          fresh->midiOutOpen(&out, id) == MMSYSERR_NOERROR)
        services = std::move(fresh);
      if (out) break;
    }
  }
  if (!out) {
    std::fprintf(stderr, "the synth's port is not in the device list\n");
    stopSynth();
    return 1;
  }

  // "arpeggio" as the third argument: the tempo clock's thread runs beside the path,
  // waiting with nothing asked, as after an arpeggio played and ended.
  const bool arpeggio = argc > 3 && std::strcmp(argv[3], "arpeggio") == 0;
  if (arpeggio) {
    services->clockBegin(0, true);
    services->clockHalt();
  }
  std::printf(
      "korvane-latency: jackd dummy driver, realtime, %d Hz, %d frames (cycle %.2f ms); %d "
      "changes per column, half axis moves, half button presses%s\n\n",
      kSampleRate, kFrames, 1000.0 * kFrames / kSampleRate, changes,
      arpeggio ? "; the tempo clock's thread idle beside" : "");
  std::fflush(stdout);

  Bench bench(pipeFds[0]);
  const XrunCounter xruns;
  std::vector<Column> columns;
  struct Run {
    const char* name;
    unsigned period;
    bool node;
    int gapLo, gapHi;
  };
  for (const Run& run :
       {Run{"Korvane P10", 10, false, 20, 40}, Run{"Korvane P50", 50, false, 60, 90},
        Run{"Korvane P10 node", 10, true, 20, 40}}) {
    Korvane korvane(*services, out, rig.stick, run.period, run.node, xruns);
    Column column;
    column.name = run.name;
    bench.latency(korvane, column, run.period, changes, run.gapLo, run.gapHi);
    column.handover = Summarise(korvane.handoverMs);
    bench.pacing(korvane, column, run.period);
    bench.cpu(korvane, column);
    columns.push_back(column);
  }
  if (auto peer = Peer::start(peerScript)) {
    peer->xruns_ = &xruns;
    Column column;
    column.name = "python peer (10 ms)";
    column.korvane = false;
    bench.latency(*peer, column, 10, changes, 20, 40);
    bench.pacing(*peer, column, 10);
    bench.cpu(*peer, column);
    columns.push_back(column);
  } else {
    std::printf("(no python peer: python3-pygame and python3-rtmidi are needed)\n");
  }
  const pid_t idle = Fork(RunIdleClient);
  RunFor(1000);
  Column baseline;
  baseline.name = "idle JACK client";
  baseline.korvane = false;
  baseline.idleCpu = CpuMsPerSecond(idle, kCpuMs);
  Stop(idle);
  columns.push_back(baseline);

  Print(columns);
  for (const auto& c : columns)
    for (const auto& [where, n] : c.lostAt)
      std::printf("lost in %s: %d at %s\n", c.name.c_str(), n, where.c_str());
  std::printf(
      "\nOnset: from the stick's change to the JACK cycle that delivers the message; axis "
      "changes %s.\nLost: axis changes, presses and releases that never arrived within 300 ms, "
      "each put down to the last stage whose count it moved.\nMovement pacing over 2 s of a stick "
      "moved every millisecond: Korvane's "
      "by the capture's own clock, the peer's by arrival.\nKorvane's CPU includes its open "
      "JACK output client and the benchmark's driving of the stick.\n",
      "20-40 ms apart at Period 10, 60-90 ms at Period 50");
  services->midiOutClose(out);
  services.reset();
  stopSynth();
  return 0;
}
