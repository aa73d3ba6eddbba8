// SPDX-License-Identifier: GPL-3.0-or-later
// What the gamepad's keys, the playing options and the shift layer's keys share: how an
// integer key is read within its bounds, the names of the sections they live in, and the
// walk that finds the keys a close writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniDocument.h"

namespace korvane {

// How an integer key is read: its default, and what its control can show.
struct KeyRule {
  int defaultValue, min, max;
  bool noneOutside = false;  // a list: a value past its entries selects none
};

// A value as read, kept to what its control can show.
inline int Limited(std::int32_t read, const KeyRule& rule) {
  if (rule.noneOutside) return read < rule.min || read > rule.max ? rule.defaultValue : read;
  return std::clamp<std::int32_t>(read, rule.min, rule.max);
}

// The section of axis `axis` (from 0) of a numbered joystick.
inline std::string AxisSection(std::size_t axis) {
  if (axis == 0) return "HorisontalAxis";
  if (axis == 1) return "VerticalAxis";
  return "Axis" + std::to_string(axis + 1);
}

// The section of a pad's control by its name.
inline std::string PadSection(std::string_view name) {
  return "Pad." + std::string(name);
}

// The keys whose values differ between `read` and `now`, as writes for the save, in the
// order `forEachKey(settings, visit)` visits them (it calls visit(section, key, rule,
// value) for every integer key); `text(rule, value)` is what a key is written as.
template <class Settings, class ForEachKey, class Text>
std::vector<IniDocument::Write> ChangedKeys(Settings read, Settings now, ForEachKey forEachKey,
                                            Text text) {
  std::vector<int> before;
  forEachKey(read, [&](std::string_view, std::string_view, const auto&, int& value) {
    before.push_back(value);
  });
  std::vector<IniDocument::Write> changes;
  std::size_t i = 0;
  forEachKey(now,
             [&](std::string_view section, std::string_view key, const auto& rule, int& value) {
               if (value != before[i++])
                 changes.push_back({std::string(section), std::string(key), text(rule, value)});
             });
  return changes;
}

// Every key of `settings` as the save would write it, changed or not, in the same order:
// what the program makes of each value it read (the settings' check compares it with the
// file's text).
template <class Settings, class ForEachKey, class Text>
std::vector<IniDocument::Write> EveryKey(Settings settings, ForEachKey forEachKey, Text text) {
  std::vector<IniDocument::Write> keys;
  forEachKey(settings,
             [&](std::string_view section, std::string_view key, const auto& rule, int& value) {
               keys.push_back({std::string(section), std::string(key), text(rule, value)});
             });
  return keys;
}

// The same, each written as its number.
template <class Settings, class ForEachKey>
std::vector<IniDocument::Write> ChangedKeys(const Settings& read, const Settings& now,
                                            ForEachKey forEachKey) {
  return ChangedKeys(read, now, forEachKey,
                     [](const auto&, int value) { return std::to_string(value); });
}

}  // namespace korvane
