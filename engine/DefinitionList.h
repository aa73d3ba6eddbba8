// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions behind the controller lists, each with the key it came from, so that a
// choice made in a list can follow its definition when the file is read again.
#pragma once

#include <string>
#include <vector>

#include "engine/DefinitionReader.h"

namespace korvane {

struct ListedDefinition {
  int key = 0;
  DefinitionKind kind = DefinitionKind::None;
  std::string name;   // as the lists show it
  std::string value;  // as the reader sees it (at most 79 characters)
  bool operator==(const ListedDefinition&) const = default;
};

// The SLIDER and BUTTON definitions of keys 1 to 127, in key order: what
// ReadControllerDefinitions puts into the lists.
std::vector<ListedDefinition> ListDefinitions(const ProfileReader& read);

// The definition at `index` of the list of `kind` (sliders or buttons), or null.
const ListedDefinition* AtListIndex(const std::vector<ListedDefinition>& definitions,
                                    DefinitionKind kind, int index);
// The list index of the definition of `kind` at `key`, or -1.
int ListIndexOfKey(const std::vector<ListedDefinition>& definitions, DefinitionKind kind, int key);

// Where a choice of entry `index` in a list of `kind` goes when the definitions `before`
// are read again as `after`: to the same key while it holds a definition of that kind
// and name; else to the first definition of that kind and name (a hand edit may have
// moved it to another key); else to the same key while it holds that kind (renamed);
// else nowhere (-1).
int FollowChoice(const std::vector<ListedDefinition>& before,
                 const std::vector<ListedDefinition>& after, DefinitionKind kind, int index);

// The key a new definition takes, given the names of the section's keys: the next after
// the highest of 1 to 127 (so no list position shifts), or, when 127 is taken, the lowest
// that is free; 0 when all are taken.
int NextFreeKey(const std::vector<std::string>& keyNames);

}  // namespace korvane
