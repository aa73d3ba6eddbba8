// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "engine/ButtonEvents.h"
#include "engine/DefinitionReader.h"
#include "engine/NoteDefinitions.h"
#include "services/SameName.h"

namespace korvane {

namespace {

constexpr std::size_t kSeen = kDefinitionBufferSize - 1;

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

bool IsCleanNumber(std::string_view token) {
  std::size_t i = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
  if (i == token.size()) return false;
  for (; i < token.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(token[i]))) return false;
  }
  return true;
}

void CheckNumber(std::string_view token, bool isByte, std::vector<std::string>& warnings) {
  const std::string reads = std::to_string(TokenNumber(token));
  if (!IsCleanNumber(token)) {
    warnings.push_back(Quoted(token) + " is not a plain decimal number: it reads as " + reads);
    return;
  }
  const bool negative = token[0] == '-';
  std::string_view digits = token.substr(token[0] == '+' || negative ? 1 : 0);
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  const std::int64_t magnitude =
      digits.size() > 10 ? INT64_MAX : std::stoll(std::string("0") + std::string(digits));
  if (magnitude > (negative ? 2147483648LL : 2147483647LL)) {
    warnings.push_back(Quoted(token) + " is out of range: it reads as " + reads);
  } else if (isByte && (negative ? magnitude != 0 : magnitude > 255)) {
    warnings.push_back("byte " + Quoted(token) + " is outside 0 to 255: it is sent as " +
                       std::to_string(static_cast<std::uint8_t>(TokenNumber(token))));
  }
}

std::string Ordinal(int n) {
  const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                       : n % 10 == 1                    ? "st"
                       : n % 10 == 2                    ? "nd"
                       : n % 10 == 3                    ? "rd"
                                                        : "th";
  return std::to_string(n) + suffix;
}

// What the items say beyond the template: how many L and H places were given.
struct ItemCounts {
  int lows = 0, highs = 0;
};

// The bounds of a SLIDER: what its axis can send.
void CheckSliderBounds(const ControllerTemplate& t, std::vector<std::string>& warnings) {
  const std::string b = std::to_string(t.Bottom), top = std::to_string(t.Top);
  if (t.HalfSpan <= 0) {
    // One value whatever the stick does: 0, or on the horizontal axis 2 x HalfSpan.
    const std::int64_t difference = static_cast<std::int64_t>(t.Top) - t.Bottom;
    warnings.push_back((difference < 0    ? "B " + b + " is above T " + top
                        : difference == 0 ? "T equals B (" + b + ")"
                        : difference == 1
                            ? "T " + top + " is only 1 above B " + b
                            : "T - B, " + std::to_string(difference) + ", is beyond 32 bits") +
                       ": the SLIDER's value never moves");
    return;
  }
  const std::int64_t full = 2 * static_cast<std::int64_t>(t.HalfSpan);
  const bool fine = t.HighSlot != 0;
  if (full > (fine ? 16383 : 127)) {
    warnings.push_back("the SLIDER sends 0 to " + std::to_string(full) + ", but a " +
                       (fine ? "14-bit value holds 0 to 16383" : "7-bit value holds 0 to 127") +
                       ": values above it wrap round to 0");
  }
}

// The bounds a BUTTON writes at its value place: pressed T, released B.
void CheckButtonBounds(const ControllerTemplate& t, std::vector<std::string>& warnings) {
  for (const auto& [letter, bound] : {std::pair{"T", t.Top}, std::pair{"B", t.Bottom}}) {
    if (bound < 0 || bound > 127) {
      const auto sent = static_cast<std::uint8_t>(bound);
      warnings.push_back(std::string(letter) + " " + std::to_string(bound) +
                         " is not a data byte (0 to 127): the button sends " +
                         std::to_string(sent) +
                         (sent > 127 ? ", which MIDI reads as a status byte" : ""));
    }
  }
  if (t.Bottom == t.Top) {
    warnings.push_back("T equals B (" + std::to_string(t.Top) +
                       "): press and release send the same value");
  } else if (t.Bottom > t.Top) {
    warnings.push_back("B " + std::to_string(t.Bottom) + " is above T " + std::to_string(t.Top) +
                       ": the button sends " + std::to_string(t.Top) + " on press and " +
                       std::to_string(t.Bottom) + " on release");
  }
}

// The bytes as the output splits them into messages: each must begin with a channel status
// byte written with channel 0 and hold all its data bytes, each 0 to 127.
void CheckMessages(const ControllerTemplate& t, bool slider, std::vector<std::string>& warnings) {
  auto isPlace = [&](int i) {
    return (slider && i == t.LowSlot) || (t.LowSlot != 0 && i == t.LowSlot) ||
           (t.HighSlot != 0 && i == t.HighSlot);
  };
  for (int i = 0; i < t.ByteCount;) {
    const std::uint8_t status = t.Bytes[i];
    if (isPlace(i)) {
      warnings.push_back(
          "the value place at the " + Ordinal(i + 1) +
          " byte stands where a message's status byte belongs" +
          (i == 0 && slider && t.LowSlot == 0 ? " (a SLIDER without L has it there)" : ""));
      return;
    }
    if (status < 0x80) {
      warnings.push_back("the " + Ordinal(i + 1) + " byte, " + std::to_string(status) +
                         ", stands where a message's status byte (128 to 239) belongs: it is "
                         "no complete MIDI message");
      return;
    }
    if (status >= 0xF0) {
      warnings.push_back("status byte " + std::to_string(status) +
                         " is a system message: the channel is ORed into it all the same");
      return;
    }
    if ((status & 0x0F) != 0) {
      warnings.push_back("status byte " + std::to_string(status) + " already carries channel " +
                         std::to_string((status & 0x0F) + 1) +
                         ": the window's channel is ORed into it (on channel 3 it is sent as " +
                         std::to_string(status | 0x02) + "); write " +
                         std::to_string(status & 0xF0));
    }
    // The output's own rule: only 192 and 208 exactly take one data byte.
    const int length = (status == 0xC0 || status == 0xD0) ? 2 : 3;
    const int end = std::min(i + length, static_cast<int>(t.ByteCount));
    for (int j = i + 1; j < end; ++j) {
      if (!isPlace(j) && t.Bytes[j] > 127) {
        warnings.push_back("data byte " + std::to_string(t.Bytes[j]) + " (the " + Ordinal(j + 1) +
                           " byte) is above 127: MIDI reads it as a status byte");
      }
    }
    if (i + length > t.ByteCount) {
      const int missing = i + length - t.ByteCount;
      warnings.push_back("the message of status byte " + std::to_string(status) + " lacks " +
                         std::to_string(missing) + " data byte" + (missing == 1 ? "" : "s") +
                         ": 0 is sent in " + (missing == 1 ? "its place" : "their places"));
    }
    i += length;
  }
}

// The keyword as the reader compares it: one that misses SLIDER or BUTTON only by its case
// or a tab is passed over. False when the key is no definition.
bool CheckKeyword(std::string_view keyword, std::vector<std::string>& warnings) {
  for (std::string_view word : {"SLIDER", "BUTTON", "NOTE", "SCALE", "CHORD", "DEGREE", "SHIFT"}) {
    if (keyword != word && SameName(keyword, word)) {
      warnings.push_back("keyword " + Quoted(keyword) +
                         " must be upper case: the key is passed over");
    } else if (keyword.size() > word.size() && keyword.substr(0, word.size()) == word &&
               keyword[word.size()] == '\t') {
      warnings.push_back("a tab joins " + std::string(word) +
                         " to the next word: the key is passed over");
    }
  }
  return keyword == "SLIDER" || keyword == "BUTTON";
}

// The tokens as written, the keyword's done: the value's length, the name, each item (its
// numbers and letters) and what ends the definition early. Counts the L and H places.
ItemCounts ScanItems(std::string_view value, std::string_view seen, std::size_t cursor,
                     std::vector<std::string>& warnings) {
  if (value.size() > kSeen) {
    warnings.push_back("the value is " + std::to_string(value.size()) +
                       " characters long: only the first " + std::to_string(kSeen) +
                       " are read, up to " + Quoted(seen.substr(seen.size() - 10)));
  }
  const std::string_view name = NextToken(seen, cursor);
  if (name.empty()) warnings.push_back("the name is empty: the lists show an empty entry");
  if (name.find('\t') != std::string_view::npos) {
    warnings.push_back("a tab joins words of the name " + Quoted(name));
  }
  int positions = 0;
  ItemCounts places;
  for (std::string_view item = NextToken(seen, cursor); !item.empty();
       item = NextToken(seen, cursor)) {
    if (item.find('\t') != std::string_view::npos) {
      warnings.push_back("a tab joins " + Quoted(item) + " into one item");
    }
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
    if (++positions == kTemplateBytes + 1) {
      warnings.push_back("more than " + std::to_string(kTemplateBytes) + " byte positions: " +
                         Quoted(item) + " and everything after it is dropped");
    }
    if (first == 'L' || first == 'H') {
      if (positions <= kTemplateBytes) ++(first == 'L' ? places.lows : places.highs);
      continue;
    }
    if (item.size() == 1 && std::string_view("bthl").find(first) != std::string_view::npos) {
      warnings.push_back(Quoted(item) +
                         " is a message byte 0: the items B, T, L and H are upper case");
    } else {
      CheckNumber(item, true, warnings);
    }
  }
  if (cursor < seen.size() && seen[cursor] != ';') {
    warnings.push_back("the character " + Quoted(seen.substr(cursor, 1)) + " at column " +
                       std::to_string(cursor + 1) +
                       " ends the definition: " + Quoted(seen.substr(cursor)) + " is ignored");
  }
  return places;
}

// What the definition, as read, sends: its value places, its bounds and its messages.
void CheckWhatItSends(std::string_view value, const ItemCounts& places,
                      std::vector<std::string>& warnings) {
  ControllerTemplate t;
  std::string_view readName;
  const bool slider = ReadDefinition(value, t, readName) == DefinitionKind::Slider;
  for (const auto& [letter, count] : {std::pair{'L', places.lows}, std::pair{'H', places.highs}}) {
    if (count > 1) {
      warnings.push_back(std::to_string(count) + " " + letter + " places: only the last, the " +
                         Ordinal((letter == 'L' ? t.LowSlot : t.HighSlot) + 1) +
                         " byte, takes the value; the others send 0");
    }
  }
  if (t.ByteCount == 0) {
    warnings.push_back("there are no message bytes: it sends nothing");
    return;
  }
  if (slider) {
    CheckSliderBounds(t, warnings);
  } else if (t.ByteCount > 0 && (t.Bytes[0] == kHorizontalGate || t.Bytes[0] == kVerticalGate)) {
    return;  // a gate: it sends nothing
  } else if (t.LowSlot != 0) {
    CheckButtonBounds(t, warnings);
  }
  CheckMessages(t, slider, warnings);
}

}  // namespace

std::vector<std::string> DefinitionWarnings(std::string_view value) {
  std::vector<std::string> warnings;
  const std::string_view seen = value.substr(0, kSeen);
  std::size_t cursor = 0;
  ControllerTemplate played;
  std::string_view name;
  if (ReadPlayDefinition(seen, played, name) != PlayMode::Message) {
    constexpr std::size_t kPlaySeen = kPlayDefinitionBufferSize - 1;
    const std::string_view playSeen = value.substr(0, kPlaySeen);
    if (value.size() > kPlaySeen) {
      warnings.push_back("the value is " + std::to_string(value.size()) +
                         " characters long: only the first " + std::to_string(kPlaySeen) +
                         " are read, up to " + Quoted(playSeen.substr(playSeen.size() - 10)));
    }
    ReadPlayDefinition(playSeen, played, name);
    if (name.empty()) warnings.push_back("the name is empty: the lists show an empty entry");
    ReadPlayDefinition(playSeen, played, name, &warnings);
    return warnings;
  }
  if (!CheckKeyword(NextToken(seen, cursor), warnings)) return warnings;
  const ItemCounts places = ScanItems(value, seen, cursor, warnings);
  CheckWhatItSends(value, places, warnings);
  return warnings;
}

bool IsDefinitionKey(std::string_view key) {
  if (key.empty() || key.size() > 3 || key[0] == '0') return false;
  int n = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= kLastDefinitionKey;
}

std::vector<KeyWarning> SectionWarnings(const std::vector<SectionEntry>& entries) {
  std::vector<KeyWarning> warnings;
  // A set, not a search per line: a section of 100,000 lines takes milliseconds, not minutes.
  std::unordered_set<std::string> seenKeys;
  seenKeys.reserve(entries.size());
  bool hasScale = false, hasStrum = false, hasArpeggio = false;
  std::vector<std::string> pointed, strummed, chosen;
  for (const SectionEntry& entry : entries) {
    if (!seenKeys.insert(Lowered(entry.key)).second) {
      warnings.push_back(
          {entry.key, "the key is given twice: only its first line is read, this one is lost"});
      continue;
    }
    if (!IsDefinitionKey(entry.key)) {
      warnings.push_back({entry.key,
                          "the key is never read: definitions take the keys 1 to 127, written "
                          "without sign or leading zeros"});
      continue;
    }
    for (auto& message : DefinitionWarnings(entry.value))
      warnings.push_back({entry.key, std::move(message)});
    ControllerTemplate t;
    std::string_view name;
    const PlayMode mode = ReadPlayDefinition(entry.value, t, name);
    if (mode == PlayMode::Scale) hasScale = true;
    if (mode == PlayMode::Strum) hasStrum = true;
    if (mode == PlayMode::Arpeggio) hasArpeggio = true;
    if (mode == PlayMode::Degree ||
        ((mode == PlayMode::Chord || mode == PlayMode::Arpeggio) && t.Play.OnDegree))
      pointed.push_back(entry.key);
    if (mode == PlayMode::Chord && t.Play.ForStrum) strummed.push_back(entry.key);
    if (mode == PlayMode::ArpRate || mode == PlayMode::ArpGate) chosen.push_back(entry.key);
  }
  // DEGREE buttons and scale chords play the degree a SCALE axis points at.
  if (!hasScale) {
    for (const std::string& key : pointed) {
      warnings.push_back({key, "no SCALE definition points at a degree: the button plays nothing"});
    }
  }
  // Strum chords need a STRUM axis, and the arpeggio's axes an arpeggio.
  if (!hasStrum) {
    for (const std::string& key : strummed)
      warnings.push_back({key, "no STRUM definition strums the chord: the button plays nothing"});
  }
  if (!hasArpeggio) {
    for (const std::string& key : chosen)
      warnings.push_back(
          {key, "no ARPEGGIO definition plays what the axis chooses: it plays nothing"});
  }
  return warnings;
}

}  // namespace korvane
