// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniDocument.h"

#include <algorithm>
#include <map>
#include <utility>

namespace korvane {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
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

// Whether the names and the value make one line that reads back the same.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsTrimmedName(section) || section.find(']') != std::string_view::npos) return false;
  if (!IsTrimmedName(key) || key.find('=') != std::string_view::npos) return false;
  if (key.front() == '[' || key.front() == ';' || key.front() == '#') return false;
  return !HasLineBreakOrNul(value);
}

}  // namespace

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {}

void IniDocument::parse() const {
  if (parsed_) return;
  parsed_ = true;
  lines_.clear();
  sections_.clear();
  lines_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
  SectionIndex* section = nullptr;  // the one the lines belong to, if it is a first one
  std::size_t begin = 0;
  while (begin < text_.size()) {
    const std::size_t lf = text_.find('\n', begin);
    const std::size_t next = (lf == std::string::npos) ? text_.size() : lf + 1;
    std::size_t end = (lf == std::string::npos) ? text_.size() : lf;
    if (lf != std::string::npos && end > begin && text_[end - 1] == '\r') --end;  // CR LF
    const Line& line = lines_.emplace_back(parseLine(begin, end, next));
    const std::size_t index = lines_.size() - 1;
    if (line.kind == Kind::Section) {
      const auto [it, first] =
          sections_.try_emplace(Lowered(name(line)), SectionIndex{index, index, false, {}});
      section = first ? &it->second : nullptr;
    } else if (line.kind == Kind::Key && section) {
      section->lastKey = index;
    }
    begin = next;
  }
}

void IniDocument::indexKeys(SectionIndex& section) const {
  section.indexed = true;
  for (std::size_t i = section.header + 1; i <= section.lastKey; ++i) {
    if (lines_[i].kind == Kind::Key) section.keys.try_emplace(Lowered(name(lines_[i])), i);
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
  parse();
  Place place;
  const auto s = sections_.find(Lowered(section));
  if (s == sections_.end()) return place;
  if (!s->second.indexed) indexKeys(s->second);
  place.section = s->second.header;
  place.lastKey = s->second.lastKey;
  const auto k = s->second.keys.find(Lowered(key));
  if (k != s->second.keys.end()) place.key = k->second;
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
  parse();
  std::vector<std::pair<std::string_view, std::string_view>> found;
  // From the index, not from the top: reading every section's keys stays one pass.
  const auto s = sections_.find(Lowered(section));
  if (s == sections_.end()) return found;
  for (std::size_t i = s->second.header + 1; i <= s->second.lastKey; ++i) {
    if (lines_[i].kind == Kind::Key) found.emplace_back(name(lines_[i]), lineValue(lines_[i]));
  }
  return found;
}

std::vector<std::string_view> IniDocument::sections() const {
  parse();
  std::vector<std::pair<std::size_t, std::string_view>> first;
  first.reserve(sections_.size());
  for (const auto& [lowered, section] : sections_)
    first.emplace_back(section.header, name(lines_[section.header]));
  std::sort(first.begin(), first.end());
  std::vector<std::string_view> names;
  names.reserve(first.size());
  for (const auto& [line, sectionName] : first) names.push_back(sectionName);
  return names;
}

bool IniDocument::removeSection(std::string_view section) {
  parse();
  const std::string wanted = Lowered(section);
  // Each section of that name as the range of lines it spans, last first so that the
  // offsets of those still to go stay valid.
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // first and one past last line
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Kind::Section || Lowered(name(lines_[i])) != wanted) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
    std::size_t begin = i;
    if (end == lines_.size() && begin > 0 && isBlankLine(lines_[begin - 1])) --begin;
    spans.emplace_back(begin, end);
    i = end - 1;
  }
  if (spans.empty()) return false;
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    const std::size_t from = lines_[span->first].begin;
    const std::size_t to = span->second < lines_.size() ? lines_[span->second].begin : text_.size();
    text_.erase(from, to - from);
  }
  parsed_ = false;
  return true;
}

std::string_view IniDocument::newLine() const {
  for (const Line& line : lines_) {
    if (line.next > line.end) return std::string_view(text_).substr(line.end, line.next - line.end);
  }
  return "\n";
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsWritable(section, key, value)) return false;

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
  parsed_ = false;
  return true;
}

bool IniDocument::remove(std::string_view section, std::string_view key) {
  const Place place = find(section, key);
  if (!place.key) return false;
  // The key's lines from its first one to the section's last key, last first so that the
  // offsets of those still to go stay valid.
  const std::string wanted = Lowered(key);
  for (std::size_t i = place.lastKey + 1; i-- > *place.key;) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Key && Lowered(name(line)) == wanted)
      text_.erase(line.begin, line.next - line.begin);
  }
  parsed_ = false;
  return true;
}

namespace {

// Keys to add to one section, in the order of their first write; a later write of the
// same key only changes the value.
struct AddedKeys {
  std::vector<std::pair<std::string, std::string>> keys;
  std::unordered_map<std::string, std::size_t> at;
  void add(const IniDocument::Write& write) {
    const auto [it, first] = at.try_emplace(Lowered(write.key), keys.size());
    if (first) {
      keys.emplace_back(write.key, write.value);
    } else {
      keys[it->second].second = write.value;
    }
  }
  void appendTo(std::string& out, std::string_view eol) const {
    for (const auto& [key, value] : keys) out.append(key).append("=").append(value).append(eol);
  }
};

}  // namespace

void IniDocument::applyWritable(std::span<const Write> writes) {
  if (apply(writes)) return;
  for (const Write& w : writes) set(w.section, w.key, w.value);
}

bool IniDocument::apply(std::span<const Write> writes) {
  for (const Write& w : writes) {
    if (!IsWritable(w.section, w.key, w.value)) return false;
  }
  parse();
  // Only in a text that ends in a lone CR does an edit change the ending of a line other
  // than its own (an LF added after it makes a CR LF), so that the order of the writes
  // counts: such a text takes them one by one.
  if (!text_.empty() && text_.back() == '\r') {
    for (const Write& w : writes) set(w.section, w.key, w.value);
    return true;
  }
  // Where each write lands in the text as it is now. Set one after another, a replaced
  // value moves no line, a key added to a section follows the keys added before it, and
  // a new section follows the sections added before it.
  std::map<std::size_t, std::string> replaced;  // key line -> its new value
  std::map<std::size_t, AddedKeys> added;       // a section's last key line -> keys after it
  std::vector<std::pair<std::string, AddedKeys>> newSections;
  std::unordered_map<std::string, std::size_t> newSectionAt;
  for (const Write& w : writes) {
    const Place place = find(w.section, w.key);
    if (place.key) {
      replaced[*place.key] = w.value;
    } else if (place.section) {
      added[place.lastKey].add(w);
    } else {
      const auto [it, first] = newSectionAt.try_emplace(Lowered(w.section), newSections.size());
      if (first) newSections.emplace_back(w.section, AddedKeys{});
      newSections[it->second].second.add(w);
    }
  }

  const std::string eol(newLine());
  std::string out;
  out.reserve(text_.size() + 64 * writes.size());
  std::size_t copied = 0;
  auto copyTo = [&](std::size_t offset) {
    out.append(text_, copied, offset - copied);
    copied = offset;
  };
  // In the order of the text; on one line, the value comes before the keys added after it.
  auto r = replaced.begin();
  auto a = added.begin();
  while (r != replaced.end() || a != added.end()) {
    const std::size_t replaceAt =
        r != replaced.end() ? lines_[r->first].valueBegin : std::string::npos;
    const std::size_t addAt = a != added.end() ? lines_[a->first].next : std::string::npos;
    if (replaceAt <= addAt) {
      copyTo(replaceAt);
      out += r->second;
      copied = lines_[r->first].valueEnd;
      ++r;
    } else {
      const Line& after = lines_[a->first];
      copyTo(addAt);
      const bool ended = after.next > after.end;
      if (!ended) out += eol;  // the last line had no line ending
      a->second.appendTo(out,
                         ended ? std::string_view(text_).substr(after.end, after.next - after.end)
                               : std::string_view(eol));
      ++a;
    }
  }
  copyTo(text_.size());

  if (!newSections.empty()) {
    // Keys added after the last line leave the text ending in a key line.
    const bool endsInAddedKey =
        !added.empty() && lines_[added.rbegin()->first].next == text_.size();
    if (!text_.empty()) {
      if (text_.back() != '\n' && !endsInAddedKey) out += eol;
      if (endsInAddedKey || !isBlankLine(lines_.back()))
        out += eol;  // a blank line between sections
    }
    for (std::size_t i = 0; i < newSections.size(); ++i) {
      if (i > 0) out += eol;
      out.append("[").append(newSections[i].first).append("]").append(eol);
      newSections[i].second.appendTo(out, eol);
    }
  }
  text_ = std::move(out);
  parsed_ = false;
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
