// SPDX-License-Identifier: GPL-3.0-or-later
// A pad unplugged while every kind of input holds a note, for the window's and the rig's
// tests alike: the settings, where each named control sits on SDL's virtual pads, the
// presses, and an account of the notes that reached the synth.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/VirtualStick.h"

namespace korvane::test {

// Each pad's named controls, on its own channel: South a note (1), East a chord (2), West a
// latched note (3), the right stick's X a scale along its travel without a dead zone (4),
// the right trigger a note (5); the left shoulder shifts, and in the shift layer North plays
// a chord (6) and the right stick's Y a scale (7).
inline constexpr const char* kUnplugSettings =
    "[Controllers]\n"
    "1=SLIDER Mod 176 1 L B 0 T 127\n"
    "2=BUTTON Never 144 99 L B 0 T 100\n"
    "3=NOTE N Note E4\n"
    "4=CHORD C Root C4 Chord Major\n"
    "5=SCALE S Root C4 Scale MajorPentatonic Octaves 2\n"
    "6=NOTE K Note C2 Threshold 10\n"
    "7=CHORD Am Root A3 Chord Minor\n"
    "8=SCALE M Root A3 Scale NaturalMinor Octaves 1\n"
    // Axis list: Mod 0, N 1, S 2, K 3, M 4. Button list: Never 0, N 1, C 2, K 3, Am 4.
    "[Settings]\nResolution=10\nPeriod=10\n"
    "[Button1]\nb1ControllerID=1\nb1Channel=1\n"
    "[Button2]\nb2ControllerID=2\nb2Channel=2\n"
    "[Pad.West]\nControllerID=1\nChannel=3\nToggle=1\n"
    "[Pad.RightX]\nControllerID=2\nChannel=4\n"
    "[Pad.RightTrigger]\nControllerID=3\nChannel=5\n"
    "[Pad.LeftShoulder]\nControllerID=0\nShift=1\n"
    "[Pad.North]\nControllerID=0\nChannel=6\nShiftControllerID=4\n"
    "[Pad.RightY]\nControllerID=0\nChannel=7\nShiftControllerID=4\n";

// Where SDL's mapping of each virtual pad reads the named controls from.
struct UnplugPad {
  StickShape shape;
  int south, east, west, north, leftShoulder;
  int rightX, rightY, leftTrigger, rightTrigger;
};
inline const UnplugPad kUnplugXbox{kXbox360Pad, 0, 1, 2, 3, 4, 3, 4, 2, 5};
inline const UnplugPad kUnplugPlayStation{kDualShock4Pad, 0, 1, 2, 3, 9, 2, 3, 4, 5};

// The triggers at rest, before the capture opens the pad.
inline void RestTriggers(VirtualStick& pad, const UnplugPad& at) {
  pad.setAxis(at.leftTrigger, 0);
  pad.setAxis(at.rightTrigger, 0);
}

// Every input held, one after the other, `settle` letting the capture tell each: 11 notes.
inline void HoldEveryInput(VirtualStick& pad, const UnplugPad& at,
                           const std::function<void()>& settle) {
  const std::vector<std::function<void()>> steps = {
      [&] { pad.setButton(at.south, true); },
      [&] { pad.setButton(at.east, true); },
      [&] { pad.setButton(at.west, true); },
      [&] { pad.setButton(at.west, false); },  // latched
      [&] { pad.setAxis(at.rightX, 0); },
      [&] { pad.setAxis(at.rightTrigger, 65535); },
      [&] { pad.setButton(at.leftShoulder, true); },
      [&] { pad.setButton(at.north, true); },
      [&] { pad.setAxis(at.rightY, 65535); },
  };
  for (const auto& step : steps) {
    step();
    settle();
  }
}
inline constexpr int kHeldNotes = 11;

// The notes that reached the synth: each channel's and note's starts less its ends, and how
// many started.
class NoteAccount {
 public:
  void add(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() != 3) return;
    const int kind = bytes[0] & 0xF0;
    const std::pair<int, int> key{bytes[0] & 0x0F, bytes[1]};
    if (kind == 0x90 && bytes[2] != 0) {
      ++sounding_[key];
      ++started_;
    } else if (kind == 0x80 || kind == 0x90) {
      --sounding_[key];
    }
  }
  int started() const { return started_; }
  // "channel/note: count" for each one not ended as often as it started; empty when none.
  std::string unbalanced() const {
    std::string text;
    for (const auto& [key, count] : sounding_)
      if (count != 0)
        text += std::to_string(key.first + 1) + "/" + std::to_string(key.second) + ": " +
                std::to_string(count) + " ";
    return text;
  }

 private:
  std::map<std::pair<int, int>, int> sounding_;
  int started_ = 0;
};

}  // namespace korvane::test
