// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions behind the controller lists, each with the key it came from, so that a
// choice made in a list can follow its definition when the file is read again.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionReader.h"

namespace korvane {

struct ListedDefinition {
  int key = 0;
  DefinitionKind kind = DefinitionKind::None;
  std::string name;                   // as the lists show it
  std::string value;                  // as the reader sees it (at most 79 characters)
  PlayMode mode = PlayMode::Message;  // a note-playing definition: listed after the others
  bool operator==(const ListedDefinition&) const = default;
};

// The SLIDER and BUTTON definitions of keys 1 to 127, in key order, then the note-playing
// ones (a NOTE twice, as Slider and as Button): what ReadControllerDefinitions puts into
// the lists.
std::vector<ListedDefinition> ListDefinitions(const ProfileReader& read);

// The definition at `index` of the list of `kind` (sliders or buttons), or null.
const ListedDefinition* AtListIndex(const std::vector<ListedDefinition>& definitions,
                                    DefinitionKind kind, DefinitionChoice index);
// The list index of the definition of `kind` at `key`, or -1.
DefinitionChoice ListIndexOfKey(const std::vector<ListedDefinition>& definitions,
                                DefinitionKind kind, int key);

// Where a choice of entry `index` in a list of `kind` goes when the definitions `before`
// are read again as `after`: to the same key while it holds a definition of that kind
// and name; else to the first definition of that kind and name (a hand edit may have
// moved it to another key); else to the same key while it holds that kind (renamed);
// else nowhere (-1).
DefinitionChoice FollowChoice(const std::vector<ListedDefinition>& before,
                              const std::vector<ListedDefinition>& after, DefinitionKind kind,
                              DefinitionChoice index);
// The same for a choice of `chosen` (its key, kind and name count): its list index in
// `after`, or -1.
DefinitionChoice FollowDefinition(const ListedDefinition& chosen,
                                  const std::vector<ListedDefinition>& after, DefinitionKind kind);

// A definition that choices wait for while the file does not hold it (another editor saving
// in steps, a half-written file): the lists keep it after the listed definitions, marked
// missing, and its inputs go on playing it, until it comes back or the user chooses
// otherwise.
struct WaitingDefinition {
  ListedDefinition definition;  // as it was last listed
  int place = -1;               // its list place then: what the close saves for its choices
  ControllerTemplate played;    // what its inputs go on playing
  bool operator==(const WaitingDefinition&) const = default;
};

// The choices of the lists of one kind after a reload.
struct FollowedChoices {
  std::vector<DefinitionChoice> choices;  // a listed place; listed + n for waiting[n]; or none
  std::vector<WaitingDefinition> waiting;
};

// Where the choices of the lists of `kind` go when the definitions `before` are read
// again as `after`. A choice is a list index: the listed definitions of the kind first,
// then `waiting`; `table` holds the templates at those indexes. Each choice follows its
// definition as FollowChoice does; one whose definition is gone waits for it (by key and
// name) instead of becoming none, unless the user dropped its key (`droppedKeys`: deleted
// it, or turned it into the other kind, in the definitions window). Only when the lists
// cannot hold another entry (128 in all) does a choice become none.
FollowedChoices FollowChoices(const std::vector<ListedDefinition>& before,
                              const std::vector<WaitingDefinition>& waiting,
                              const TemplateTable& table,
                              const std::vector<ListedDefinition>& after, DefinitionKind kind,
                              std::span<const DefinitionChoice> choices,
                              std::span<const int> droppedKeys = {});

// The list place the settings keep for choice `index` of a list with `listed` definitions
// and then `waiting`: a waiting choice keeps the place its definition had.
DefinitionChoice SavedPlace(int listed, const std::vector<WaitingDefinition>& waiting,
                            DefinitionChoice index);

// How many definitions of `kind` there are.
int CountOf(const std::vector<ListedDefinition>& definitions, DefinitionKind kind);

// The key a new definition takes, given the names of the section's keys: the next after
// the highest of 1 to 127 (so no list position shifts), or, when 127 is taken, the lowest
// that is free; 0 when all are taken.
int NextFreeKey(const std::vector<std::string>& keyNames);

}  // namespace korvane
