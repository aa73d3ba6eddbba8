// SPDX-License-Identifier: GPL-3.0-or-later
// docs/architecture.md names files, classes, functions and fields in backticks: each one it
// names must exist in the source tree, so that the page cannot drift from the code
// unnoticed. Keys, sections, values, commands and options (text with spaces, "=", "[",
// "<" and the like) are what the page quotes, not names, and are passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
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

class Sources {
 public:
  Sources() {
    static const std::regex word(R"([A-Za-z_][A-Za-z0-9_]*)");
    static const std::regex qualified(R"(([A-Za-z_][A-Za-z0-9_]*)::(~?[A-Za-z_][A-Za-z0-9_]*))");
    static const std::regex defined(
        R"((?:class|struct|enum class|enum|namespace|using)\s+([A-Za-z_][A-Za-z0-9_]*))");
    for (const fs::path& file : SourceFiles()) {
      const std::string text = Read(file);
      all_ += text;
      all_ += '\n';
      for (std::sregex_iterator m(text.begin(), text.end(), word), end; m != end; ++m)
        words_.insert(m->str());
      for (std::sregex_iterator m(text.begin(), text.end(), qualified), end; m != end; ++m)
        qualified_.insert(m->str());
      for (std::sregex_iterator m(text.begin(), text.end(), defined), end; m != end; ++m)
        definedIn_[(*m)[1].str()] += text;
    }
  }

  bool word(const std::string& w) const { return words_.count(w) > 0; }
  bool verbatim(const std::string& text) const { return all_.find(text) != std::string::npos; }
  // A::b: written so somewhere, or b a word of the files that define A.
  bool member(const std::string& owner, const std::string& name) const {
    if (qualified_.count(owner + "::" + name)) return true;
    const auto it = definedIn_.find(owner);
    if (it == definedIn_.end()) return false;
    if (name.ends_with("*"))  // a family: Records::further*
      return it->second.find(name.substr(0, name.size() - 1)) != std::string::npos;
    return std::regex_search(it->second, std::regex("\\b" + name + "\\b"));
  }
  bool defined(const std::string& name) const { return definedIn_.count(name) > 0 || word(name); }

 private:
  std::string all_;
  std::set<std::string> words_, qualified_;
  std::map<std::string, std::string> definedIn_;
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
  static const std::regex identifier(
      R"(([A-Za-z_][A-Za-z0-9_]*)((?:::~?[A-Za-z_][A-Za-z0-9_]*)*)(::[A-Za-z_]+\*)?)");
  std::smatch parts;
  if (std::regex_match(name, parts, identifier)) {
    std::vector<std::string> path = {parts[1].str()};
    const std::string rest = parts[2].str() + parts[3].str();
    for (std::size_t at = 0; (at = rest.find("::", at)) != std::string::npos;) {
      at += 2;
      const std::size_t next = rest.find("::", at);
      path.push_back(rest.substr(at, next == std::string::npos ? std::string::npos : next - at));
    }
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
  static const std::regex quoted(R"([\s="'\[<>|,+%]|^-|^\.|^[0-9]|\.\*|XXXX)");
  return std::regex_search(text, quoted);
}

TEST(ArchitecturePage, EveryNameItGivesExists) {
  const std::string page = Read(kRoot / "docs" / "architecture.md");
  ASSERT_FALSE(page.empty());
  const Sources sources;
  std::set<std::string> missing;
  std::size_t checked = 0;
  static const std::regex ticked("`([^`\n]+)`");
  for (std::sregex_iterator m(page.begin(), page.end(), ticked), end; m != end; ++m) {
    const std::string name = (*m)[1].str();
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
