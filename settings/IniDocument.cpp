// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniDocument.h"

#include <algorithm>
#include <utility>

namespace korvane {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

constexpr char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// Narrows [begin, end) of `text` to its non-blank middle.
void Trim(const std::string& text, std::size_t& begin, std::size_t& end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsTrimmedName(std::string_view s) {
  return !s.empty() && !IsBlank(s.front()) && !IsBlank(s.back()) && !HasLineBreakOrNul(s);
}

}  // namespace

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {
  parse();
}

void IniDocument::parse() {
  lines_.clear();
  std::size_t begin = 0;
  while (begin < text_.size()) {
    const std::size_t lf = text_.find('\n', begin);
    const std::size_t next = (lf == std::string::npos) ? text_.size() : lf + 1;
    std::size_t end = (lf == std::string::npos) ? text_.size() : lf;
    if (lf != std::string::npos && end > begin && text_[end - 1] == '\r') --end;  // CR LF
    lines_.push_back(parseLine(begin, end, next));
    begin = next;
  }
}

IniDocument::Line IniDocument::parseLine(std::size_t begin, std::size_t end,
                                         std::size_t next) const {
  Line line{.begin = begin, .end = end, .next = next};
  std::size_t p = begin;
  // A byte order mark from a Windows editor is not part of the first line's text.
  if (p == 0 && std::string_view(text_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    p = std::min(end, kByteOrderMark.size());
  }
  while (p < end && IsBlank(text_[p])) ++p;
  if (p == end || text_[p] == ';' || text_[p] == '#') return line;

  if (text_[p] == '[') {
    const std::size_t close = text_.find(']', p + 1);
    line.kind = Kind::Section;
    line.nameBegin = p + 1;
    line.nameEnd = (close == std::string::npos || close > end) ? end : close;
    Trim(text_, line.nameBegin, line.nameEnd);
    return line;
  }

  const std::size_t eq = text_.find('=', p);
  if (eq == std::string::npos || eq >= end) return line;
  line.nameBegin = p;
  line.nameEnd = eq;
  Trim(text_, line.nameBegin, line.nameEnd);
  if (line.nameBegin == line.nameEnd) return line;  // "=value" names no key
  line.kind = Kind::Key;
  line.valueBegin = eq + 1;
  line.valueEnd = end;
  Trim(text_, line.valueBegin, line.valueEnd);
  if (line.valueBegin == line.valueEnd) line.valueBegin = line.valueEnd = eq + 1;
  return line;
}

bool IniDocument::isBlankLine(const Line& line) const {
  return std::all_of(text_.begin() + static_cast<std::ptrdiff_t>(line.begin),
                     text_.begin() + static_cast<std::ptrdiff_t>(line.end), IsBlank);
}

std::string_view IniDocument::name(const Line& line) const {
  return std::string_view(text_).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

IniDocument::Place IniDocument::find(std::string_view section, std::string_view key) const {
  Place place;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Section) {
      if (place.section) break;  // the end of the first matching section
      if (SameName(name(line), section)) place.section = place.lastKey = i;
    } else if (place.section && line.kind == Kind::Key) {
      place.lastKey = i;
      if (!place.key && SameName(name(line), key)) place.key = i;
    }
  }
  return place;
}

std::optional<std::string_view> IniDocument::value(std::string_view section,
                                                   std::string_view key) const {
  const Place place = find(section, key);
  if (!place.key) return std::nullopt;
  return lineValue(lines_[*place.key]);
}

std::string_view IniDocument::lineValue(const Line& line) const {
  std::string_view v =
      std::string_view(text_).substr(line.valueBegin, line.valueEnd - line.valueBegin);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

std::vector<std::pair<std::string_view, std::string_view>> IniDocument::keys(
    std::string_view section) const {
  std::vector<std::pair<std::string_view, std::string_view>> found;
  bool inside = false;
  for (const Line& line : lines_) {
    if (line.kind == Kind::Section) {
      if (inside) break;  // the end of the first matching section
      inside = SameName(name(line), section);
    } else if (inside && line.kind == Kind::Key) {
      found.emplace_back(name(line), lineValue(line));
    }
  }
  return found;
}

std::string_view IniDocument::newLine() const {
  for (const Line& line : lines_) {
    if (line.next > line.end) return std::string_view(text_).substr(line.end, line.next - line.end);
  }
  return "\n";
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsTrimmedName(section) || section.find(']') != std::string_view::npos) return false;
  if (!IsTrimmedName(key) || key.find('=') != std::string_view::npos) return false;
  if (key.front() == '[' || key.front() == ';' || key.front() == '#') return false;
  if (HasLineBreakOrNul(value)) return false;

  const Place place = find(section, key);
  if (place.key) {
    const Line& line = lines_[*place.key];
    text_.replace(line.valueBegin, line.valueEnd - line.valueBegin, value);
  } else if (place.section) {
    // After the section's last key, in that line's own line ending.
    const Line& after = lines_[place.lastKey];
    std::string eol(after.next > after.end
                        ? std::string_view(text_).substr(after.end, after.next - after.end)
                        : newLine());
    std::string added = std::string(key) + "=" + std::string(value) + eol;
    if (after.next == after.end) added.insert(0, eol);  // the last line had no line ending
    text_.insert(after.next, added);
  } else {
    const std::string eol(newLine());
    std::string added;
    if (!text_.empty()) {
      if (text_.back() != '\n') added += eol;
      if (!isBlankLine(lines_.back())) added += eol;  // a blank line between sections
    }
    added +=
        "[" + std::string(section) + "]" + eol + std::string(key) + "=" + std::string(value) + eol;
    text_ += added;
  }
  parse();
  return true;
}

std::int32_t DecimalValue(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

}  // namespace korvane
