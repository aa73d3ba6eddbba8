// SPDX-License-Identifier: GPL-3.0-or-later
// The one case-insensitive compare: the settings file's section and key names, the
// definitions' words, the curves', scales' and sets' names. ASCII letters match without
// regard to case, every other byte only itself, whatever the locale.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace korvane {

constexpr char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the two name the same.
constexpr bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// The name in the form that compares so: equal for names SameName matches.
inline std::string Lowered(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = LowerAscii(c);
  return lowered;
}

}  // namespace korvane
