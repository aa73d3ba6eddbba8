// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NoteDefinitions.h"

#include <algorithm>
#include <optional>

#include "engine/DefinitionReader.h"
#include "engine/NoteNames.h"
#include "engine/Scales.h"
#include "services/SameName.h"

namespace korvane {

namespace {

constexpr std::array<std::pair<PlayMode, std::string_view>, 5> kKeywords{{
    {PlayMode::Note, "NOTE"},
    {PlayMode::Scale, "SCALE"},
    {PlayMode::Chord, "CHORD"},
    {PlayMode::Degree, "DEGREE"},
    {PlayMode::Shift, "SHIFT"},
}};

constexpr int kMaxOctaves = 8;
constexpr int kMaxChordInterval = 48;

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// A plain decimal number with an optional sign, or nothing.
std::optional<int> Number(std::string_view token) {
  std::size_t i = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
  if (i == token.size() || token.size() > 6) return std::nullopt;
  int value = 0;
  for (std::size_t k = i; k < token.size(); ++k) {
    if (token[k] < '0' || token[k] > '9') return std::nullopt;
    value = value * 10 + (token[k] - '0');
  }
  return token[0] == '-' ? -value : value;
}

// A note as a definition writes it: a number, a name, or a name with 's' for sharp ("Cs4"),
// since '#' ends the definition.
std::optional<int> Note(std::string_view token) {
  if (token.size() >= 3 && (token[1] == 's' || token[1] == 'S')) {
    std::string sharp(token);
    sharp[1] = '#';
    return ParseNote(sharp);
  }
  return ParseNote(token);
}

// The items of one definition, with the words they take.
class Items {
 public:
  Items(std::string_view value, std::size_t cursor, std::string_view keyword,
        std::vector<std::string>* warnings)
      : value_(value), cursor_(cursor), keyword_(keyword), warnings_(warnings) {}

  std::string_view next() { return NextToken(value_, cursor_); }
  // The next token when `accept` takes it; else the cursor stays.
  template <typename Accept>
  bool peek(Accept accept) {
    std::size_t before = cursor_;
    const std::string_view token = NextToken(value_, cursor_);
    if (!token.empty() && accept(token)) return true;
    cursor_ = before;
    return false;
  }
  void warn(std::string text) {
    if (warnings_) warnings_->push_back(std::move(text));
  }
  // The value of `item`, limited to `low`-`high`; `fallback` when it is none.
  int number(std::string_view item, int low, int high, int fallback) {
    const std::string_view token = next();
    const auto n = Number(token);
    if (!n) {
      warn(std::string(item) + " needs a number, not " + Quoted(token) + ": it stays " +
           std::to_string(fallback));
      return fallback;
    }
    if (*n < low || *n > high) {
      const int limited = std::clamp(*n, low, high);
      warn(std::string(item) + " " + std::to_string(*n) + " is outside " + std::to_string(low) +
           " to " + std::to_string(high) + ": it plays as " + std::to_string(limited));
      return limited;
    }
    return *n;
  }
  int note(std::string_view item, int fallback) {
    const std::string_view token = next();
    if (const auto n = Note(token)) return *n;
    warn(std::string(item) + " " + Quoted(token) +
         " is no note (C-1 to G9, or 0 to 127; Cs4 for C sharp): it plays " + NoteName(fallback));
    return fallback;
  }
  std::string_view keyword() const { return keyword_; }

 private:
  std::string_view value_;
  std::size_t cursor_;
  std::string_view keyword_;
  std::vector<std::string>* warnings_;
};

void ReadVelocity(Items& items, PlayParams& play, bool depthAllowed) {
  if (depthAllowed && items.peek([](std::string_view t) { return SameName(t, "Depth"); })) {
    play.Velocity = kDepthVelocity;
    return;
  }
  play.Velocity = static_cast<std::uint8_t>(items.number("Velocity", 1, 127, play.Velocity));
}

// "Intervals a b c": the numbers that follow, each `low` to `high`, at most `room` kept.
int ReadIntervals(Items& items, int high, std::uint8_t* out, int room) {
  int count = 0;
  std::optional<int> n;
  while (items.peek([&](std::string_view t) { return (n = Number(t)).has_value(); })) {
    if (*n < 0 || *n > high) {
      items.warn("interval " + std::to_string(*n) + " is outside 0 to " + std::to_string(high) +
                 ": it is passed over");
      continue;
    }
    if (count == room) {
      items.warn("more than " + std::to_string(room) + " intervals: " + std::to_string(*n) +
                 " is passed over");
      continue;
    }
    out[count++] = static_cast<std::uint8_t>(*n);
  }
  return count;
}

void ReadItem(Items& items, std::string_view item, PlayMode mode, PlayParams& play) {
  const bool note = mode == PlayMode::Note, scale = mode == PlayMode::Scale,
             chord = mode == PlayMode::Chord, shift = mode == PlayMode::Shift;
  if ((note && SameName(item, "Note")) || ((scale || chord) && SameName(item, "Root"))) {
    play.Root = static_cast<std::uint8_t>(items.note(item, play.Root));
  } else if (SameName(item, "Velocity") && !shift) {
    ReadVelocity(items, play, note);
  } else if (note && SameName(item, "Threshold")) {
    play.Threshold = static_cast<std::uint8_t>(items.number(item, 1, 99, play.Threshold));
  } else if (scale && SameName(item, "Scale")) {
    const std::string_view name = items.next();
    if (const auto s = ScaleNamed(name)) {
      play.ScaleMask = s->mask;
    } else {
      items.warn("scale " + Quoted(name) + " is unknown: Major is played");
    }
  } else if (scale && SameName(item, "Octaves")) {
    play.Octaves = static_cast<std::uint8_t>(items.number(item, 1, kMaxOctaves, play.Octaves));
  } else if (scale && SameName(item, "Play")) {
    const std::string_view how = items.next();
    if (SameName(how, "Legato") || SameName(how, "Point")) {
      play.Legato = SameName(how, "Legato");
    } else {
      items.warn("Play " + Quoted(how) + " is neither Legato nor Point: Legato is played");
    }
  } else if (scale && SameName(item, "Pick")) {
    const std::string_view how = items.next();
    if (SameName(how, "Axis") || SameName(how, "Angle")) {
      play.Angle = SameName(how, "Angle");
    } else {
      items.warn("Pick " + Quoted(how) + " is neither Axis nor Angle: the axis picks");
    }
  } else if (scale && SameName(item, "Intervals")) {
    std::array<std::uint8_t, 12> steps{};
    const int count = ReadIntervals(items, 11, steps.data(), 12);
    std::uint16_t mask = 1;  // the root is always in the scale
    for (int i = 0; i < count; ++i) mask = static_cast<std::uint16_t>(mask | (1u << steps[i]));
    play.ScaleMask = mask;
  } else if (chord && SameName(item, "Chord")) {
    const std::string_view name = items.next();
    if (const auto c = ChordNamed(name)) {
      play.ChordCount = c->count;
      play.Chord = c->intervals;
      play.OnDegree = c->onDegree;
    } else {
      items.warn("chord " + Quoted(name) + " is unknown: Major is played");
    }
  } else if (chord && SameName(item, "Intervals")) {
    play.Chord = {};
    play.OnDegree = false;
    play.ChordCount = static_cast<std::uint8_t>(
        ReadIntervals(items, kMaxChordInterval, play.Chord.data(), kMaxChordNotes));
  } else if (shift && SameName(item, "Octave")) {
    play.OctaveShift =
        static_cast<std::int8_t>(items.number(item, -kShiftOctaves, kShiftOctaves, 0));
  } else if (shift && SameName(item, "Transpose")) {
    play.Transpose =
        static_cast<std::int8_t>(items.number(item, -kShiftSemitones, kShiftSemitones, 0));
  } else if (shift && SameName(item, "Reset")) {
    play.Reset = true;
  } else {
    items.warn(Quoted(item) + " is no item of " + std::string(items.keyword()) +
               ": it is passed over");
  }
}

void CheckPlayable(PlayMode mode, const PlayParams& play, std::vector<std::string>& warnings) {
  if (mode == PlayMode::Scale) {
    const int top = ScaleNote(play.Root, play.ScaleMask, ScaleDegrees(play) - 1);
    if (top > 127) {
      warnings.push_back("the range from " + NoteName(play.Root) + " over " +
                         std::to_string(play.Octaves) + " octaves reaches note " +
                         std::to_string(top) + ": the degrees above G9 (127) are silent");
    }
  } else if (mode == PlayMode::Chord && !play.OnDegree) {
    if (play.ChordCount == 0) {
      warnings.push_back("the chord has no notes: the button plays nothing");
    } else {
      const int top =
          play.Root + *std::max_element(play.Chord.begin(), play.Chord.begin() + play.ChordCount);
      if (top > 127) {
        warnings.push_back("the chord reaches note " + std::to_string(top) +
                           ": its notes above G9 (127) are silent");
      }
    }
  } else if (mode == PlayMode::Shift && play.OctaveShift == 0 && play.Transpose == 0 &&
             !play.Reset) {
    warnings.push_back("the SHIFT shifts nothing: give Octave, Transpose or Reset");
  }
}

}  // namespace

std::string_view PlayKeyword(PlayMode mode) {
  for (const auto& [m, word] : kKeywords) {
    if (m == mode) return word;
  }
  return {};
}

PlayMode ReadPlayDefinition(std::string_view value, ControllerTemplate& tmpl,
                            std::string_view& name, std::vector<std::string>* warnings) {
  if (value.size() >= kPlayDefinitionBufferSize)
    value = value.substr(0, kPlayDefinitionBufferSize - 1);
  std::size_t cursor = 0;
  const std::string_view keyword = NextToken(value, cursor);
  PlayMode mode = PlayMode::Message;
  for (const auto& [m, word] : kKeywords) {
    if (keyword == word) mode = m;
  }
  if (mode == PlayMode::Message) return mode;

  tmpl = ControllerTemplate{};
  tmpl.Mode = mode;
  name = NextToken(value, cursor);
  // The lists hold names as long as a SLIDER's can be.
  if (name.size() > kLongestPlayName) {
    if (warnings) {
      warnings->push_back("the name is " + std::to_string(name.size()) +
                          " characters long: the lists show its first " +
                          std::to_string(kLongestPlayName));
    }
    name = name.substr(0, kLongestPlayName);
  }
  Items items(value, cursor, keyword, warnings);
  for (std::string_view item = items.next(); !item.empty(); item = items.next())
    ReadItem(items, item, mode, tmpl.Play);
  if (warnings) CheckPlayable(mode, tmpl.Play, *warnings);
  return mode;
}

std::string PlayDefinitionLine(std::string_view name, const ControllerTemplate& tmpl) {
  const PlayMode mode = tmpl.Mode;
  const PlayParams& p = tmpl.Play;
  const PlayParams defaults;
  std::string line = std::string(PlayKeyword(mode)) + " " + std::string(name);
  auto add = [&line](std::string_view item, const std::string& v) {
    line += " " + std::string(item) + " " + v;
  };
  auto noteText = [](int n) {
    std::string text = NoteName(n);
    std::replace(text.begin(), text.end(), '#', 's');
    return text;
  };
  auto intervals = [&line](const std::uint8_t* values, int count) {
    line += " Intervals";
    for (int i = 0; i < count; ++i) line += " " + std::to_string(values[i]);
  };
  switch (mode) {
    case PlayMode::Note:
      add("Note", noteText(p.Root));
      add("Velocity", p.Velocity == kDepthVelocity ? "Depth" : std::to_string(p.Velocity));
      if (p.Threshold != defaults.Threshold) add("Threshold", std::to_string(p.Threshold));
      break;
    case PlayMode::Scale: {
      add("Root", noteText(p.Root));
      const std::string_view scale = ScaleName(p.ScaleMask);
      if (!scale.empty()) {
        add("Scale", std::string(scale));
      } else {
        std::array<std::uint8_t, 12> steps{};
        int count = 0;
        for (int s = 0; s < 12; ++s) {
          if ((p.ScaleMask >> s) & 1u) steps[count++] = static_cast<std::uint8_t>(s);
        }
        intervals(steps.data(), count);
      }
      add("Octaves", std::to_string(p.Octaves));
      add("Velocity", std::to_string(p.Velocity));
      if (!p.Legato) add("Play", "Point");
      if (p.Angle) add("Pick", "Angle");
      break;
    }
    case PlayMode::Chord: {
      const std::string_view chord = ChordName(p);
      if (!p.OnDegree) add("Root", noteText(p.Root));
      if (!chord.empty()) {
        add("Chord", std::string(chord));
      } else {
        intervals(p.Chord.data(), p.ChordCount);
      }
      add("Velocity", std::to_string(p.Velocity));
      break;
    }
    case PlayMode::Degree:
      add("Velocity", std::to_string(p.Velocity));
      break;
    case PlayMode::Shift:
      if (p.Reset) line += " Reset";
      if (p.OctaveShift != 0) add("Octave", std::to_string(p.OctaveShift));
      if (p.Transpose != 0) add("Transpose", std::to_string(p.Transpose));
      break;
    case PlayMode::Message:
      break;
  }
  return line;
}

std::string DescribePlay(const ControllerTemplate& tmpl) {
  const PlayParams& p = tmpl.Play;
  const std::string velocity = p.Velocity == kDepthVelocity
                                   ? "velocity from the depth"
                                   : "velocity " + std::to_string(p.Velocity);
  switch (tmpl.Mode) {
    case PlayMode::Note:
      return "Note " + NoteLabel(p.Root) + ", " + velocity + "; on an axis past " +
             std::to_string(p.Threshold) + "% of its travel";
    case PlayMode::Scale: {
      const std::string_view scale = ScaleName(p.ScaleMask);
      return "Scale " + (scale.empty() ? std::string("of your intervals") : std::string(scale)) +
             " from " + NoteName(p.Root) + " over " + std::to_string(p.Octaves) + " octave" +
             (p.Octaves == 1 ? "" : "s") + " (" + std::to_string(ScaleDegrees(p)) + " degrees), " +
             velocity + ", " + (p.Legato ? "legato" : "pointing for DEGREE buttons") +
             (p.Angle ? ", by the stick's direction" : "");
    }
    case PlayMode::Chord: {
      const std::string_view chord = ChordName(p);
      std::string notes;
      for (int i = 0; i < p.ChordCount; ++i) notes += (i ? " " : "") + std::to_string(p.Chord[i]);
      if (p.OnDegree) {
        return std::string(p.ChordCount == 3 ? "The scale's triad" : "The scale's chord") +
               " on the degree the scale axis points at, " + velocity;
      }
      return "Chord " + (chord.empty() ? "(" + notes + ")" : std::string(chord)) + " on " +
             NoteName(p.Root) + ", " + velocity;
    }
    case PlayMode::Degree:
      return "The degree the scale axis points at, " + velocity;
    case PlayMode::Shift: {
      std::string text = p.Reset ? "Back to no shift" : "Shift";
      if (p.OctaveShift != 0)
        text += std::string(", ") + (p.OctaveShift > 0 ? "+" : "") + std::to_string(p.OctaveShift) +
                " octave" + (p.OctaveShift == 1 || p.OctaveShift == -1 ? "" : "s");
      if (p.Transpose != 0)
        text += std::string(", ") + (p.Transpose > 0 ? "+" : "") + std::to_string(p.Transpose) +
                " semitone" + (p.Transpose == 1 || p.Transpose == -1 ? "" : "s");
      return text + " for the next notes";
    }
    case PlayMode::Message:
      break;
  }
  return {};
}

}  // namespace korvane
