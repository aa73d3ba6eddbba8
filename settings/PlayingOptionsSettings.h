// SPDX-License-Identifier: GPL-3.0-or-later
// The playing options of every input (engine/PlayingOptions.h) in the input's own section:
// Toggle for a button ("UpToggle" and so on for a hat direction), and Curve, CurveAmount,
// Rate, RateTime and SplitControllerID for an axis. An older reader ignores the keys; a
// file without them plays as before, and a close writes only the keys whose value changed.
#pragma once

#include <array>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionReader.h"
#include "settings/PrivateProfile.h"

namespace korvane {

struct AxisOptions {
  int curve = 0;  // CurveKind
  int curveAmount = 50;
  int rate = 0;
  int rateTime = 2000;
  int split = -1;  // the axis list entry of the lower half, -1 for none
  bool operator==(const AxisOptions&) const = default;
};

struct ButtonOptions {
  int toggle = 0;
  bool operator==(const ButtonOptions&) const = default;
};

struct PlayingOptions {
  std::array<AxisOptions, kAxisCount> axes;  // the main window's two first
  std::array<ButtonOptions, kButtonCount> buttons;
  std::array<ButtonOptions, kHatDirectionCount> hatDirections;
  bool operator==(const PlayingOptions&) const = default;
};

// The options as the file holds them, each limited to its bounds; a curve of another name
// reads as Linear, a split definition the axis lists do not have as none.
PlayingOptions ReadPlayingOptions(const ProfileSnapshot& file, const DefinitionCounts& definitions);

// Puts them into the records' slots (a split's template is copied at Start).
void ApplyPlayingOptions(const PlayingOptions& options, Records& records);

// What the records' slots hold now.
PlayingOptions CurrentPlayingOptions(const Records& records);

// The keys whose values differ between what was read and what is to be saved, section by
// section, as writes for the save.
std::vector<IniDocument::Write> PlayingOptionWrites(const PlayingOptions& read,
                                                    const PlayingOptions& now);

}  // namespace korvane
