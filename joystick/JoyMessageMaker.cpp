// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/JoyMessageMaker.h"

#include "services/MultimediaServices.h"

namespace korvane::joystick {

namespace {

unsigned Distance(std::uint16_t a, std::uint16_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

void JoyMessageMaker::start(unsigned periodMs, bool changedOnly, const StickState& now,
                            std::int64_t nowNs, JoyRecordSink& out) {
  periodNs_ = static_cast<std::int64_t>(periodMs) * 1'000'000;
  changedOnly_ = changedOnly;
  now_ = now;
  toldButtons_ = 0;
  batchChanged_ = now.buttons;
  flushButtons(nowNs, out);
  out.put({MM_JOY1MOVE, now_.buttons, static_cast<std::uint32_t>(now_.y) << 16 | now_.x, nowNs});
  toldX_ = now_.x;
  toldY_ = now_.y;
  lastMoveNs_ = nowNs;
}

void JoyMessageMaker::change(const InputChange& change, std::int64_t nowNs, JoyRecordSink& out) {
  if (change.index > 1) return;  // the three messages carry the first two axes and buttons
  if (change.kind == InputKind::Axis) {
    (change.index == 0 ? now_.x : now_.y) = static_cast<std::uint16_t>(change.value);
  } else if (change.kind == InputKind::Button) {
    const std::uint32_t bit = change.index == 0 ? JOY_BUTTON1 : JOY_BUTTON2;
    if (((now_.buttons & bit) != 0) == (change.value != 0)) return;
    // A button that changes twice in one batch (a tap): what the batch holds so far goes
    // out first, so that every press and every release is told, in order.
    if (batchChanged_ & bit) flushButtons(nowNs, out);
    now_.buttons ^= bit;
    batchChanged_ |= bit;
  }
}

void JoyMessageMaker::flushButtons(std::int64_t nowNs, JoyRecordSink& out) {
  const std::uint32_t changed = batchChanged_ & (now_.buttons ^ toldButtons_);
  batchChanged_ = 0;
  // Releases before presses, each message with its changed bits and the buttons held.
  if (const std::uint32_t released = changed & toldButtons_)
    out.put({MM_JOY1BUTTONUP, released << 8 | now_.buttons, 0, nowNs});
  if (const std::uint32_t pressed = changed & now_.buttons)
    out.put({MM_JOY1BUTTONDOWN, pressed << 8 | now_.buttons, 0, nowNs});
  toldButtons_ = now_.buttons;
}

bool JoyMessageMaker::moved() const {
  return !changedOnly_ || Distance(now_.x, toldX_) > threshold_ ||
         Distance(now_.y, toldY_) > threshold_;
}

std::int64_t JoyMessageMaker::dueNs() const {
  return moved() ? lastMoveNs_ + periodNs_ : kNever;
}

void JoyMessageMaker::endBatch(std::int64_t nowNs, JoyRecordSink& out) {
  flushButtons(nowNs, out);  // buttons before the movement
  if (!moved() || nowNs < lastMoveNs_ + periodNs_) return;
  out.put({MM_JOY1MOVE, now_.buttons, static_cast<std::uint32_t>(now_.y) << 16 | now_.x, nowNs});
  toldX_ = now_.x;
  toldY_ = now_.y;
  lastMoveNs_ = nowNs;
}

void JoyMessageMaker::resync(const StickState& now, std::int64_t nowNs, JoyRecordSink& out) {
  flushButtons(nowNs, out);
  now_ = now;
  batchChanged_ = now_.buttons ^ toldButtons_;
  endBatch(nowNs, out);
}

}  // namespace korvane::joystick
