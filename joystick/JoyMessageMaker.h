// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's rules, apart from SDL and threads: changes of the stick's inputs in, the
// three joystick messages out. Every press and release goes out at once and in order; a
// movement goes out at once after rest, and while the stick keeps moving at most once per
// period, with the newest position, so the last position of a gesture always arrives.
#pragma once

#include <cstdint>
#include <limits>

namespace korvane::joystick {

// One change of one input of the captured stick, as read from the device.
enum class InputKind : std::uint8_t { Axis, Button, Hat };
struct InputChange {
  InputKind kind;
  std::uint8_t index;
  std::int32_t value;  // axis: position 0 to 65535; button: 1 down, 0 up; hat: SDL's bits
};

// One message for the capturing window, stamped with the moment the capture made it.
struct JoyRecord {
  unsigned message;
  std::uint32_t wParam, lParam;
  std::int64_t atNs;  // steady clock
};

class JoyRecordSink {
 public:
  virtual void put(const JoyRecord& record) = 0;

 protected:
  ~JoyRecordSink() = default;
};

// The first two axes and buttons as the three messages carry them.
struct StickState {
  std::uint16_t x = 32768, y = 32768;
  std::uint32_t buttons = 0;  // JOY_BUTTON1, JOY_BUTTON2
};

class JoyMessageMaker {
 public:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  // A new capture: tells the window the buttons held now, then where the stick is.
  void start(unsigned periodMs, bool changedOnly, const StickState& now, std::int64_t nowNs,
             JoyRecordSink& out);
  void setThreshold(unsigned threshold) { threshold_ = threshold; }

  // One change; the changes read at one wake-up form a batch, closed by endBatch.
  void change(const InputChange& change, std::int64_t nowNs, JoyRecordSink& out);
  // What is left of the batch's button changes, then the movement if it is due. Called
  // also with no changes, when dueNs() has come.
  void endBatch(std::int64_t nowNs, JoyRecordSink& out);
  // A stick seen anew (plugged in again): its whole state as one batch.
  void resync(const StickState& now, std::int64_t nowNs, JoyRecordSink& out);

  // When a held-back movement is due, or kNever.
  std::int64_t dueNs() const;

 private:
  void flushButtons(std::int64_t nowNs, JoyRecordSink& out);
  bool moved() const;

  std::int64_t periodNs_ = 0;
  bool changedOnly_ = true;
  unsigned threshold_ = 0;  // kept across captures, as the system keeps it
  StickState now_;          // as the changes so far leave it
  // Told to the window: positions of the last movement message, buttons of the last
  // button message.
  std::uint16_t toldX_ = 0, toldY_ = 0;
  std::uint32_t toldButtons_ = 0;
  std::uint32_t batchChanged_ = 0;  // buttons changed in the batch and not yet told
  std::int64_t lastMoveNs_ = 0;
};

}  // namespace korvane::joystick
