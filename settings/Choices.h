// SPDX-License-Identifier: GPL-3.0-or-later
// Every choice of a definition that the settings keep, in one walk: the main window's four
// (the 18 keys' xControllerID, yControllerID, b1ControllerID and b2ControllerID), then
// every further input's, split's and shift layer's, of both set-ups. The load, a set, the
// definitions' reload and the close all go through it.
//
// A choice is kept by its list place, as an older reader reads it, and beside it by what it
// plays ("xDefinition=21 Drive 3": the definition's key, its name, and the place the choice
// stood at then). The start and a set follow each choice to its definition by key and name,
// as a reload does, so that a definition added, removed or moved by hand reassigns no input.
// The place alone counts for a file without the name, and for one whose place no longer is
// the one named beside it (an older program chose otherwise since). The close writes a name
// only where it changed, so a file opened and closed unchanged keeps every byte.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CaptureControl.h"
#include "engine/ControllerTemplate.h"
#include "engine/DefinitionList.h"
#include "engine/DefinitionReader.h"
#include "settings/IniDocument.h"

namespace korvane {

struct GamepadSettings;
class ProfileSnapshot;

// Where one choice lives in the file.
struct ChoiceKey {
  DefinitionKind kind;  // the list it chooses from: the axes' or the buttons'
  std::string section;
  std::string placeKey;  // "xControllerID", "ControllerID", "SplitControllerID", ...
  std::string nameKey;   // the key beside it: "xDefinition", "Definition", "SplitDefinition", ...
  int placeDefault = kNoDefinition;  // what a missing place key reads as (0 for the 18 keys')
};

// What a choice plays, as the file names it: the definition's key and name, and the list
// place the choice stood at.
struct NamedChoice {
  int key = 0;
  std::string name;
  DefinitionChoice place = kNoDefinition;
  bool operator==(const NamedChoice&) const = default;
};
// One per choice, in ForEachChoice's order; none where a choice plays nothing.
using ChoiceNames = std::vector<std::optional<NamedChoice>>;

// "<key> <name> <place>", and back (none for an empty or malformed text).
std::string NamedChoiceText(const NamedChoice& choice);
std::optional<NamedChoice> ParseNamedChoice(std::string_view text);

// Calls visit(key, choice) for every choice: the main window's four in `main`, then those
// of both set-ups of `settings`, always in the same order.
using ChoiceVisit = std::function<void(const ChoiceKey&, DefinitionChoice&)>;
void ForEachChoice(GamepadSettings& settings, ListSelection& main, const ChoiceVisit& visit);

// After the load's readers read the places of `settings` and `main` from `file`: every choice
// whose name beside it still goes with its place moves to that definition in `listed` (same
// key and name, else the same name, else the same key), where `listed` has it. Gives the
// names as the file holds them; where it holds none, the name of what the place chose, so
// that a close without a change writes none.
ChoiceNames FollowNamedChoices(const ProfileSnapshot& file,
                               const std::vector<ListedDefinition>& listed,
                               GamepadSettings& settings, ListSelection& main);

// For the close or a set: turns every choice into the place the settings keep (a waiting
// one's: the place its definition had when last listed, SavedPlace) and gives the name of
// what each plays.
ChoiceNames SavedChoices(GamepadSettings& settings, ListSelection& main,
                         const std::vector<ListedDefinition>& listed,
                         const std::vector<WaitingDefinition>& waitingSliders,
                         const std::vector<WaitingDefinition>& waitingButtons);

// The names that differ between `read` and `now` (none when `now` is empty: nothing was
// gathered), as writes; with an empty `read`, every name `now` holds.
std::vector<IniDocument::Write> ChoiceNameWrites(const ChoiceNames& read, const ChoiceNames& now);

// Puts the choices of the set-up `settings.padLayout` names into the records, and nothing
// else: after a reload moved them, the inputs keep everything they hold.
void ApplyChoices(const GamepadSettings& settings, Records& records);

}  // namespace korvane
