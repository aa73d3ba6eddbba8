// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionList.h"

#include <algorithm>
#include <set>

#include "engine/DefinitionCheck.h"
#include "engine/NoteDefinitions.h"

namespace korvane {

std::vector<ListedDefinition> ListDefinitions(const ProfileReader& read) {
  std::vector<ListedDefinition> definitions;
  std::vector<ListedDefinition> playing;
  for (int key = 1; key <= kLastDefinitionKey; ++key) {
    std::string value = read(kControllersSection, std::to_string(key), kDefinitionBufferSize);
    ControllerTemplate tmpl;
    std::string_view name;
    const DefinitionKind kind = ReadDefinition(value, tmpl, name);
    if (kind != DefinitionKind::None) {
      definitions.push_back({key, kind, std::string(name), std::move(value)});
      continue;
    }
    if (ReadPlayDefinition(value, tmpl, name) == PlayMode::Message) continue;
    value = read(kControllersSection, std::to_string(key), kPlayDefinitionBufferSize);
    const PlayMode mode = ReadPlayDefinition(value, tmpl, name);
    if (OnAxisLists(mode))
      playing.push_back({key, DefinitionKind::Slider, std::string(name), value, mode});
    if (OnButtonLists(mode))
      playing.push_back({key, DefinitionKind::Button, std::string(name), value, mode});
  }
  definitions.insert(definitions.end(), playing.begin(), playing.end());
  return definitions;
}

const ListedDefinition* AtListIndex(const std::vector<ListedDefinition>& definitions,
                                    DefinitionKind kind, DefinitionChoice index) {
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

DefinitionChoice ListIndexOfKey(const std::vector<ListedDefinition>& definitions,
                                DefinitionKind kind, int key) {
  return FindIndex(definitions, kind, [key](const ListedDefinition& d) { return d.key == key; });
}

namespace {

// The list index in `after` that the choice of `chosen` follows to, or -1.
int Follow(const ListedDefinition* chosen, const std::vector<ListedDefinition>& after,
           DefinitionKind kind) {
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

}  // namespace

DefinitionChoice FollowDefinition(const ListedDefinition& chosen,
                                  const std::vector<ListedDefinition>& after, DefinitionKind kind) {
  return Follow(&chosen, after, kind);
}

DefinitionChoice FollowChoice(const std::vector<ListedDefinition>& before,
                              const std::vector<ListedDefinition>& after, DefinitionKind kind,
                              DefinitionChoice index) {
  return Follow(AtListIndex(before, kind, index), after, kind);
}

int CountOf(const std::vector<ListedDefinition>& definitions, DefinitionKind kind) {
  return static_cast<int>(
      std::count_if(definitions.begin(), definitions.end(),
                    [kind](const ListedDefinition& d) { return d.kind == kind; }));
}

FollowedChoices FollowChoices(const std::vector<ListedDefinition>& before,
                              const std::vector<WaitingDefinition>& waiting,
                              const TemplateTable& table,
                              const std::vector<ListedDefinition>& after, DefinitionKind kind,
                              std::span<const DefinitionChoice> choices,
                              std::span<const int> droppedKeys) {
  const int listedBefore = CountOf(before, kind);
  const int listedAfter = CountOf(after, kind);
  FollowedChoices result;
  for (const int index : choices) {
    const ListedDefinition* chosen = nullptr;
    int place = index;
    if (index >= listedBefore && index - listedBefore < static_cast<int>(waiting.size())) {
      chosen = &waiting[static_cast<std::size_t>(index - listedBefore)].definition;
      place = waiting[static_cast<std::size_t>(index - listedBefore)].place;
    } else {
      chosen = AtListIndex(before, kind, index);
    }
    int followed = Follow(chosen, after, kind);
    if (followed < 0 && chosen &&
        std::find(droppedKeys.begin(), droppedKeys.end(), chosen->key) == droppedKeys.end()) {
      // Gone for now: the choice waits, and shares its entry with the others that wait for
      // the same definition.
      auto same = std::find_if(
          result.waiting.begin(), result.waiting.end(), [chosen](const WaitingDefinition& w) {
            return w.definition.key == chosen->key && w.definition.name == chosen->name;
          });
      if (same == result.waiting.end() &&
          listedAfter + static_cast<int>(result.waiting.size()) < kTemplateCount) {
        result.waiting.push_back(
            {*chosen, place,
             table[static_cast<std::size_t>(std::clamp(index, 0, kTemplateCount - 1))]});
        same = result.waiting.end() - 1;
      }
      if (same != result.waiting.end())
        followed = listedAfter + static_cast<int>(same - result.waiting.begin());
    }
    result.choices.push_back(followed);
  }
  return result;
}

DefinitionChoice SavedPlace(int listed, const std::vector<WaitingDefinition>& waiting,
                            DefinitionChoice index) {
  if (index < listed) return index;
  const auto n = static_cast<std::size_t>(index - listed);
  return n < waiting.size() ? waiting[n].place : -1;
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
