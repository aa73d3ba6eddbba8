// SPDX-License-Identifier: GPL-3.0-or-later
// What the joystick handlers show: the window implements it with its labels and pause
// buttons; the engine decides what to show.
#pragma once

#include <cstdint>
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

}  // namespace korvane
