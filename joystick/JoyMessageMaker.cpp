// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/JoyMessageMaker.h"

#include <algorithm>
#include <bit>

namespace korvane::joystick {

namespace {

constexpr std::uint64_t kClassicButtons = JOY_BUTTON1 | JOY_BUTTON2;

unsigned Distance(std::uint16_t a, std::uint16_t b) {
  return a > b ? a - b : b - a;
}

std::uint32_t FurtherParam(unsigned bit) {
  return bit < kHatBit0 ? JoyInputParam(JOYINPUT_BUTTON, bit)
                        : JoyInputParam(JOYINPUT_HATDIRECTION, bit - kHatBit0);
}

}  // namespace

void JoyMessageMaker::take(const StickState& now) {
  x_.now = now.x;
  y_.now = now.y;
  furtherAxisCount_ = std::min<unsigned>(now.furtherAxisCount, kFurtherAxes);
  for (unsigned a = 0; a < kFurtherAxes; ++a) further_[a].now = now.furtherAxes[a];
  down_ = (now.buttons & kClassicButtons) | (now.further & ~kClassicButtons);
}

void JoyMessageMaker::start(unsigned periodMs, bool changedOnly, const StickState& now,
                            std::int64_t nowNs, JoyRecordSink& out) {
  periodNs_ = static_cast<std::int64_t>(periodMs) * 1'000'000;
  changedOnly_ = changedOnly;
  take(now);
  told_ = 0;
  batchChanged_ = down_;
  tellState(nowNs, out);
}

void JoyMessageMaker::tellState(std::int64_t nowNs, JoyRecordSink& out) {
  out.put({MM_JOYINPUT, JoyInputParam(JOYINPUT_DEVICE, 0), 1, nowNs});
  flushButtons(nowNs, out);
  tellClassic(nowNs, out);
  tellAxes(furtherAxisCount_ == 0 ? 0 : (std::uint32_t{1} << furtherAxisCount_) - 1, nowNs, out);
}

void JoyMessageMaker::unplugged(std::int64_t nowNs, JoyRecordSink& out) {
  out.put({MM_JOYINPUT, JoyInputParam(JOYINPUT_DEVICE, 0), 0, nowNs});
  flushButtons(nowNs, out);
  // Where the axes went back to, whatever their periods: nothing more comes until the
  // stick is back.
  if (classicMoved()) tellClassic(nowNs, out);
  std::uint32_t moving = 0;
  for (unsigned a = 0; a < furtherAxisCount_; ++a)
    if (moved(further_[a])) moving |= std::uint32_t{1} << a;
  tellAxes(moving, nowNs, out);
}

void JoyMessageMaker::change(const InputChange& change, std::int64_t nowNs, JoyRecordSink& out) {
  switch (change.kind) {
    case InputKind::Axis: {
      const auto position = static_cast<std::uint16_t>(change.value);
      if (change.index == 0) {
        x_.now = position;
      } else if (change.index == 1) {
        y_.now = position;
      } else if (change.index < kJoyInputAxes) {
        further_[change.index - 2].now = position;
      }
      break;
    }
    case InputKind::Button:
      if (change.index < kJoyInputButtons) setDown(change.index, change.value != 0, nowNs, out);
      break;
    case InputKind::HatDirection:
      if (change.index >= kJoyInputHats) break;
      for (unsigned direction = 0; direction < 4; ++direction) {
        setDown(kHatBit0 + change.index * 4u + direction, (change.value >> direction & 1) != 0,
                nowNs, out);
      }
      break;
  }
}

void JoyMessageMaker::setDown(unsigned bit, bool down, std::int64_t nowNs, JoyRecordSink& out) {
  const std::uint64_t mask = std::uint64_t{1} << bit;
  if (((down_ & mask) != 0) == down) return;
  // An input that changes twice in one batch (a tap): what the batch holds so far goes
  // out first, so that every press and every release is told, in order.
  if (batchChanged_ & mask) flushButtons(nowNs, out);
  down_ ^= mask;
  batchChanged_ |= mask;
}

void JoyMessageMaker::flushButtons(std::int64_t nowNs, JoyRecordSink& out) {
  const std::uint64_t changed = batchChanged_ & (down_ ^ told_);
  batchChanged_ = 0;
  const auto classicDown = static_cast<std::uint32_t>(down_ & kClassicButtons);
  // Releases before presses; the classic messages carry their changed bits and the
  // buttons held, the others one input each, in the order of their numbers.
  const std::uint64_t released = changed & told_;
  if (const auto classic = static_cast<std::uint32_t>(released & kClassicButtons))
    out.put({MM_JOY1BUTTONUP, classic << 8 | classicDown, 0, nowNs});
  for (std::uint64_t rest = released & ~kClassicButtons; rest; rest &= rest - 1)
    out.put({MM_JOYINPUT, FurtherParam(static_cast<unsigned>(std::countr_zero(rest))), 0, nowNs});
  const std::uint64_t pressed = changed & down_;
  if (const auto classic = static_cast<std::uint32_t>(pressed & kClassicButtons))
    out.put({MM_JOY1BUTTONDOWN, classic << 8 | classicDown, 0, nowNs});
  for (std::uint64_t rest = pressed & ~kClassicButtons; rest; rest &= rest - 1)
    out.put({MM_JOYINPUT, FurtherParam(static_cast<unsigned>(std::countr_zero(rest))), 1, nowNs});
  told_ = down_;
}

bool JoyMessageMaker::moved(const Motion& motion) const {
  return !changedOnly_ || Distance(motion.now, motion.told) > threshold_;
}

bool JoyMessageMaker::classicMoved() const {
  return moved(x_) || moved(y_);
}

std::int64_t JoyMessageMaker::dueNs(const Motion& motion) const {
  return motion.toldNs + periodNs_;
}

std::int64_t JoyMessageMaker::dueNs() const {
  std::int64_t due = classicMoved() ? dueNs(x_) : kNever;
  for (unsigned a = 0; a < furtherAxisCount_; ++a)
    if (moved(further_[a])) due = std::min(due, dueNs(further_[a]));
  return due;
}

void JoyMessageMaker::tellClassic(std::int64_t nowNs, JoyRecordSink& out) {
  out.put({MM_JOY1MOVE, static_cast<std::uint32_t>(down_ & kClassicButtons),
           static_cast<std::uint32_t>(y_.now) << 16 | x_.now, nowNs});
  x_.told = x_.now;
  y_.told = y_.now;
  x_.toldNs = nowNs;
}

void JoyMessageMaker::tellAxes(std::uint32_t axes, std::int64_t nowNs, JoyRecordSink& out) {
  for (; axes; axes &= axes - 1) {
    const auto axis = static_cast<unsigned>(std::countr_zero(axes));
    Motion& motion = further_[axis];
    const std::uint32_t more = (axes & (axes - 1)) != 0 ? JOYINPUT_MORE : 0;
    out.put({MM_JOYINPUT, JoyInputParam(JOYINPUT_AXIS, axis + 2), motion.now | more, nowNs});
    motion.told = motion.now;
    motion.toldNs = nowNs;
  }
}

void JoyMessageMaker::endBatch(std::int64_t nowNs, JoyRecordSink& out) {
  flushButtons(nowNs, out);  // buttons before the movements
  if (classicMoved() && nowNs >= dueNs(x_)) tellClassic(nowNs, out);
  std::uint32_t due = 0;
  for (unsigned a = 0; a < furtherAxisCount_; ++a)
    if (moved(further_[a]) && nowNs >= dueNs(further_[a])) due |= std::uint32_t{1} << a;
  // The other axis of a told one's stick goes along when it moved, even before its own
  // period is up: a diagonal movement then reaches the window as one, never one axis
  // first and the other a period later.
  std::uint32_t told = due;
  for (std::uint32_t rest = due; rest; rest &= rest - 1) {
    const unsigned partner = static_cast<unsigned>(std::countr_zero(rest)) ^ 1u;
    if (partner < furtherAxisCount_ && moved(further_[partner]))
      told |= std::uint32_t{1} << partner;
  }
  tellAxes(told, nowNs, out);
}

void JoyMessageMaker::resync(const StickState& now, std::int64_t nowNs, JoyRecordSink& out) {
  flushButtons(nowNs, out);
  take(now);
  batchChanged_ = down_ ^ told_;
  tellState(nowNs, out);
}

}  // namespace korvane::joystick
