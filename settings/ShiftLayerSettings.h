// SPDX-License-Identifier: GPL-3.0-or-later
// The shift layer's keys (engine/ShiftLayer.h), in each input's own section:
// ShiftControllerID (the second definition's place in the input's kind of list; none:
// the first one's), ShiftChannel (1 to 16; 0 or none: the first one's), and Shift=1 on a
// shift button; a hat direction's keys carry its name first ("UpShiftChannel"). A pad's
// controls beyond the main window's keep theirs in their [Pad.*] sections. An older reader
// ignores the keys; a file without them plays as before, and a close writes only the keys
// whose value changed.
#pragma once

#include <array>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionReader.h"
#include "services/PadControls.h"
#include "settings/PrivateProfile.h"

namespace korvane {

struct LayerKeys {
  DefinitionChoice definition = kNoDefinition;
  int channel = 0;  // 1 to 16, 0 for the first layer's
  int shift = 0;    // a button: 1 when it is a shift button
  bool operator==(const LayerKeys&) const = default;
};

struct ShiftLayerSettings {
  // The numbered set-up; the main window's two axes and two buttons (first in their
  // arrays) play in both set-ups.
  std::array<LayerKeys, kAxisCount> axes;
  std::array<LayerKeys, kButtonCount> buttons;
  std::array<LayerKeys, kHatDirectionCount> hatDirections;
  // A pad's named controls beyond the main window's, by their names.
  std::array<LayerKeys, kPadAxes - kMainInputs> padAxes;
  std::array<LayerKeys, kPadButtons - kMainInputs> padButtons;
  // Not a key: which set-up the records hold (GamepadSettings::padLayout).
  bool padLayout = false;
  bool operator==(const ShiftLayerSettings&) const = default;
};

// The keys as the file holds them, each limited to its bounds; a definition the lists do
// not have reads as none.
// A key the file does not hold reads as `base` has it.
ShiftLayerSettings ReadShiftLayer(const ProfileSnapshot& file, const DefinitionCounts& definitions,
                                  const ShiftLayerSettings& base = {});

// Puts them into the records' slots, for the set-up `settings.padLayout` names (the
// templates are copied at Start).
void ApplyShiftLayer(const ShiftLayerSettings& settings, Records& records);

// What the records' slots hold now, in the set-up `kept.padLayout` names; the other is
// `kept`'s.
ShiftLayerSettings CurrentShiftLayer(const Records& records, const ShiftLayerSettings& kept);

// The keys whose values differ between what was read and what is to be saved, as writes
// for the save.
std::vector<IniDocument::Write> ShiftLayerWrites(const ShiftLayerSettings& read,
                                                 const ShiftLayerSettings& now);
// Every key of both set-ups, as the save would write it.
std::vector<IniDocument::Write> ShiftLayerKeys(const ShiftLayerSettings& settings);

}  // namespace korvane
