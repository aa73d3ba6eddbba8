// SPDX-License-Identifier: GPL-3.0-or-later
// The named controls of a pad that SDL knows (its game controller API), in one place for
// the capture, the settings and the window. On such a pad, axis i and button i are SDL's
// game controller axis and button i, whatever the make: the south face button is button 0
// on every pad, so a set-up moves between makes. Only the names shown follow the make.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvane {

// The pad's axes and buttons, numbered as SDL's game controller API numbers them; after
// its six axes come the motion and touch inputs of a pad that has them, played as axes:
// the tilt (from the accelerometer, as angles), the turn rate (from the gyroscope) and
// the first finger on the touchpad.
constexpr unsigned kPadStickAxes = 6;  // the axes SDL reads as axes
constexpr unsigned kPadAxes = 12;
constexpr unsigned kPadButtons = 21;
enum PadAxis : unsigned {
  PadLeftX,
  PadLeftY,
  PadRightX,
  PadRightY,
  PadLeftTrigger,
  PadRightTrigger,
  PadTiltForward,  // the far edge down: towards 65535
  PadTiltSide,     // the right side down: towards 65535
  PadTurnRate,     // turning to the right (seen from above): towards 65535
  PadTouchX,       // left to right
  PadTouchY,       // top to bottom
  PadTouchPressure,
};
enum PadButton : unsigned {
  PadSouth,
  PadEast,
  PadWest,
  PadNorth,
  PadBack,
  PadGuide,
  PadStart,
  PadLeftStick,
  PadRightStick,
  PadLeftShoulder,
  PadRightShoulder,
  PadDpadUp,
  PadDpadDown,
  PadDpadLeft,
  PadDpadRight,
  PadMisc,
  PadPaddle1,
  PadPaddle2,
  PadPaddle3,
  PadPaddle4,
  PadTouchpad,
};

// Whether a pad's axis rests at one end (a trigger) rather than in the middle.
constexpr bool PadAxisRestsAtZero(unsigned axis) {
  return axis == PadLeftTrigger || axis == PadRightTrigger || axis == PadTouchPressure;
}
// Whether it comes from the motion sensors, or from the touchpad.
constexpr bool PadAxisIsMotion(unsigned axis) {
  return axis >= PadTiltForward && axis <= PadTurnRate;
}
constexpr bool PadAxisIsTouch(unsigned axis) {
  return axis >= PadTouchX && axis <= PadTouchPressure;
}

// The make of a pad, as SDL_GameControllerGetType tells it (same numbers as SDL 2.26),
// plus None for a device that opens as a numbered joystick.
enum class PadMake : std::uint8_t {
  Unknown = 0,
  Xbox360 = 1,
  XboxOne = 2,
  PS3 = 3,
  PS4 = 4,
  SwitchPro = 5,
  Virtual = 6,
  PS5 = 7,
  Luna = 8,
  Stadia = 9,
  Shield = 10,
  JoyConLeft = 11,
  JoyConRight = 12,
  JoyConPair = 13,
  None = 0xFF,
};

enum class PadLayout : std::uint8_t { Xbox, PlayStation, Nintendo };

constexpr PadLayout LayoutOf(PadMake make) {
  switch (make) {
    case PadMake::PS3:
    case PadMake::PS4:
    case PadMake::PS5:
      return PadLayout::PlayStation;
    case PadMake::SwitchPro:
    case PadMake::JoyConLeft:
    case PadMake::JoyConRight:
    case PadMake::JoyConPair:
      return PadLayout::Nintendo;
    default:
      return PadLayout::Xbox;
  }
}

constexpr std::string_view PadMakeName(PadMake make) {
  switch (make) {
    case PadMake::Xbox360:
      return "Xbox 360";
    case PadMake::XboxOne:
      return "Xbox One";
    case PadMake::PS3:
      return "PlayStation 3";
    case PadMake::PS4:
      return "PlayStation 4";
    case PadMake::PS5:
      return "PlayStation 5";
    case PadMake::SwitchPro:
      return "Nintendo Switch Pro";
    case PadMake::JoyConLeft:
      return "Nintendo Joy-Con (L)";
    case PadMake::JoyConRight:
      return "Nintendo Joy-Con (R)";
    case PadMake::JoyConPair:
      return "Nintendo Joy-Con pair";
    case PadMake::Virtual:
      return "Virtual";
    case PadMake::Luna:
      return "Amazon Luna";
    case PadMake::Stadia:
      return "Google Stadia";
    case PadMake::Shield:
      return "NVIDIA Shield";
    case PadMake::Unknown:
      return "Generic pad";
    case PadMake::None:
      break;
  }
  return "Numbered joystick";
}

// The names the settings file keeps, the same for every make ("[Pad.LeftTrigger]").
constexpr std::array<std::string_view, kPadAxes> kPadAxisKeys = {
    "LeftX",       "LeftY",    "RightX",   "RightY", "LeftTrigger", "RightTrigger",
    "TiltForward", "TiltSide", "TurnRate", "TouchX", "TouchY",      "TouchPressure"};
constexpr std::array<std::string_view, kPadButtons> kPadButtonKeys = {
    "South",     "East",       "West",         "North",         "Back",    "Guide",    "Start",
    "LeftStick", "RightStick", "LeftShoulder", "RightShoulder", "DpadUp",  "DpadDown", "DpadLeft",
    "DpadRight", "Misc",       "Paddle1",      "Paddle2",       "Paddle3", "Paddle4",  "Touchpad"};

// The names printed on the pad.
constexpr std::string_view PadAxisName(PadMake make, unsigned axis) {
  constexpr std::array<std::string_view, kPadAxes> kNames = {"Left stick X",
                                                             "Left stick Y",
                                                             "Right stick X",
                                                             "Right stick Y",
                                                             "",
                                                             "",
                                                             "Tilt forward",
                                                             "Tilt sideways",
                                                             "Turn rate",
                                                             "Touch X",
                                                             "Touch Y",
                                                             "Touch pressure"};
  if (axis >= kPadAxes) return {};
  if (axis != PadLeftTrigger && axis != PadRightTrigger) return kNames[axis];
  const bool left = axis == PadLeftTrigger;
  switch (LayoutOf(make)) {
    case PadLayout::PlayStation:
      return left ? "L2" : "R2";
    case PadLayout::Nintendo:
      return left ? "ZL" : "ZR";
    case PadLayout::Xbox:
      break;
  }
  return left ? "Left trigger" : "Right trigger";
}

constexpr std::string_view PadButtonName(PadMake make, unsigned button) {
  constexpr std::array<std::string_view, kPadButtons> kXbox = {
      "A",           "B",           "X",        "Y",        "Back",     "Guide",      "Start",
      "Left stick",  "Right stick", "LB",       "RB",       "D-pad up", "D-pad down", "D-pad left",
      "D-pad right", "Share",       "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4",   "Touchpad"};
  constexpr std::array<std::string_view, kPadButtons> kPlayStation = {
      "Cross",       "Circle", "Square",   "Triangle", "Share",    "PS",         "Options",
      "L3",          "R3",     "L1",       "R1",       "D-pad up", "D-pad down", "D-pad left",
      "D-pad right", "Mute",   "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4",   "Touchpad"};
  // Positions, not labels (the capture asks SDL for positions): the south button of a
  // Nintendo pad is labelled B.
  constexpr std::array<std::string_view, kPadButtons> kNintendo = {
      "B",           "A",           "Y",        "X",        "Minus",    "Home",       "Plus",
      "Left stick",  "Right stick", "L",        "R",        "D-pad up", "D-pad down", "D-pad left",
      "D-pad right", "Capture",     "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4",   "Touchpad"};
  if (button >= kPadButtons) return {};
  switch (LayoutOf(make)) {
    case PadLayout::PlayStation:
      if (make == PadMake::PS3 && button == PadBack) return "Select";
      if (make == PadMake::PS3 && button == PadStart) return "Start";
      if (make == PadMake::PS5 && button == PadBack) return "Create";
      return kPlayStation[button];
    case PadLayout::Nintendo:
      return kNintendo[button];
    case PadLayout::Xbox:
      if (make == PadMake::XboxOne && button == PadBack) return "View";
      if (make == PadMake::XboxOne && button == PadStart) return "Menu";
      break;
  }
  return kXbox[button];
}

// The groups the set-up window shows a pad's controls in.
enum class PadGroup : std::uint8_t { Sticks, Triggers, FaceButtons, Dpad, Others, Motion, Touch };
constexpr std::array<std::string_view, 7> kPadGroupNames = {
    "Sticks", "Triggers", "Face buttons", "D-pad", "Others", "Motion", "Touchpad"};

constexpr PadGroup PadAxisGroup(unsigned axis) {
  if (PadAxisIsMotion(axis)) return PadGroup::Motion;
  if (PadAxisIsTouch(axis)) return PadGroup::Touch;
  return PadAxisRestsAtZero(axis) ? PadGroup::Triggers : PadGroup::Sticks;
}
constexpr PadGroup PadButtonGroup(unsigned button) {
  if (button <= PadNorth) return PadGroup::FaceButtons;
  if (button >= PadDpadUp && button <= PadDpadRight) return PadGroup::Dpad;
  return PadGroup::Others;
}

}  // namespace korvane
