// SPDX-License-Identifier: GPL-3.0-or-later
// docs/architecture.md names files, classes, functions and fields in backticks: each one it
// names must exist in the source tree, so that the page cannot drift from the code
// unnoticed. Keys, sections, values, commands and options (text with spaces, "=", "[",
// "<" and the like) are what the page quotes, not names, and are passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = KORVANE_SOURCE_DIR;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tree's own files, less what builds and version control leave in it, and less this
// test, which names gone things on purpose.
std::vector<fs::path> SourceFiles() {
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() &&
        (name.starts_with(".git") || name.starts_with("build") ||
         fs::exists(it->path() / "CMakeCache.txt") || it->path() == kRoot / "tests" / "docs")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || it->path().extension() == ".md") continue;
    if (it->file_size() > 2'000'000) continue;  // data, not code
    files.push_back(it->path());
  }
  return files;
}

bool WordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `word` stands in `text` as a whole word.
bool HasWord(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !WordChar(text[at - 1]);
    const bool after = at + word.size() >= text.size() || !WordChar(text[at + word.size()]);
    if (before && after) return true;
  }
  return false;
}

class Sources {
 public:
  Sources() {
    for (const fs::path& file : SourceFiles()) {
      files_.push_back(Read(file));
      all_ += files_.back();
      all_ += '\n';
      index(files_.size() - 1);
    }
  }

  bool word(const std::string& w) const { return words_.count(w) > 0; }
  bool verbatim(const std::string& text) const { return all_.find(text) != std::string::npos; }
  // A::b: written so somewhere, or b a word of the files that define A.
  bool member(const std::string& owner, const std::string& name) const {
    if (qualified_.count(owner + "::" + name)) return true;
    const auto it = definedIn_.find(owner);
    if (it == definedIn_.end()) return false;
    for (const std::size_t file : it->second) {
      const std::string& text = files_[file];
      if (name.ends_with("*") ? text.find(name.substr(0, name.size() - 1)) != std::string::npos
                              : HasWord(text, name))  // a family: Records::further*
        return true;
    }
    return false;
  }
  bool defined(const std::string& name) const { return definedIn_.count(name) > 0 || word(name); }

 private:
  // The words of `text`; each "A::b"; and the files that define each class, struct, enum,
  // namespace or alias.
  void index(std::size_t file) {
    const std::string& text = files_[file];
    std::string previous;
    std::size_t previousEnd = 0;
    for (std::size_t i = 0; i < text.size();) {
      if (!WordChar(text[i]) || (text[i] >= '0' && text[i] <= '9')) {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (i < text.size() && WordChar(text[i])) ++i;
      const std::string w = text.substr(start, i - start);
      words_.insert(w);
      if (start >= 2 && text.compare(start - 2, 2, "::") == 0 && !previous.empty() &&
          start - 2 == previousEnd)
        qualified_.insert(previous + "::" + w);
      if (previous == "class" || previous == "struct" || previous == "enum" ||
          previous == "namespace" || previous == "using")
        definedIn_[w].insert(file);
      previous = w;
      previousEnd = i;
    }
  }

  std::vector<std::string> files_;
  std::string all_;
  std::set<std::string> words_, qualified_;
  std::map<std::string, std::set<std::size_t>> definedIn_;  // the files that define a name
};

// Whether the page's `name` names something the tree holds; empty `why` when it does.
std::string Missing(const Sources& sources, std::string name) {
  if (name.ends_with("()")) name.resize(name.size() - 2);
  if (name.ends_with("(s)")) name.resize(name.size() - 3);  // CopyShiftTemplate(s)
  // A path: from a folder of the tree's top, a file or folder, a source without its ending.
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos && slash > 0 && fs::exists(kRoot / name.substr(0, slash))) {
    // A member may follow the file: midi/JackClient::shared.
    const std::size_t member = name.find("::");
    const fs::path path = kRoot / name.substr(0, member);
    for (const char* ending : {"", ".h", ".cpp", ".sh"}) {
      const fs::path file = path.string() + ending;
      if (!fs::exists(file)) continue;
      if (member == std::string::npos) return {};
      const std::string of = name.substr(member + 2);
      for (const char* source : {".h", ".cpp"}) {
        if (Read(path.string() + source).find(of) != std::string::npos) return {};
      }
      return "no " + of + " in " + name.substr(0, member);
    }
    return "no file " + name.substr(0, member);
  }
  if (slash != std::string::npos) name.resize(slash);  // MM_JOY1BUTTONDOWN/UP
  // A name, or names joined by "::"; the last may end in "*" (a family).
  std::vector<std::string> path;
  bool identifier = true;
  for (std::size_t at = 0;;) {
    const std::size_t next = name.find("::", at);
    std::string part = name.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::string bare = part;
    if (bare.ends_with("*") && next == std::string::npos) bare.pop_back();
    if (!bare.empty() && bare[0] == '~') bare.erase(0, 1);
    identifier = identifier && !bare.empty() && !(bare[0] >= '0' && bare[0] <= '9') &&
                 std::all_of(bare.begin(), bare.end(), WordChar);
    path.push_back(std::move(part));
    if (next == std::string::npos) break;
    at = next + 2;
  }
  if (identifier) {
    if (!sources.defined(path[0])) return "no name " + path[0];
    for (std::size_t i = 1; i < path.size(); ++i) {
      if (!sources.member(path[i - 1], path[i])) return "no " + path[i] + " in " + path[i - 1];
    }
    return {};
  }
  return sources.verbatim(name) ? std::string() : "not in the sources: " + name;
}

// What the page quotes rather than names: keys and values, sections, commands, options,
// numbers, strings, patterns (Walls.*, korvane.ini.XXXXXXXX.tmp).
bool Quoted(const std::string& text) {
  if (text.find_first_of(" \t=\"'[<>|,+%") != std::string::npos) return true;
  if (text.find(".*") != std::string::npos || text.find("XXXX") != std::string::npos) return true;
  const char first = text.front();
  return first == '-' || first == '.' || (first >= '0' && first <= '9');
}

TEST(ArchitecturePage, EveryNameItGivesExists) {
  const std::string page = Read(kRoot / "docs" / "architecture.md");
  ASSERT_FALSE(page.empty());
  const Sources sources;
  std::set<std::string> missing;
  std::size_t checked = 0;
  // Every `name`, in pairs of backticks over the whole page: a span may cross a line's end.
  for (std::size_t open = page.find('`'); open != std::string::npos;) {
    const std::size_t close = page.find('`', open + 1);
    if (close == std::string::npos) break;
    std::string name = page.substr(open + 1, close - open - 1);
    std::replace(name.begin(), name.end(), '\n', ' ');
    open = page.find('`', close + 1);
    if (name.empty()) continue;
    if (Quoted(name)) continue;
    ++checked;
    if (std::string why = Missing(sources, name); !why.empty()) missing.insert(why);
  }
  EXPECT_GT(checked, 300u) << "the page names fewer things than it did: is it read?";
  std::string list;
  for (const std::string& why : missing) list += "\n  " + why;
  EXPECT_TRUE(missing.empty()) << "docs/architecture.md names what the tree does not hold:" << list;
}

// The check itself: names that are gone are found, names that are there pass.
TEST(ArchitecturePage, TheCheckTellsAGoneNameFromAPresentOne) {
  const Sources sources;
  for (const char* present :
       {"ReleaseHeld", "EngineHost::useSet", "ControlSlot::Held", "engine/ButtonEvents",
        "tests/support/JackServer.h", "ppoll()", "Records::further*", "MM_JOY1BUTTONDOWN/UP",
        "korvane-defs", "host/EngineHost::useSet"})
    EXPECT_EQ(Missing(sources, present), "") << present;
  for (const char* gone :
       {"FollowOutputs", "EngineHost::followOutputs", "ControlSlot::Kept", "engine/Nowhere.h",
        "tests/support/Gone", "korvane-gone", "host/EngineHost::useNoSet"})
    EXPECT_NE(Missing(sources, gone), "") << gone;
}

}  // namespace
