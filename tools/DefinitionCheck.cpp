// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/DefinitionCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "engine/DefinitionReader.h"

namespace korvane {

namespace {

// The number of leading characters of a value that are read. The checks run on this cut text, so
// an item beyond it gets no warning of its own.
constexpr std::size_t kSeen = kDefinitionBufferSize - 1;

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// One optional sign followed by at least one digit: +5 and -0 pass, while an empty token, a lone
// sign, 1.5 and 5x do not.
bool IsCleanNumber(std::string_view token) {
  std::size_t i = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
  if (i == token.size()) return false;
  for (; i < token.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(token[i]))) return false;
  }
  return true;
}

// Only a is raised to upper case, so b must already be in capitals: Slider matches SLIDER.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

// Adds at most one warning per token, the first that applies: malformed, beyond 32 bits, or, for a
// byte, outside 0 to 255. As a byte, 300 is sent as 44 and -1 as 255.
void CheckNumber(std::string_view token, bool isByte, std::vector<std::string>& warnings) {
  const std::string reads = std::to_string(TokenNumber(token));
  if (!IsCleanNumber(token)) {
    warnings.push_back(Quoted(token) + " is not a plain decimal number: it reads as " + reads);
    return;
  }
  const bool negative = token[0] == '-';
  std::string_view digits = token.substr(token[0] == '+' || negative ? 1 : 0);
  // For a token of zeros alone the search returns npos, and min keeps the prefix within the text.
  // The digits are then empty, and the "0" put in front below still gives stoll a number.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  // With leading zeros gone, more than 10 digits cannot fit 32 bits. Such a token skips stoll,
  // which would throw on a very long one.
  const std::int64_t magnitude =
      digits.size() > 10 ? INT64_MAX : std::stoll(std::string("0") + std::string(digits));
  if (magnitude > (negative ? 2147483648LL : 2147483647LL)) {
    warnings.push_back(Quoted(token) + " is out of range: it reads as " + reads);
  } else if (isByte && (negative ? magnitude != 0 : magnitude > 255)) {
    warnings.push_back("byte " + Quoted(token) + " is outside 0 to 255: it is sent as " +
                       std::to_string(static_cast<std::uint8_t>(TokenNumber(token))));
  }
}

}  // namespace

// Walks the value with NextToken, so warnings on items come in the order of the text. An empty
// result means there was nothing to warn about.
std::vector<std::string> DefinitionWarnings(std::string_view value) {
  std::vector<std::string> warnings;
  const std::string_view seen = value.substr(0, kSeen);
  std::size_t cursor = 0;
  const std::string_view keyword = NextToken(seen, cursor);
  // A tab does not end a token, so SLIDER followed by a tab and a name arrives as one longer
  // keyword.
  for (std::string_view word : {"SLIDER", "BUTTON"}) {
    if (keyword != word && SameLetters(keyword, word)) {
      warnings.push_back("keyword " + Quoted(keyword) +
                         " must be upper case: the key is passed over");
    } else if (keyword.size() > word.size() && keyword.substr(0, word.size()) == word &&
               keyword[word.size()] == '\t') {
      warnings.push_back("a tab joins " + std::string(word) +
                         " to the next word: the key is passed over");
    }
  }
  // Without an exact keyword the rest is not examined. An unrelated word returns here with no
  // warning.
  if (keyword != "SLIDER" && keyword != "BUTTON") return warnings;

  if (value.size() > kSeen) {
    warnings.push_back("the value is " + std::to_string(value.size()) +
                       " characters long: only the first " + std::to_string(kSeen) +
                       " are read, up to " + Quoted(seen.substr(seen.size() - 10)));
  }
  const std::string_view name = NextToken(seen, cursor);
  if (name.find('\t') != std::string_view::npos) {
    warnings.push_back("a tab joins words of the name " + Quoted(name));
  }
  int positions = 0;
  for (std::string_view item = NextToken(seen, cursor); !item.empty();
       item = NextToken(seen, cursor)) {
    if (item.find('\t') != std::string_view::npos) {
      warnings.push_back("a tab joins " + Quoted(item) + " into one item");
    }
    // The first letter alone decides what an item is. B and T also consume the next token as their
    // bound, so it takes no byte position, and it may exceed 255.
    const char first = item.front();
    if (first == 'B' || first == 'T') {
      const std::string_view bound = NextToken(seen, cursor);
      if (bound.empty()) {
        warnings.push_back(Quoted(item) + " has no number after it: the bound is 0");
      } else {
        CheckNumber(bound, false, warnings);
      }
      continue;
    }
    // L and H count as positions too: 176 1 L B 0 T 127 has three. The equality makes this warning
    // appear once, however many items follow.
    if (++positions == kTemplateBytes + 1) {
      warnings.push_back("more than " + std::to_string(kTemplateBytes) + " byte positions: " +
                         Quoted(item) + " and everything after it is dropped");
    }
    if (first == 'L' || first == 'H') continue;
    if (item.size() == 1 && std::string_view("bthl").find(first) != std::string_view::npos) {
      warnings.push_back(Quoted(item) +
                         " is a message byte 0: the items B, T, L and H are upper case");
    } else {
      CheckNumber(item, true, warnings);
    }
  }
  // The cursor rests where NextToken found no further item. A semicolon there is an accepted end
  // and gives no warning.
  if (cursor < seen.size() && seen[cursor] != ';') {
    warnings.push_back("the character " + Quoted(seen.substr(cursor, 1)) + " at column " +
                       std::to_string(cursor + 1) +
                       " ends the definition: " + Quoted(seen.substr(cursor)) + " is ignored");
  }
  return warnings;
}

}  // namespace korvane
