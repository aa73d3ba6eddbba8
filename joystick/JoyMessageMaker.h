// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's rules, apart from SDL and threads: changes of the stick's inputs in, the
// joystick messages out (the three classic ones for the first two axes and buttons,
// MM_JOYINPUT for the rest). Every press and release goes out at once and in order; a
// movement goes out at once after rest, and while the axis keeps moving at most once per
// period, with the newest position, so the last position of a gesture always arrives.
// The further axes told at one time go out together, each but the last marked
// JOYINPUT_MORE, and the two axes of a stick are told together whenever both moved.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "services/InputKind.h"
#include "services/MultimediaServices.h"

namespace korvane::joystick {

// One change of one input of the captured stick, as read from the device. A hat's
// change names the hat (index) and all its directions down (SDL's hat bits).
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

constexpr unsigned kFurtherAxes = kJoyInputAxes - 2;

// Which further button or hat direction a bit of StickState::further stands for: bit n
// below 32 is button n (from 0; bits 0 and 1 stay clear, the classic buttons have their
// own field), bit 32 + hat * 4 + direction a hat's direction (Up, Right, Down, Left, in
// the order of SDL's hat bits).
constexpr unsigned kHatBit0 = 32;

// What the stick holds: the first two axes and buttons as the classic messages carry them,
// then the rest.
struct StickState {
  std::uint16_t x = 32768, y = 32768;
  std::uint32_t buttons = 0;      // JOY_BUTTON1, JOY_BUTTON2
  unsigned furtherAxisCount = 0;  // axes from the third on that the stick has
  std::array<std::uint16_t, kFurtherAxes> furtherAxes = [] {
    std::array<std::uint16_t, kFurtherAxes> middle{};
    middle.fill(32768);
    return middle;
  }();
  std::uint64_t further = 0;  // further buttons and hat directions down
};

class JoyMessageMaker {
 public:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  // A new capture: tells the window that the device is here (JOYINPUT_DEVICE), the
  // buttons held now, then where every axis is.
  void start(unsigned periodMs, bool changedOnly, const StickState& now, std::int64_t nowNs,
             JoyRecordSink& out);
  void setThreshold(unsigned threshold) { threshold_ = threshold; }

  // One change; the changes read at one wake-up form a batch, closed by endBatch.
  void change(const InputChange& change, std::int64_t nowNs, JoyRecordSink& out);
  // What is left of the batch's button changes, then the movements that are due. Called
  // also with no changes, when dueNs() has come.
  void endBatch(std::int64_t nowNs, JoyRecordSink& out);
  // A stick seen anew (plugged in again): the device is here again, the buttons that
  // changed since it went, then where every axis is, as one batch.
  void resync(const StickState& now, std::int64_t nowNs, JoyRecordSink& out);
  // The stick was unplugged, and the batch's changes are what SDL reports of that (every
  // button released, the axes back at rest): the window is told that the device is gone
  // (JOYINPUT_DEVICE), then those releases and every moved axis, due or not.
  void unplugged(std::int64_t nowNs, JoyRecordSink& out);

  // When a held-back movement is due, or kNever.
  std::int64_t dueNs() const;

 private:
  // One axis's movement: where it is, where the window was last told it is, and when.
  struct Motion {
    std::uint16_t now = 32768, told = 32768;
    std::int64_t toldNs = 0;
  };
  void setDown(unsigned bit, bool down, std::int64_t nowNs, JoyRecordSink& out);
  void flushButtons(std::int64_t nowNs, JoyRecordSink& out);
  void take(const StickState& now);
  bool moved(const Motion& motion) const;
  bool classicMoved() const;
  std::int64_t dueNs(const Motion& motion) const;
  void tellClassic(std::int64_t nowNs, JoyRecordSink& out);
  // The device is here, then the buttons changed in the batch, then every axis.
  void tellState(std::int64_t nowNs, JoyRecordSink& out);
  // The further axes in `axes` (bit 0 the third axis), in order, each but the last marked
  // JOYINPUT_MORE: they are one read's movement.
  void tellAxes(std::uint32_t axes, std::int64_t nowNs, JoyRecordSink& out);

  std::int64_t periodNs_ = 0;
  bool changedOnly_ = true;
  unsigned threshold_ = 0;  // kept across captures, as the system keeps it
  Motion x_, y_;            // told together in MM_JOY1MOVE, at x_.toldNs
  std::array<Motion, kFurtherAxes> further_;
  unsigned furtherAxisCount_ = 0;
  // Every button and hat direction, classic bits and StickState::further's together:
  // down as the changes so far leave it, told to the window, changed in the batch and
  // not yet told.
  std::uint64_t down_ = 0, told_ = 0, batchChanged_ = 0;
};

}  // namespace korvane::joystick
