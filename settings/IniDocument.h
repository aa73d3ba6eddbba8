// SPDX-License-Identifier: GPL-3.0-or-later
// The text of an INI file in memory: finds a key's value and changes one key while
// keeping every other byte of the text as it was.
//
// The form: "[name]" opens a section; "key=value" gives a key its value within the
// section. Section and key names match without regard to ASCII letter case, and white
// space around names and values is ignored. Lines whose first non-blank character is ';'
// or '#' are comments. A line ends in LF or CR LF. When a section or a key appears twice,
// the first one counts, for reading and for writing alike. One pair of matching quotes
// around a value is removed when it is read, as files written for the classic Windows
// service may rely on it.
//
// The text is split into lines when first read after a change, and a section's keys are
// indexed when the section is first looked up: a file with a large section of notes
// costs one pass over its lines, and none for the writes that follow until the next read.
// Reads thus update that cache, so one document is not to be read from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/SameName.h"

namespace korvane {

class IniDocument {
 public:
  explicit IniDocument(std::string text);

  // The value of `key` in `section`: white space around it trimmed, one pair of
  // matching surrounding quotes removed. Empty when the key has no value; nullopt when
  // the section or the key is missing.
  std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

  // Every key line of the first section named `section`, in file order, a key given twice
  // included: its name as written (trimmed) and its value as value() reads it.
  std::vector<std::pair<std::string_view, std::string_view>> keys(std::string_view section) const;

  // The name of every section as written (trimmed), in file order, each name once: where a
  // name is given twice, its first place.
  std::vector<std::string_view> sections() const;

  // Gives `key` in `section` the value `value`: replaces the value where the key exists,
  // otherwise adds the key at the end of the section, or the section with the key at the
  // end of the text. Returns false, changing nothing, when a name or the value cannot be
  // written as one line that reads back the same (line breaks or NUL in any of them, an
  // empty name, white space around a name, ']' in the section, '=' in the key or a key
  // beginning with '[', ';' or '#').
  bool set(std::string_view section, std::string_view key, std::string_view value);

  // Removes every line of `key` in the first section named `section` (a key given twice
  // would otherwise come back with its second value), each with its line ending; every
  // other byte stays. Returns false, changing nothing, when the key is not there.
  bool remove(std::string_view section, std::string_view key);

  // Removes every section named `section`: its header and every line up to the next
  // section's header, and, for a section that ends the text, the blank line before it that
  // an added section brings. Every other byte stays. False, changing nothing, when there
  // is no such section.
  bool removeSection(std::string_view section);

  struct Write {
    std::string section, key, value;
    bool operator==(const Write&) const = default;
  };
  // The writes in one pass over the text: the result is byte for byte what set() of each
  // write in turn gives, but a large text is copied once rather than once per write.
  // Returns false, changing nothing, when any write would be refused by set().
  bool apply(std::span<const Write> writes);
  // The writes that can be written: in one pass when all of them can, else one by one,
  // leaving out those set() refuses.
  void applyWritable(std::span<const Write> writes);

  const std::string& text() const { return text_; }

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::size_t begin = 0;  // first byte of the line
    std::size_t end = 0;    // one past its last byte before the line ending
    std::size_t next = 0;   // one past its line ending: the next line's begin
    Kind kind = Kind::Other;
    std::size_t nameBegin = 0, nameEnd = 0;    // section or key name, trimmed
    std::size_t valueBegin = 0, valueEnd = 0;  // a key's value, trimmed
  };
  struct Place {
    std::optional<std::size_t> section;  // index of the section's header line
    std::optional<std::size_t> key;      // index of the key's line
    std::size_t lastKey = 0;             // index of the section's last key line, or its header
  };
  // The first section of each name (lower case), with the first line of each of its keys:
  // one parse serves any number of lookups, whatever the size of the file.
  struct SectionIndex {
    std::size_t header = 0;
    std::size_t lastKey = 0;
    bool indexed = false;  // `keys` is filled on the section's first lookup
    std::unordered_map<std::string, std::size_t> keys;
  };

  void parse() const;  // when the text changed since the last parse
  void indexKeys(SectionIndex& section) const;
  Line parseLine(std::size_t begin, std::size_t end, std::size_t next) const;
  std::string_view name(const Line& line) const;
  std::string_view lineValue(const Line& line) const;
  bool isBlankLine(const Line& line) const;
  Place find(std::string_view section, std::string_view key) const;
  std::string_view newLine() const;

  std::string text_;
  mutable bool parsed_ = false;
  mutable std::vector<Line> lines_;
  mutable std::unordered_map<std::string, SectionIndex> sections_;
};

// A value read as a decimal integer: an optional sign and the leading digits, wrapping
// in 32 bits; 0 when there are no digits.
std::int32_t DecimalValue(std::string_view text);

}  // namespace korvane
