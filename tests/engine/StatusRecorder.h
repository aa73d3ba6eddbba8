// SPDX-License-Identifier: GPL-3.0-or-later
// Records what the joystick handlers show, in order.
#pragma once

#include <string>
#include <vector>

#include "engine/StatusView.h"

namespace korvane::test {

class StatusRecorder : public StatusView {
 public:
  std::string test, test1;  // the two labels' texts
  bool xPauseDown = false, yPauseDown = false;
  std::vector<std::string> events;  // "Test=-3", "xPause=down", ...

  void setStatusText(StatusLabel label, std::string_view text) override {
    (label == StatusLabel::First ? test : test1) = text;
    events.push_back((label == StatusLabel::First ? "Test=" : "Test1=") + std::string(text));
  }
  void setPauseDown(Axis axis, bool down) override {
    (axis == Axis::Horizontal ? xPauseDown : yPauseDown) = down;
    events.push_back(std::string(axis == Axis::Horizontal ? "xPause=" : "yPause=") +
                     (down ? "down" : "up"));
  }
  // "Axis2=17", "Button6=On", "Hat1=Off": kind and number as the engine gives them.
  void setInputStatus(InputKind kind, unsigned index, std::string_view text) override {
    const char* name = kind == InputKind::Axis     ? "Axis"
                       : kind == InputKind::Button ? "Button"
                                                   : "Hat";
    events.push_back(name + std::to_string(index) + "=" + std::string(text));
  }
};

}  // namespace korvane::test
