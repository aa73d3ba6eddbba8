// SPDX-License-Identifier: GPL-3.0-or-later
// What the joystick handlers show: the window implements it with its labels and pause
// buttons; the engine decides what to show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ControllerTemplate.h"

namespace korvane {

// The two status labels by what they show: the first the horizontal axis and button 1 (the
// window's `Test`), the second the vertical axis and button 2 (`Test1`).
enum class StatusLabel { First, Second };

class StatusView {
 public:
  virtual void setStatusText(StatusLabel label, std::string_view text) = 0;
  // Shows a pause button down or up; runs no click handler.
  virtual void setPauseDown(Axis axis, bool down) = 0;
  // The status text of a further input; the main window has no place for it.
  virtual void setInputStatus(InputKind, unsigned /*index*/, std::string_view /*text*/) {}
  // The first message of a template that just went out, as midiOutShortMsg took it; the
  // window puts it into words later, at its own pace.
  virtual void messageSent(std::uint32_t /*word*/) {}

 protected:
  ~StatusView() = default;
};

// Tells `view` the first message of the slot's template, which just went out; nothing for an
// empty template.
void TellSent(const ControlSlot& slot, StatusView& view);

// A status text without allocation: room for any 32-bit decimal with its sign, or
// "On"/"Off".
struct StatusText {
  char text[12] = {};
  std::uint8_t length = 0;
  std::string_view view() const { return {text, length}; }
  // `text`, cut to the room there is.
  static StatusText Of(std::string_view text);
};

// The decimal text of `value`: a leading minus when negative, no padding.
StatusText FormatStatus(std::int32_t value);

// ---- Every message that went out, for the MIDI monitor ----

// What sent a message that no input's slot sent.
enum class SentOrigin : std::uint8_t { Other, Input, Panic, Clock, Instruments };

// One short message as the output took it: when (the steady clock's nanoseconds) and what
// sent it: an input's slot (`from`), or Panic, the tempo clock's arpeggio, the built-in
// synth's instrument picker or another part.
struct SentMessage {
  std::uint32_t word = 0;
  SentOrigin origin = SentOrigin::Other;
  const ControlSlot* from = nullptr;
  std::int64_t at = 0;
};

// The last kCapacity messages sent on the thread that made it, kept without allocation or
// lock: the engine and the window share one thread, so the window reads it between two
// messages. While it lives, every message the engine's sends take on that thread is
// written into it (OfferShortMsg tells it). One ring listens on a thread: the first made
// there, until it goes; a second made meanwhile hears nothing.
class SentRing {
 public:
  static constexpr std::size_t kCapacity = 512;
  SentRing();
  ~SentRing();
  SentRing(const SentRing&) = delete;
  SentRing& operator=(const SentRing&) = delete;

  void push(std::uint32_t word, SentOrigin origin, const ControlSlot* from, std::int64_t at) {
    entries_[written_ % kCapacity] = {word, origin, from, at};
    ++written_;
  }
  // How many were ever written: the number the next gets.
  std::uint64_t written() const { return written_; }
  // Message `number`, while it is among the last kCapacity.
  const SentMessage& at(std::uint64_t number) const { return entries_[number % kCapacity]; }
  // The oldest number still held.
  std::uint64_t oldest() const { return written_ > kCapacity ? written_ - kCapacity : 0; }

 private:
  std::array<SentMessage, kCapacity> entries_{};
  std::uint64_t written_ = 0;
};

// Tells this thread's ring that `word` went out; nothing when none listens.
void TellRing(std::uint32_t word);

// While it lives, what this thread sends is from `slot`'s input (a handler of one input
// sets it around its sends), or from `origin`; the previous sender is back at its end.
class SendingFrom {
 public:
  explicit SendingFrom(const ControlSlot& slot);
  explicit SendingFrom(SentOrigin origin);
  ~SendingFrom();
  SendingFrom(const SendingFrom&) = delete;
  SendingFrom& operator=(const SendingFrom&) = delete;

 private:
  SentOrigin beforeOrigin_;
  const ControlSlot* before_;
};

// The input whose slot `slot` is in `records`: its kind and number, as the capture counts
// them (the main window's X and Y are axes 0 and 1, its buttons buttons 0 and 1).
struct InputRef {
  InputKind kind = InputKind::Axis;
  unsigned index = 0;
};
std::optional<InputRef> InputOfSlot(const Records& records, const ControlSlot* slot);

}  // namespace korvane
