// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-defs: shows how the program reads the [Controllers] section of a settings
// file, warns where a definition does not say what its author may think, and prints
// the values a SLIDER definition sends along the stick's travel.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/Arithmetic.h"
#include "engine/AxisCurve.h"
#include "engine/AxisMapping.h"
#include "engine/DefinitionCheck.h"
#include "engine/DefinitionForm.h"
#include "engine/DefinitionReader.h"
#include "engine/NoteDefinitions.h"
#include "engine/NotePlayer.h"
#include "engine/PlayingOptions.h"
#include "engine/Scales.h"
#include "settings/Settings.h"
#include "settings/SettingsCheck.h"

namespace korvane {
namespace {

struct Definition {
  int key;
  std::string name;
  ControllerTemplate tmpl;
  std::string words = {};  // a SLIDER's or BUTTON's message as the window puts it
};

struct Section {
  std::vector<Definition> sliders, buttons;
  std::vector<std::string> fileWarnings;  // about the file as a whole
  std::vector<KeyWarning> warnings;
  std::vector<SettingWarning> settings;  // about the keys of the other sections
};

// Collects the names the reader hands to the lists, with the key each came from.
class NameRecorder : public ControllerListSink {
 public:
  explicit NameRecorder(Section& section, const int& key) : section_(section), key_(key) {}
  void appendController(ControllerList list, std::string_view name) override {
    // Each name goes to two lists; the first of each kind is enough.
    if (list == ControllerList::HorizontalAxis)
      section_.sliders.push_back({key_, std::string(name), {}});
    if (list == ControllerList::Button1) section_.buttons.push_back({key_, std::string(name), {}});
  }

 private:
  Section& section_;
  const int& key_;
};

// A CR not followed by LF ends no line for the program's reader (nor, in a value, the
// value), though an editor may show one there.
std::optional<std::string> LoneCarriageReturns(std::string_view text) {
  std::size_t count = 0, firstLine = 0, line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n') && count++ == 0) {
      firstLine = line;
    }
  }
  if (count == 0) return std::nullopt;
  return std::to_string(count) + " lone CR line end" + (count == 1 ? "" : "s") +
         ", first in line " + std::to_string(firstLine) +
         ": Korvane ends lines only at LF or CR LF, so lines parted by a CR alone read as one "
         "line";
}

Section ReadSection(const ProfileSnapshot& profile) {
  Section section;
  // The definitions exactly as the program reads them; the reader notes which key it is on.
  int key = 0;
  const ProfileReader read = [&](std::string_view name, std::string_view keyText,
                                 std::size_t size) {
    key = std::stoi(std::string(keyText));
    return profile.getString(name, keyText, "", size);
  };
  NameRecorder names(section, key);
  TemplateTable sliders{}, buttons{};
  ReadControllerDefinitions(read, sliders, buttons, names);
  for (std::size_t i = 0; i < section.sliders.size(); ++i) section.sliders[i].tmpl = sliders[i];
  for (std::size_t i = 0; i < section.buttons.size(); ++i) section.buttons[i].tmpl = buttons[i];
  // The message in words, as the definitions window says it ("Note D4 (62), ...").
  for (std::vector<Definition>* defs : {&section.sliders, &section.buttons}) {
    for (Definition& d : *defs) {
      if (d.tmpl.Mode != PlayMode::Message) continue;
      const std::string value =
          profile.getString(kControllersSection, std::to_string(d.key), "", kDefinitionBufferSize);
      if (const std::optional<DefinitionForm> form = FormOf(value)) d.words = Describe(*form);
    }
  }

  std::vector<SectionEntry> entries;
  for (auto& [name, value] : profile.keys(kControllersSection))
    entries.push_back({std::move(name), std::move(value)});
  section.warnings = SectionWarnings(entries);
  return section;
}

// The length of the well-formed UTF-8 sequence at `i` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
  };
  const unsigned c = byte(0);
  const auto continues = [&](std::size_t k, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(k) >= low && byte(k) <= high;
  };
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return continues(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    return continues(1, low, high) && continues(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

// Text for the terminal: control characters and the backslash as escapes, so that a NUL
// cuts nothing and a stray CR overwrites nothing.
std::string Printable(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out;
}

void PrintListing(const Section& section) {
  auto print = [&](const char* kind, const std::vector<Definition>& defs, bool slider) {
    for (std::size_t i = 0; i < defs.size(); ++i) {
      const auto& d = defs[i];
      const auto& t = d.tmpl;
      if (t.Mode != PlayMode::Message) {
        // A note-playing definition: its list place, its keyword and what it plays.
        std::printf("key %d: %s %zu \"%s\"  %s  %s\n", d.key, kind, i, Printable(d.name).c_str(),
                    std::string(PlayKeyword(t.Mode)).c_str(), DescribePlay(t).c_str());
        continue;
      }
      std::printf("key %d: %s %zu \"%s\"  bytes [%s]  ByteCount %d  B %d T %d", d.key, kind, i,
                  Printable(d.name).c_str(), RawItems(t).c_str(), t.ByteCount, t.Bottom, t.Top);
      if (slider) std::printf("  HalfSpan %d", t.HalfSpan);
      if (!d.words.empty()) std::printf("  %s", Printable(d.words).c_str());
      std::printf("\n");
    }
  };
  print("SLIDER", section.sliders, true);
  print("BUTTON", section.buttons, false);
  if (section.sliders.empty() && section.buttons.empty()) std::printf("no definitions\n");
  for (const auto& message : section.fileWarnings)
    std::printf("warning: %s\n", Printable(message).c_str());
  for (const auto& [key, message] : section.warnings)
    std::printf("warning: key %s: %s\n", Printable(key).c_str(), Printable(message).c_str());
  for (const SettingWarning& w : section.settings) {
    std::printf("warning: [%s]%s%s: %s\n", Printable(w.section).c_str(), w.key.empty() ? "" : " ",
                Printable(w.key).c_str(), Printable(w.message).c_str());
  }
}

// JSON string, always valid UTF-8: well-formed UTF-8 passes through; any other byte is
// taken as Latin-1 and written as a \u00XX escape.
std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length = Utf8Length(s, i);
    const bool valid = length > 0;
    char escaped[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || (c >= 0x80 && !valid)) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
      length = 1;
    } else {
      out.append(s.substr(i, length));
      i += length;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

void PrintJson(const Section& section) {
  auto array = [](const std::vector<Definition>& defs) {
    std::string text = "[";
    for (std::size_t i = 0; i < defs.size(); ++i) {
      const auto& t = defs[i].tmpl;
      std::string bytes;
      for (int b = 0; b < t.ByteCount; ++b) bytes += (b ? "," : "") + std::to_string(t.Bytes[b]);
      text += (i ? ",\n  " : "\n  ");
      if (t.Mode != PlayMode::Message) {
        text += "{\"key\":" + std::to_string(defs[i].key) +
                ",\"name\":" + JsonString(defs[i].name) + ",\"mode\":\"" +
                std::string(PlayKeyword(t.Mode)) +
                "\",\"line\":" + JsonString(PlayDefinitionLine(defs[i].name, t)) +
                ",\"plays\":" + JsonString(DescribePlay(t)) + "}";
        continue;
      }
      text += "{\"key\":" + std::to_string(defs[i].key) + ",\"name\":" + JsonString(defs[i].name) +
              ",\"bytes\":[" + bytes + "],\"byteCount\":" + std::to_string(t.ByteCount) +
              ",\"lowSlot\":" + std::to_string(t.LowSlot) +
              ",\"highSlot\":" + std::to_string(t.HighSlot) +
              ",\"bottom\":" + std::to_string(t.Bottom) + ",\"top\":" + std::to_string(t.Top) +
              ",\"halfSpan\":" + std::to_string(t.HalfSpan) +
              (defs[i].words.empty() ? "" : ",\"words\":" + JsonString(defs[i].words)) + "}";
    }
    return text + (defs.empty() ? "]" : "\n ]");
  };
  // A warning about the file as a whole has the key null.
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& message : section.fileWarnings) all.emplace_back("null", message);
  for (const auto& [key, message] : section.warnings) all.emplace_back(key, message);
  std::string warnings = "[";
  for (std::size_t i = 0; i < all.size(); ++i) {
    warnings += (i ? ",\n  " : "\n  ");
    // A key the reader asks for is a number; any other is given as written.
    warnings +=
        "{\"key\":" +
        (all[i].first == "null" || IsDefinitionKey(all[i].first) ? all[i].first
                                                                 : JsonString(all[i].first)) +
        ",\"message\":" + JsonString(all[i].second) + "}";
  }
  // Those of the other sections name their section and key as the file has them.
  for (const SettingWarning& w : section.settings) {
    warnings += (warnings.size() > 1 ? ",\n  " : "\n  ");
    warnings += "{\"section\":" + JsonString(w.section) + ",\"key\":" + JsonString(w.key) +
                ",\"message\":" + JsonString(w.message) + "}";
  }
  warnings += warnings.size() == 1 ? "]" : "\n ]";
  std::printf("{\"sliders\": %s,\n \"buttons\": %s,\n \"warnings\": %s}\n",
              array(section.sliders).c_str(), array(section.buttons).c_str(), warnings.c_str());
}

// A note-playing axis along its travel: the runs of positions that play one note (a SCALE's
// degree; a NOTE's velocity), as "first last note name", -1 and "Off" where it is silent.
// An angle scale goes round the stick clockwise from straight up, in degrees of arc.
void PrintNoteMap(const ControlSlot& slot) {
  const PlayParams& play = slot.Template.Play;
  const bool angle = slot.Template.Mode == PlayMode::Scale && play.Angle;
  const int last = angle ? 359 : 65535;
  auto at = [&](int p, int& velocity) {
    velocity = 0;
    if (slot.Template.Mode == PlayMode::Scale) {
      int degree = 0;
      if (angle) {
        const double turn = p * 2 * 3.14159265358979323846 / 360;
        degree =
            ScaleDegreeAtAngle(play, static_cast<std::uint16_t>(32768 + 32767 * std::sin(turn)),
                               static_cast<std::uint16_t>(32768 - 32767 * std::cos(turn)));
      } else {
        degree = ScaleDegreeAt(slot, static_cast<std::uint16_t>(p));
      }
      return degree < 0 ? -1 : ScaleNote(play.Root, play.ScaleMask, degree);
    }
    const int depth = slot.Reverse ? 65535 - p : p;
    if (depth * 100LL <= play.Threshold * 65535LL) return -1;
    velocity = play.Velocity == kDepthVelocity
                   ? DepthVelocity(static_cast<std::uint16_t>(depth), play.Threshold)
                   : play.Velocity;
    return static_cast<int>(play.Root);
  };
  auto print = [](int first, int end, int note, int velocity) {
    const StatusText name = NoteStatus(note > 127 ? -1 : note);
    std::printf("%d %d %d %.*s", first, end, note > 127 ? -1 : note, static_cast<int>(name.length),
                name.text);
    if (velocity > 0) std::printf(" velocity %d", velocity);
    std::printf("\n");
  };
  int first = 0, velocity = 0;
  int note = at(0, velocity);
  for (int p = 1; p <= last; ++p) {
    int v = 0;
    const int n = at(p, v);
    if (n == note && v == velocity) continue;
    print(first, p - 1, note, velocity);
    first = p;
    note = n;
    velocity = v;
  }
  print(first, last, note, velocity);
}

void PrintMap(const ControlSlot& slot, Axis axis) {
  if (slot.Template.Mode != PlayMode::Message) {
    PrintNoteMap(slot);
    return;
  }
  for (const CurveBand& band : AxisCurve(slot, axis)) {
    const StatusText label = FormatStatus(WrapSub(band.value, AxisMiddle(slot)));
    std::printf("%d %d %d %.*s\n", band.first, band.last, band.value,
                static_cast<int>(label.length), label.text);
  }
}

constexpr std::size_t kLargestFile = 64u << 20;

int Fail(const std::string& message) {
  std::fprintf(stderr, "korvane-defs: %s\n", message.c_str());
  return 2;
}

std::optional<int> SmallNumber(const char* text, int max) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < 0 || n > max) return std::nullopt;
  return static_cast<int>(n);
}

// A dead zone as the program reads it from the settings: one wider than the limit is the
// limit, which already covers the whole travel.
std::optional<int> DeadZoneNumber(const char* text) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);  // past the range: LONG_MAX, wider still
  if (end == text || *end != '\0' || n < 0) return std::nullopt;
  return static_cast<int>(std::min<long>(n, kMaxDeadZone));
}

// The texts below name the limit.
static_assert(kMaxDeadZone == 32768 && kMaxCurveAmount == 100);

constexpr const char* kUsage =
    "usage: korvane-defs [--json] [--strict] FILE\n"
    "       korvane-defs --map INDEX [--center C] [--range R] [--reverse] [--vertical]\n"
    "                    [--fine] [--dead-zone N] [--curve KIND] [--curve-amount N]\n"
    "                    [--strict] FILE\n"
    "--dead-zone: 0 to 32768 (the whole travel); a wider one is 32768, as in the program\n"
    "--curve: Linear, Exponential, Logarithmic or SCurve; --curve-amount: 0 to 100 (50)\n"
    "--map of a SCALE or NOTE: the note each run of positions plays (an angle scale: by\n"
    "  the stick's direction, in degrees clockwise from up)\n"
    "--strict: exit status 1 when there is any warning (2 for bad input, 0 otherwise)\n"
    "The listing shows control characters and the backslash as escapes (\\t, \\r, \\xNN, \\\\);\n"
    "--json writes UTF-8, each byte that is not part of valid UTF-8 as \\u00XX (read as Latin-1).";

constexpr const char* kVersion =
    "korvane-defs " KORVANE_VERSION
    "\nCopyright (C) The Korvane contributors\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later "
    "<https://gnu.org/licenses/gpl.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

// What the command line asks for.
struct Options {
  enum class Action { Check, Help, Version };
  Action action = Action::Check;
  std::string file;
  bool json = false, strict = false;
  std::optional<int> map;  // the SLIDER definition to map
  Axis axis = Axis::Horizontal;
  ControlSlot slot = AxisDefaults();  // the axis settings the map uses
  std::string error;                  // why the arguments do not run; empty when they do
};

// The first fault, or --help or --version, ends the reading.
Options ReadArguments(int argc, char** argv) {
  Options o;
  const auto fail = [&o](std::string message) {
    o.error = std::move(message);
    return o;
  };
  std::optional<std::string> file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto number = [&](int max) -> std::optional<int> {
      if (i + 1 >= argc) return std::nullopt;
      return SmallNumber(argv[++i], max);
    };
    if (arg == "--json") {
      o.json = true;
    } else if (arg == "--strict") {
      o.strict = true;
    } else if (arg == "--reverse") {
      o.slot.Reverse = true;
    } else if (arg == "--fine") {
      o.slot.FineSteps = true;
    } else if (arg == "--dead-zone") {
      const auto n = i + 1 < argc ? DeadZoneNumber(argv[++i]) : std::nullopt;
      if (!n)
        return fail(arg + " needs a number from 0 (32768 and more: the whole travel)\n" + kUsage);
      o.slot.DeadZone = static_cast<std::uint16_t>(*n);
    } else if (arg == "--curve") {
      const auto kind = i + 1 < argc ? CurveNamed(argv[++i]) : std::nullopt;
      if (!kind) return fail(arg + " needs Linear, Exponential, Logarithmic or SCurve\n" + kUsage);
      o.slot.Curve = *kind;
    } else if (arg == "--curve-amount") {
      const auto n = number(kMaxCurveAmount);
      if (!n) return fail(arg + " needs a number from 0 to 100\n" + kUsage);
      o.slot.CurveAmount = static_cast<std::uint8_t>(*n);
    } else if (arg == "--vertical") {
      o.axis = Axis::Vertical;
    } else if (arg == "--map" || arg == "--center" || arg == "--range") {
      const auto n = number(arg == "--map" ? kTemplateCount - 1 : 255);
      if (!n)
        return fail(arg + " needs a number" + (arg == "--map" ? "" : " from 0 to 255") + "\n" +
                    kUsage);
      if (arg == "--map") {
        o.map = *n;
      } else {
        (arg == "--center" ? o.slot.Center : o.slot.Sensitivity) = static_cast<std::uint8_t>(*n);
      }
    } else if (arg == "-h" || arg == "--help") {
      o.action = Options::Action::Help;
      return o;
    } else if (arg == "--version") {
      o.action = Options::Action::Version;
      return o;
    } else if (!arg.empty() && arg[0] == '-') {
      return fail("unknown option " + arg + "\n" + kUsage);
    } else if (file) {
      return fail("only one file, please\n" + std::string(kUsage));
    } else {
      file = arg;
    }
  }
  if (!file) return fail(std::string("no settings file given\n") + kUsage);
  if (o.json && o.map) return fail("--json and --map do not go together");
  o.file = std::move(*file);
  return o;
}

// Reads the file and prints what the options ask for.
int Run(const Options& options) {
  const std::string& file = options.file;
  // Only a regular file: reading a FIFO or a device could wait for ever or never end.
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    return Fail(file +
                (errno == ENOENT ? ": no such file" : ": " + std::string(std::strerror(errno))));
  }
  if (S_ISDIR(info.st_mode)) return Fail(file + ": is a directory");
  if (!S_ISREG(info.st_mode)) return Fail(file + ": is not a regular file");
  // Bounded memory: a settings file is kilobytes; one past the bound is refused, not read.
  if (static_cast<std::uintmax_t>(info.st_size) > kLargestFile) {
    return Fail(file + ": is " + std::to_string(info.st_size) +
                " bytes; korvane-defs reads settings files of at most " +
                std::to_string(kLargestFile) + " bytes (64 MiB)");
  }
  TextFileRead read = ReadTextFile(file, kLargestFile);
  if (read.status != TextFileRead::Status::Read) {
    return Fail(file + ": cannot be read: " +
                (read.status == TextFileRead::Status::Missing ? "no such file" : read.reason));
  }
  std::optional<std::string> loneCr = LoneCarriageReturns(read.text);
  const ProfileSnapshot profile(std::move(read));
  Section section = ReadSection(profile);
  section.settings = SettingsWarnings(profile);
  if (loneCr) section.fileWarnings.push_back(std::move(*loneCr));
  if (const std::optional<int> map = options.map) {
    if (*map >= static_cast<int>(section.sliders.size())) {
      return Fail("there is no SLIDER definition " + std::to_string(*map) + " (the file has " +
                  std::to_string(section.sliders.size()) + ")");
    }
    ControlSlot slot = options.slot;
    slot.Template = section.sliders[*map].tmpl;
    PrintMap(slot, options.axis);
  } else if (options.json) {
    PrintJson(section);
  } else {
    PrintListing(section);
  }
  // For scripts: any warning fails the check.
  return options.strict && !(section.warnings.empty() && section.fileWarnings.empty() &&
                             section.settings.empty())
             ? 1
             : 0;
}

int Main(int argc, char** argv) {
  const Options options = ReadArguments(argc, argv);
  if (!options.error.empty()) return Fail(options.error);
  switch (options.action) {
    case Options::Action::Help:
      std::puts(kUsage);
      return 0;
    case Options::Action::Version:
      std::puts(kVersion);
      return 0;
    case Options::Action::Check:
      break;
  }
  return Run(options);
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  try {
    return korvane::Main(argc, argv);
  } catch (const std::exception& e) {
    return korvane::Fail(e.what());
  }
}
