// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/DeviceNames.h"

#include <algorithm>
#include <cstring>

namespace korvane::midi {

namespace {

// Turns raw port names into device-list texts and stores them in the caps structure. The steps are
// independent: one strips trailing port numbers, one fits a name and its suffix into the field,
// one copies the result. Lengths are counted in bytes, and no state is kept between calls.
bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The longest prefix of `text` of at most `limit` bytes that ends on a character boundary.
std::string_view Prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // `text[end]` is the first byte dropped; while it continues a character, the cut moves back to
  // that character's start.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;  // continuation byte
  return text.substr(0, end);
}

}  // namespace

std::string WithoutAlsaNumbers(std::string_view rtmidiName) {
  const auto blank = rtmidiName.rfind(' ');
  if (blank == std::string_view::npos) return std::string(rtmidiName);
  const std::string_view numbers = rtmidiName.substr(blank + 1);
  const auto colon = numbers.find(':');
  // Both sides of the first colon must be digits, so a tail like "Port-0" leaves the name whole.
  if (colon == std::string_view::npos || !IsDigits(numbers.substr(0, colon)) ||
      !IsDigits(numbers.substr(colon + 1)))
    return std::string(rtmidiName);
  return std::string(rtmidiName.substr(0, blank));
}

std::string EntryName(std::string_view name, std::string_view suffix) {
  if (name.empty()) name = "Unnamed port";
  // With " (ALSA)" this is 32 - 7 = 25. The subtraction is unsigned, so a suffix must leave at
  // least the two bytes that ".." takes.
  const std::size_t room = MAXPNAMELEN - suffix.size();
  // "Midi Through:Midi Through Port-0": a port named after its client says it all alone.
  const auto colon = name.find(':');
  if (name.size() > room && colon != std::string_view::npos) {
    const std::string_view client = name.substr(0, colon), port = name.substr(colon + 1);
    if (port.size() <= room && port.substr(0, client.size()) == client) name = port;
  }
  std::string entry;
  if (name.size() <= room) {
    entry = name;
  } else {
    entry = Prefix(name, room - 2);
    entry += "..";
  }
  entry += suffix;
  return entry;
}

void FillCaps(std::string_view entry, MidiOutCaps& caps) {
  // The reset supplies the terminator, as the copy below brings none.
  caps = MidiOutCaps{};
  std::memcpy(caps.szPname, entry.data(), std::min(entry.size(), MAXPNAMELEN));
}

}  // namespace korvane::midi
