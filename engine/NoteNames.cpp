// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NoteNames.h"

#include <charconv>

namespace korvane {

namespace {

constexpr const char* kSharpNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
// The semitone of each natural note's letter above C.
constexpr int kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

std::optional<int> InRange(std::optional<int> note) {
  if (note && (*note < 0 || *note > 127)) return std::nullopt;
  return note;
}

}  // namespace

std::string NoteName(int number) {
  if (number < 0 || number > 127) return std::to_string(number);
  return kSharpNames[number % 12] + std::to_string(number / 12 - 1);
}

std::string NoteLabel(int number) {
  return NoteName(number) + " (" + std::to_string(number) + ")";
}

std::optional<int> ParseNote(std::string_view text) {
  text = Trimmed(text);
  // A label: the number in brackets decides.
  if (const auto open = text.find('('); open != std::string_view::npos && text.back() == ')')
    return InRange(Number(Trimmed(text.substr(open + 1, text.size() - open - 2))));
  if (const auto number = Number(text)) return InRange(number);
  if (text.empty()) return std::nullopt;
  const char letter = static_cast<char>(text.front() & ~0x20);  // upper case
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kLetterSemitones[letter - 'A'];
  text.remove_prefix(1);
  if (!text.empty() && text.front() == '#') {
    ++semitone;
    text.remove_prefix(1);
  } else if (!text.empty() && text.front() == 'b') {
    --semitone;
    text.remove_prefix(1);
  }
  const auto octave = Number(text);
  if (!octave || *octave < -1 || *octave > 9) return std::nullopt;
  return InRange((*octave + 1) * 12 + semitone);
}

}  // namespace korvane
