// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionList.h"

#include <set>

#include "engine/DefinitionCheck.h"

namespace korvane {

std::vector<ListedDefinition> ListDefinitions(const ProfileReader& read) {
  std::vector<ListedDefinition> definitions;
  for (int key = 1; key <= kLastDefinitionKey; ++key) {
    std::string value = read(kControllersSection, std::to_string(key), kDefinitionBufferSize);
    ControllerTemplate tmpl;
    std::string_view name;
    const DefinitionKind kind = ReadDefinition(value, tmpl, name);
    if (kind == DefinitionKind::None) continue;
    definitions.push_back({key, kind, std::string(name), std::move(value)});
  }
  return definitions;
}

const ListedDefinition* AtListIndex(const std::vector<ListedDefinition>& definitions,
                                    DefinitionKind kind, int index) {
  if (index < 0) return nullptr;
  for (const ListedDefinition& d : definitions) {
    if (d.kind == kind && index-- == 0) return &d;
  }
  return nullptr;
}

namespace {

// The list index of the first definition of `kind` that `match` accepts, or -1.
template <typename Match>
int FindIndex(const std::vector<ListedDefinition>& definitions, DefinitionKind kind,
              const Match& match) {
  int index = 0;
  for (const ListedDefinition& d : definitions) {
    if (d.kind != kind) continue;
    if (match(d)) return index;
    ++index;
  }
  return -1;
}

}  // namespace

int ListIndexOfKey(const std::vector<ListedDefinition>& definitions, DefinitionKind kind, int key) {
  return FindIndex(definitions, kind, [key](const ListedDefinition& d) { return d.key == key; });
}

int FollowChoice(const std::vector<ListedDefinition>& before,
                 const std::vector<ListedDefinition>& after, DefinitionKind kind, int index) {
  const ListedDefinition* chosen = AtListIndex(before, kind, index);
  if (!chosen) return -1;
  const int sameKeyAndName = FindIndex(after, kind, [chosen](const ListedDefinition& d) {
    return d.key == chosen->key && d.name == chosen->name;
  });
  if (sameKeyAndName >= 0) return sameKeyAndName;
  const int sameName = FindIndex(
      after, kind, [chosen](const ListedDefinition& d) { return d.name == chosen->name; });
  if (sameName >= 0) return sameName;
  return ListIndexOfKey(after, kind, chosen->key);
}

int NextFreeKey(const std::vector<std::string>& keyNames) {
  std::set<int> taken;
  for (const std::string& name : keyNames) {
    if (IsDefinitionKey(name)) taken.insert(std::stoi(name));
  }
  if (taken.empty()) return 1;
  if (*taken.rbegin() < kLastDefinitionKey) return *taken.rbegin() + 1;
  for (int key = 1; key <= kLastDefinitionKey; ++key) {
    if (!taken.count(key)) return key;
  }
  return 0;
}

}  // namespace korvane
