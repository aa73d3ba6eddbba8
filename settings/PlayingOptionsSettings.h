// SPDX-License-Identifier: GPL-3.0-or-later
// The playing options of every input (engine/PlayingOptions.h) in the input's own section:
// Toggle for a button ("UpToggle" and so on for a hat direction), and Curve, CurveAmount,
// Rate, RateTime and SplitControllerID for an axis. Like the rest of the gamepad's set-up
// they are kept twice: a numbered joystick's in its numbered sections ([HorisontalAxis],
// [Axis3], [Button1], [Hat1], ...), a pad's in the [Pad.<name>] sections of its controls
// ([Pad.LeftX], [Pad.South], ...), with the same key names. An older reader ignores the
// keys; a file without them plays as before, and a close writes only the keys whose value
// changed.
#pragma once

#include <array>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionReader.h"
#include "services/PadControls.h"
#include "settings/PrivateProfile.h"

namespace korvane {

struct AxisOptions {
  int curve = 0;  // CurveKind
  int curveAmount = ControlSlot{}.CurveAmount;
  int rate = 0;
  int rateTime = ControlSlot{}.RateTime;
  DefinitionChoice splitDefinition = kNoDefinition;  // what the lower half plays
  bool operator==(const AxisOptions&) const = default;
};

struct ButtonOptions {
  int toggle = 0;
  bool operator==(const ButtonOptions&) const = default;
};

struct PlayingOptions {
  // The numbered set-up: every axis, button and hat direction, the main window's two
  // axes and two buttons first.
  std::array<AxisOptions, kAxisCount> axes;
  std::array<ButtonOptions, kButtonCount> buttons;
  std::array<ButtonOptions, kHatDirectionCount> hatDirections;
  // A pad's named set-up, in SDL's order of its controls: the left stick and the South and
  // East buttons first, which play as the main window's.
  std::array<AxisOptions, kPadAxes> padAxes;
  std::array<ButtonOptions, kPadButtons> padButtons;
  bool operator==(const PlayingOptions&) const = default;
};

// The options of both set-ups as the file holds them, each limited to its bounds; a curve
// of another name reads as Linear, a split definition the axis lists do not have as none.
// A key the file does not hold reads as `base` has it.
PlayingOptions ReadPlayingOptions(const ProfileSnapshot& file, const DefinitionCounts& definitions,
                                  const PlayingOptions& base = {});

// Puts one set-up's options into the records' slots: the pad's when `pad` (the inputs a pad
// does not have get the defaults), else the numbered one's. A split's template is copied
// at Start.
void ApplyPlayingOptions(const PlayingOptions& options, Records& records, bool pad = false);

// `kept` with the set-up the records hold (the pad's when `pad`) replaced by what their
// slots hold now.
PlayingOptions CurrentPlayingOptions(const Records& records, const PlayingOptions& kept = {},
                                     bool pad = false);

// The keys whose values differ between what was read and what is to be saved, section by
// section, as writes for the save.
std::vector<IniDocument::Write> PlayingOptionWrites(const PlayingOptions& read,
                                                    const PlayingOptions& now);
// Every key of both set-ups, as the save would write it.
std::vector<IniDocument::Write> PlayingOptionKeys(const PlayingOptions& options);

}  // namespace korvane
