// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/JoystickCapture.h"

#include <SDL.h>

#include <QObject>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "joystick/CaptureWait.h"
#include "joystick/JoystickLog.h"
#include "joystick/PadSensors.h"
#include "joystick/SdlJoystick.h"

namespace korvane::joystick {

namespace {

// How often a captured stick without a device node is looked at, and how often the
// capture looks for a stick plugged in again after it was pulled out.
constexpr std::int64_t kVirtualPollNs = 1'000'000;
constexpr std::int64_t kReplugPollNs = 50'000'000;
constexpr unsigned kMaxPeriodMs = 60'000;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// SDL's axis value -32768..32767 as a position 0..65535, exactly and in order.
std::int32_t Position(Sint16 value) {
  return value + 32768;
}

std::optional<InputChange> Translate(const SDL_Event& event, SDL_JoystickID stick) {
  switch (event.type) {
    case SDL_JOYAXISMOTION:
      if (event.jaxis.which != stick || event.jaxis.axis >= kNumberedAxes) break;
      return InputChange{InputKind::Axis, event.jaxis.axis, Position(event.jaxis.value)};
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (event.jbutton.which != stick) break;
      return InputChange{InputKind::Button, event.jbutton.button,
                         event.jbutton.state == SDL_PRESSED ? 1 : 0};
    case SDL_JOYHATMOTION:
      if (event.jhat.which != stick) break;
      return InputChange{InputKind::HatDirection, event.jhat.hat, event.jhat.value};
    default:
      break;
  }
  return std::nullopt;
}

// What one of a pad's events changes: a motion event two or three axes at once.
struct PadChanges {
  std::array<InputChange, 3> items;
  unsigned count = 0;
  void add(unsigned axis, std::uint16_t position) {
    items[count++] = {InputKind::Axis, static_cast<std::uint8_t>(axis), position};
  }
};

// A pad's events by its named controls (PadControls.h): its axes and buttons, its motion
// sensors and the first finger on its first touchpad. Its raw joystick events, which SDL
// sends as well, are passed over.
PadChanges TranslatePad(const SDL_Event& event, SDL_JoystickID stick, const PadTilt& centre) {
  PadChanges changes;
  switch (event.type) {
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.which != stick || event.caxis.axis >= kPadStickAxes) break;
      changes.add(event.caxis.axis, PadPosition(event.caxis.axis, event.caxis.value));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (event.cbutton.which != stick || event.cbutton.button >= kPadButtons) break;
      changes.items[changes.count++] = {InputKind::Button, event.cbutton.button,
                                        event.cbutton.state == SDL_PRESSED ? 1 : 0};
      break;
    case SDL_CONTROLLERSENSORUPDATE:
      if (event.csensor.which != stick) break;
      if (event.csensor.sensor == SDL_SENSOR_ACCEL) {
        const TiltPositions tilt = TiltPositionsOf(event.csensor.data, centre);
        changes.add(PadTiltForward, tilt.forward);
        changes.add(PadTiltSide, tilt.side);
      } else if (event.csensor.sensor == SDL_SENSOR_GYRO) {
        changes.add(PadTurnRate, TurnRatePosition(event.csensor.data));
      }
      break;
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
      if (event.ctouchpad.which != stick || event.ctouchpad.touchpad != 0 ||
          event.ctouchpad.finger != 0)
        break;
      changes.add(PadTouchX, TouchPosition(event.ctouchpad.x));
      changes.add(PadTouchY, TouchPosition(event.ctouchpad.y));
      changes.add(PadTouchPressure, TouchPosition(event.ctouchpad.pressure));
      break;
    case SDL_CONTROLLERTOUCHPADUP:  // the position stays where the finger left it
      if (event.ctouchpad.which != stick || event.ctouchpad.touchpad != 0 ||
          event.ctouchpad.finger != 0)
        break;
      changes.add(PadTouchPressure, 0);
      break;
    default:
      break;
  }
  return changes;
}

}  // namespace

// ---- The joystick thread --------------------------------------------------------------

class JoystickCapture::Worker final : private JoyRecordSink {
 public:
  Worker(NodeOpener openNode, std::string padMappings)
      : openNode_(std::move(openNode)), padMappings_(std::move(padMappings)) {
    thread_ = std::thread([this] { run(); });
  }
  ~Worker() {
    {
      const std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake();
    thread_.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Any thread: runs `work` on the joystick thread and waits for it.
  void call(const std::function<void(bool)>& work) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == nullptr; });
    pending_ = &work;
    done_ = false;
    wake();
    idle_.wait(lock, [this] { return done_; });
    pending_ = nullptr;
    idle_.notify_all();
  }

  // The owner's side of the ring.
  WakeEvent& notifyEvent() { return notify_; }
  bool pop(JoyRecord& record, unsigned& generation) {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    record = ring_[tail % kRing].record;
    generation = ring_[tail % kRing].generation;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  std::uint64_t wakeups() const { return wakeups_.load(std::memory_order_relaxed); }
  std::string padMappingsRefused() {
    const std::lock_guard lock(mutex_);
    return padMappingsRefused_;
  }
  bool realtime() const { return realtime_.load(std::memory_order_acquire); }
  Counts counts() const {
    return {reads_.load(std::memory_order_relaxed), messages_.load(std::memory_order_relaxed),
            dropped_.load(std::memory_order_relaxed)};
  }

  // The rest runs on the joystick thread only, inside call() or the loop.
  MMResult begin(unsigned generation, unsigned joyId, unsigned periodMs, bool changedOnly,
                 unsigned threshold, bool sdlReady) {
    end();
    if (!sdlReady) return JOYERR_NOCANDO;
    if (joyId >= static_cast<unsigned>(std::max(SDL_NumJoysticks(), 0))) return JOYERR_UNPLUGGED;
    followed_ = IdentityAt(static_cast<int>(joyId));
    if (!attach(static_cast<int>(joyId))) return JOYERR_UNPLUGGED;
    capturing_ = true;
    generation_ = generation;
    maker_.setThreshold(threshold);
    maker_.start(std::clamp(periodMs, kMinPeriodMs, kMaxPeriodMs), changedOnly, state(), NowNs(),
                 *this);
    return JOYERR_NOERROR;
  }
  void setThreshold(unsigned threshold) { maker_.setThreshold(threshold); }

  // Any thread: the newest request of each kind waits for the joystick thread.
  void requestFeedback(const JoyFeedback& f) {
    // The duration and the strength in one word, so that they go over together.
    if (f.rumbleMs)
      rumble_.store(std::uint32_t{f.rumbleStrength ? f.rumbleStrength : 1u} << 16 | f.rumbleMs,
                    std::memory_order_release);
    if (f.light)
      lightRgb_.store(kLightSet | std::uint32_t{f.red} << 16 | std::uint32_t{f.green} << 8 | f.blue,
                      std::memory_order_release);
    wake();
  }
  void end() {
    capturing_ = false;
    detach();
  }
  // Any thread: read by the joystick thread at its next events.
  void setTiltCentre(const PadTilt& centre) {
    tiltCentre_.store(static_cast<std::uint32_t>(static_cast<std::uint16_t>(centre.forward)) << 16 |
                          static_cast<std::uint16_t>(centre.side),
                      std::memory_order_relaxed);
  }

 private:
  // A power of two. One read's worth of changes of every input is under a hundred
  // messages; a fuller ring means the window has stalled for long, and what does not fit
  // is dropped (counted), not waited for.
  static constexpr std::uint32_t kRing = 1024;
  static constexpr std::uint32_t kLightSet = 1u << 24;
  struct Entry {
    JoyRecord record;
    unsigned generation;
  };

  void wake() { wake_.set(); }

  void run() {
    realtime_.store(AskForRealtime(), std::memory_order_release);
    for (;;) {
      const std::int64_t before = NowNs();
      const std::int64_t due = deadlineNs(before);
      const bool nodeReady = WaitForWork(
          wake_, nodeFd_,
          due == JoyMessageMaker::kNever ? -1 : std::max<std::int64_t>(due - before, 0));
      wakeups_.fetch_add(1, std::memory_order_relaxed);
      if (nodeReady) DrainNode(nodeFd_);
      if (sdlStarted_) update(NowNs());
      if (sdlStarted_) giveFeedback();

      const std::function<void(bool)>* work = nullptr;
      bool quit = false;
      {
        const std::lock_guard lock(mutex_);
        if (pending_ && !done_) work = pending_;
        quit = quit_;
      }
      if (work) {
        if (!sdlStarted_) {
          std::string refused;
          sdlStarted_ = StartSdlJoysticks(padMappings_, &refused);
          const std::lock_guard lock(mutex_);
          padMappingsRefused_ = std::move(refused);
        }
        (*work)(sdlStarted_);
        const std::lock_guard lock(mutex_);
        done_ = true;
        idle_.notify_all();
      }
      notifyOwner();
      if (quit) break;
    }
    end();
    if (sdlStarted_) StopSdlJoysticks();
    // SDL keeps per-thread data (its error text) for threads it did not make; this one
    // is ours, so it gives it back before it ends.
    SDL_TLSCleanup();
  }

  PadTilt tiltCentre() const {
    const std::uint32_t packed = tiltCentre_.load(std::memory_order_relaxed);
    return {static_cast<std::int16_t>(packed >> 16), static_cast<std::int16_t>(packed & 0xFFFF)};
  }

  void giveFeedback() {
    const std::uint32_t rumble = rumble_.exchange(0, std::memory_order_acquire);
    const std::uint32_t light = lightRgb_.exchange(0, std::memory_order_acquire);
    if (!capturing_ || !stick_) return;
    if (rumble) {
      const auto strength = static_cast<Uint16>(rumble >> 16);
      SDL_JoystickRumble(stick_, strength, strength, rumble & 0xFFFF);
    }
    if (light & kLightSet)
      SDL_JoystickSetLED(stick_, static_cast<Uint8>(light >> 16), static_cast<Uint8>(light >> 8),
                         static_cast<Uint8>(light));
  }

  // The next moment the thread must look without being woken.
  std::int64_t deadlineNs(std::int64_t nowNs) const {
    if (!capturing_) return JoyMessageMaker::kNever;
    std::int64_t due = maker_.dueNs();
    if (!stick_) {
      due = std::min(due, nowNs + kReplugPollNs);
    } else if (nodeFd_ < 0) {
      due = std::min(due, nowNs + kVirtualPollNs);
    }
    return due;
  }

  void update(std::int64_t nowNs) {
    SDL_JoystickUpdate();
    // Looked at before the events are read: SDL queues what an unplug releases before it
    // marks the stick gone, so every one of them is among the events read now.
    const bool gone = capturing_ && stick_ && !SDL_JoystickGetAttached(stick_);
    SDL_Event events[32];
    int n;
    while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
      if (!capturing_ || !stick_) continue;
      const PadTilt centre = tiltCentre();
      for (int i = 0; i < n; ++i) {
        if (pad_) {
          const PadChanges changes = TranslatePad(events[i], stickId_, centre);
          if (changes.count) reads_.fetch_add(1, std::memory_order_relaxed);
          for (unsigned c = 0; c < changes.count; ++c)
            maker_.change(changes.items[c], nowNs, *this);
        } else if (const auto change = Translate(events[i], stickId_)) {
          reads_.fetch_add(1, std::memory_order_relaxed);
          maker_.change(*change, nowNs, *this);
        }
      }
    }
    if (!capturing_) return;
    if (gone) {  // unplugged: the end of its playing, then wait for it quietly
      maker_.unplugged(nowNs, *this);
      detach();
    }
    if (!stick_) {
      if (attach(find())) maker_.resync(state(), nowNs, *this);
      return;
    }
    maker_.endBatch(nowNs, *this);
  }

  // Where the captured stick sits in SDL's list now, by the rule the user's choice is
  // found by; -1 while it is unplugged.
  int find() const {
    return FindJoystickAmong(followed_, static_cast<unsigned>(std::max(SDL_NumJoysticks(), 0)),
                             [](unsigned id, JoystickChoice& found) {
                               found = IdentityAt(static_cast<int>(id));
                               return true;
                             });
  }

  // Opens SDL's joystick `index` and its node; true when one is open.
  bool attach(int index) {
    if (index < 0 || index >= SDL_NumJoysticks()) return false;
    if (SDL_IsGameController(index)) {
      pad_ = SDL_GameControllerOpen(index);
      stick_ = pad_ ? SDL_GameControllerGetJoystick(pad_) : nullptr;
      if (pad_) EnableMotion(pad_);
    } else {
      stick_ = SDL_JoystickOpen(index);
    }
    if (!stick_) return false;
    qCInfo(joystickLog, "joystick attached: %s (%s)", SDL_JoystickName(stick_),
           SDL_JoystickPath(stick_) ? SDL_JoystickPath(stick_) : "no device node");
    stickId_ = SDL_JoystickInstanceID(stick_);
    // The node first: a change after this wakes the thread, one before it is in the state.
    nodeFd_ = openNode_(SDL_JoystickPath(stick_));
    SDL_JoystickUpdate();  // the state as it is now, not as it was at the open
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return true;
  }

  void detach() {
    if (stick_) {
      qCInfo(joystickLog, "joystick detached");
      if (pad_)
        SDL_GameControllerClose(pad_);
      else
        SDL_JoystickClose(stick_);
    }
    stick_ = nullptr;
    pad_ = nullptr;
    CloseNode(nodeFd_);
  }

  StickState state() const {
    if (pad_) return padState();
    StickState s;
    s.x = static_cast<std::uint16_t>(Position(SDL_JoystickGetAxis(stick_, 0)));
    s.y = static_cast<std::uint16_t>(Position(SDL_JoystickGetAxis(stick_, 1)));
    s.buttons = (SDL_JoystickGetButton(stick_, 0) ? JOY_BUTTON1 : 0u) |
                (SDL_JoystickGetButton(stick_, 1) ? JOY_BUTTON2 : 0u);
    const int axes = std::min(SDL_JoystickNumAxes(stick_), static_cast<int>(kNumberedAxes));
    s.furtherAxisCount = static_cast<unsigned>(std::max(axes - 2, 0));
    for (int a = 2; a < axes; ++a)
      s.furtherAxes[a - 2] = static_cast<std::uint16_t>(Position(SDL_JoystickGetAxis(stick_, a)));
    const int buttons =
        std::min(SDL_JoystickNumButtons(stick_), static_cast<int>(kJoyInputButtons));
    for (int b = 2; b < buttons; ++b)
      if (SDL_JoystickGetButton(stick_, b)) s.further |= std::uint64_t{1} << b;
    const int hats = std::min(SDL_JoystickNumHats(stick_), static_cast<int>(kJoyInputHats));
    for (int h = 0; h < hats; ++h)
      s.further |= std::uint64_t{SDL_JoystickGetHat(stick_, h) & 0x0Fu} << (kHatBit0 + 4 * h);
    return s;
  }

  StickState padState() const {
    StickState s;
    const auto axis = [this](unsigned a) {
      return PadPosition(a,
                         SDL_GameControllerGetAxis(pad_, static_cast<SDL_GameControllerAxis>(a)));
    };
    const auto button = [this](unsigned b) {
      return SDL_GameControllerGetButton(pad_, static_cast<SDL_GameControllerButton>(b)) != 0;
    };
    s.x = axis(PadLeftX);
    s.y = axis(PadLeftY);
    s.buttons = (button(PadSouth) ? JOY_BUTTON1 : 0u) | (button(PadEast) ? JOY_BUTTON2 : 0u);
    // Every named axis, those the pad lacks at rest: a pad's axes are the same on every make.
    s.furtherAxisCount = kPadAxes - 2;
    for (unsigned a = 2; a < kPadStickAxes; ++a) s.furtherAxes[a - 2] = axis(a);
    for (unsigned b = 2; b < kPadButtons; ++b)
      if (button(b)) s.further |= std::uint64_t{1} << b;
    std::uint16_t extras[kPadAxes];
    PadExtraPositions(pad_, tiltCentre(), extras);
    for (unsigned a = kPadStickAxes; a < kPadAxes; ++a) s.furtherAxes[a - 2] = extras[a];
    return s;
  }

  void put(const JoyRecord& record) override {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == kRing) {
      dropped_.fetch_add(1, std::memory_order_relaxed);  // the window has stalled for long
      return;
    }
    ring_[head % kRing] = {record, generation_};
    head_.store(head + 1, std::memory_order_release);
    messages_.fetch_add(1, std::memory_order_relaxed);
    unnotified_ = true;
  }

  void notifyOwner() {
    if (!unnotified_) return;
    unnotified_ = false;
    notify_.set();
  }

  const NodeOpener openNode_;
  const std::string padMappings_;
  WakeEvent wake_;    // the thread's wake-up
  WakeEvent notify_;  // the owner's: messages are waiting in the ring
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable idle_;
  const std::function<void(bool)>* pending_ = nullptr;  // the call to run, under mutex_
  std::string padMappingsRefused_;                      // under mutex_
  bool done_ = false;
  bool quit_ = false;
  std::atomic<std::uint64_t> wakeups_{0};
  std::atomic<bool> realtime_{false};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> reads_{0}, messages_{0};
  // Feedback asked for, 0: none. A rumble's strength in bits 16-31, its milliseconds below.
  std::atomic<std::uint32_t> rumble_{0}, lightRgb_{0};
  std::atomic<std::uint32_t> tiltCentre_{0};  // PadTilt: forward in bits 16-31, side in 0-15

  // The joystick thread's alone.
  bool sdlStarted_ = false;
  SDL_Joystick* stick_ = nullptr;
  SDL_GameController* pad_ = nullptr;  // the stick opened as a pad, or null
  SDL_JoystickID stickId_ = -1;
  int nodeFd_ = -1;
  bool capturing_ = false;
  JoystickChoice followed_;  // the captured stick's name and GUID, to find it after a replug
  unsigned generation_ = 0;
  JoyMessageMaker maker_;
  bool unnotified_ = false;

  // The ring from the joystick thread to the owner: one writer, one reader.
  std::array<Entry, kRing> ring_{};
  std::atomic<std::uint32_t> head_{0}, tail_{0};
};

// ---- The owner's side -----------------------------------------------------------------

JoystickCapture::JoystickCapture(NodeOpener openNode) : openNode_(std::move(openNode)) {}

void JoystickCapture::setPadMappings(std::string file) {
  padMappings_ = std::move(file);
}

JoystickCapture::~JoystickCapture() {
  notifier_.reset();
  worker_.reset();
}

void JoystickCapture::call(const std::function<void(bool)>& work) {
  if (!worker_) {
    worker_ = std::make_unique<Worker>(openNode_, padMappings_);
    worker_->setTiltCentre(tiltCentre_);
  }
  worker_->call(work);
}

MMResult JoystickCapture::setTiltCentre(unsigned joyId, const PadTilt& centre) {
  if (joyId >= kJoystickIds) return JOYERR_PARMS;
  tiltCentre_ = centre;
  if (worker_) worker_->setTiltCentre(centre);
  return JOYERR_NOERROR;
}

std::string JoystickCapture::padMappingsRefused() const {
  return worker_ ? worker_->padMappingsRefused() : std::string();
}

std::uint64_t JoystickCapture::wakeups() const {
  return worker_ ? worker_->wakeups() : 0;
}

bool JoystickCapture::realtime() const {
  return worker_ && worker_->realtime();
}

JoystickCapture::Counts JoystickCapture::counts() const {
  return worker_ ? worker_->counts() : Counts{};
}

MMResult JoystickCapture::setCapture(JoyWindow& window, unsigned joyId, unsigned periodMs,
                                     bool changedOnly) {
  if (joyId >= kJoystickIds) return JOYERR_PARMS;
  // Another window holds it. The same window asking again (also with a new handle)
  // simply renews its capture.
  if (window_ && window_ != &window) return JOYERR_NOCANDO;
  window_ = nullptr;
  const unsigned generation = ++generation_;
  MMResult result = JOYERR_NOCANDO;
  call([&](bool sdlReady) {
    result = worker_->begin(generation, joyId, periodMs, changedOnly, threshold_, sdlReady);
  });
  if (result != JOYERR_NOERROR) return result;
  if (!notifier_) {
    notifier_ = worker_->notifyEvent().watch([this] { deliver(); });
  }
  window_ = &window;
  joyId_ = joyId;
  handle_ = window.windowHandle();
  qCInfo(joystickLog, "capture started: period %u ms, threshold %u", periodMs, threshold_);
  return JOYERR_NOERROR;
}

MMResult JoystickCapture::setThreshold(unsigned joyId, unsigned threshold) {
  if (joyId >= kJoystickIds) return JOYERR_PARMS;
  threshold_ = threshold;
  if (window_ && joyId == joyId_) call([&](bool) { worker_->setThreshold(threshold); });
  return JOYERR_NOERROR;
}

MMResult JoystickCapture::release(unsigned joyId) {
  if (joyId >= kJoystickIds) return JOYERR_PARMS;
  if (window_ && joyId != joyId_) return JOYERR_NOERROR;  // not the one captured
  if (window_) qCInfo(joystickLog, "capture released");
  window_ = nullptr;
  ++generation_;
  if (worker_) call([&](bool) { worker_->end(); });
  return JOYERR_NOERROR;
}

MMResult JoystickCapture::feedback(unsigned joyId, const JoyFeedback& feedback) {
  if (!window_ || joyId != joyId_) return JOYERR_NOCANDO;
  worker_->requestFeedback(feedback);
  return JOYERR_NOERROR;
}

void JoystickCapture::deliver() {
  worker_->notifyEvent().clear();
  // A handler's nested event loop: the delivery under way goes on when it returns.
  if (delivering_) return;
  delivering_ = true;
  JoyRecord record;
  unsigned generation;
  while (worker_->pop(record, generation)) {
    if (!window_ || generation != generation_) continue;  // of a capture since ended
    if (window_->windowHandle() != handle_) {  // the window was recreated: its capture ended
      release(joyId_);
      continue;
    }
    deliveringAtNs_ = record.atNs;
    window_->postJoyMessage(record.message, record.wParam, record.lParam);
  }
  delivering_ = false;
}

}  // namespace korvane::joystick
