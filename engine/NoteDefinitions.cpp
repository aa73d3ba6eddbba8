// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NoteDefinitions.h"

#include <algorithm>
#include <optional>

#include "engine/Arpeggio.h"
#include "engine/DefinitionReader.h"
#include "engine/NoteNames.h"
#include "engine/Scales.h"
#include "services/SameName.h"

namespace korvane {

namespace {

constexpr std::array<std::pair<PlayMode, std::string_view>, 10> kKeywords{{
    {PlayMode::Note, "NOTE"},
    {PlayMode::Scale, "SCALE"},
    {PlayMode::Chord, "CHORD"},
    {PlayMode::Degree, "DEGREE"},
    {PlayMode::Shift, "SHIFT"},
    {PlayMode::Strum, "STRUM"},
    {PlayMode::Arpeggio, "ARPEGGIO"},
    {PlayMode::ArpRate, "ARPRATE"},
    {PlayMode::ArpGate, "ARPGATE"},
    {PlayMode::Tap, "TAP"},
}};

constexpr int kMaxOctaves = 8;
constexpr int kMaxChordInterval = 48;
constexpr int kMaxSpan = 4;  // an arpeggio's octaves
constexpr int kMinGate = 1, kMaxGate = 100;
constexpr int kMinSwing = 50, kMaxSwing = 75;
constexpr std::array<std::string_view, 3> kStrokeNames = {"Both", "Down", "Up"};

// The defaults a kind starts from where they differ from PlayParams' own.
void ModeDefaults(PlayMode mode, PlayParams& play) {
  if (mode == PlayMode::Strum) play.Velocity = kDepthVelocity;  // from the sweep's speed
  if (mode == PlayMode::ArpGate) {
    play.From = 10;
    play.To = 100;
  }
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

template <std::size_t N>
std::optional<std::size_t> Named(const std::array<std::string_view, N>& names,
                                 std::string_view word) {
  for (std::size_t i = 0; i < N; ++i) {
    if (SameName(names[i], word)) return i;
  }
  return std::nullopt;
}

// "Up, Down or Random": the names for a warning.
template <std::size_t N>
std::string Choices(const std::array<std::string_view, N>& names) {
  std::string text;
  for (std::size_t i = 0; i < N; ++i)
    text += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(names[i]);
  return text;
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

// A number, or for a NOTE "Depth" and for a SCALE "Push" (or "Depth", the same on a
// trigger): the velocity from how far the input is moved.
void ReadVelocity(Items& items, PlayParams& play, PlayMode mode) {
  if ((mode == PlayMode::Note || mode == PlayMode::Scale) && items.peek([&](std::string_view t) {
        return SameName(t, "Depth") || (mode == PlayMode::Scale && SameName(t, "Push"));
      })) {
    play.Velocity = mode == PlayMode::Scale ? kPushVelocity : kDepthVelocity;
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

// A note value item ("1/16", "1/8T").
std::uint8_t ReadNoteValue(Items& items, std::string_view item, std::uint8_t fallback) {
  const std::string_view name = items.next();
  if (const auto value = NoteValueNamed(name)) return *value;
  items.warn(std::string(item) + " " + Quoted(name) +
             " is no note value (4, 8, 16 or 32 for 1/4 to 1/32, with T for a triplet: 8T): it "
             "plays " +
             std::string(kNoteValues[fallback].word));
  return fallback;
}

// The items of the arpeggio's pattern; false for another item.
bool ReadPatternItem(Items& items, std::string_view item, PlayParams& play) {
  if (SameName(item, "Order")) {
    const std::string_view name = items.next();
    if (const auto order = Named(kArpOrderNames, name))
      play.Order = static_cast<ArpOrder>(*order);
    else
      items.warn("Order " + Quoted(name) + " is none of " + Choices(kArpOrderNames) +
                 ": it plays Up");
  } else if (SameName(item, "Rate")) {
    play.Rate = ReadNoteValue(items, item, play.Rate);
  } else if (SameName(item, "Gate")) {
    play.Gate = static_cast<std::uint8_t>(items.number(item, kMinGate, kMaxGate, play.Gate));
  } else if (SameName(item, "Octaves")) {
    play.Span = static_cast<std::uint8_t>(items.number(item, 1, kMaxSpan, play.Span));
  } else if (SameName(item, "Swing")) {
    play.Swing = static_cast<std::uint8_t>(items.number(item, kMinSwing, kMaxSwing, play.Swing));
  } else {
    return false;
  }
  return true;
}

void ReadItem(Items& items, std::string_view item, PlayMode mode, PlayParams& play) {
  const bool note = mode == PlayMode::Note, scale = mode == PlayMode::Scale,
             shift = mode == PlayMode::Shift, strum = mode == PlayMode::Strum,
             arpeggio = mode == PlayMode::Arpeggio, rate = mode == PlayMode::ArpRate,
             gate = mode == PlayMode::ArpGate;
  // An arpeggio holds a chord as a CHORD does.
  const bool chord = mode == PlayMode::Chord || arpeggio;
  const bool velocity = note || scale || chord || mode == PlayMode::Degree || strum;
  if ((note && SameName(item, "Note")) || ((scale || chord) && SameName(item, "Root"))) {
    play.Root = static_cast<std::uint8_t>(items.note(item, play.Root));
  } else if (strum && SameName(item, "Velocity") &&
             items.peek([](std::string_view t) { return SameName(t, "Speed"); })) {
    play.Velocity = kDepthVelocity;
  } else if (SameName(item, "Velocity") && velocity) {
    ReadVelocity(items, play, mode);
  } else if (mode == PlayMode::Chord && SameName(item, "Play")) {
    const std::string_view how = items.next();
    if (SameName(how, "Press") || SameName(how, "Strum")) {
      play.ForStrum = SameName(how, "Strum");
    } else {
      items.warn("Play " + Quoted(how) + " is neither Press nor Strum: the press plays it");
    }
  } else if (strum && SameName(item, "Ring")) {
    play.Ring = true;
  } else if (strum && SameName(item, "Strokes")) {
    const std::string_view name = items.next();
    if (const auto strokes = Named(kStrokeNames, name))
      play.Strokes = static_cast<StrumStrokes>(*strokes);
    else
      items.warn("Strokes " + Quoted(name) + " is none of " + Choices(kStrokeNames) +
                 ": both strike");
  } else if (arpeggio && ReadPatternItem(items, item, play)) {
  } else if (rate && (SameName(item, "From") || SameName(item, "To"))) {
    std::uint8_t& end = SameName(item, "From") ? play.From : play.To;
    end = ReadNoteValue(items, item, end);
  } else if (gate && (SameName(item, "From") || SameName(item, "To"))) {
    std::uint8_t& end = SameName(item, "From") ? play.From : play.To;
    end = static_cast<std::uint8_t>(items.number(item, kMinGate, kMaxGate, end));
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
  } else if ((mode == PlayMode::Chord || mode == PlayMode::Arpeggio) && !play.OnDegree) {
    if (play.ChordCount == 0) {
      warnings.push_back("the chord has no notes: the button plays nothing");
    } else {
      const int top =
          play.Root + *std::max_element(play.Chord.begin(), play.Chord.begin() + play.ChordCount);
      const int span = mode == PlayMode::Arpeggio ? play.Span : 1;
      if (top > 127) {
        warnings.push_back("the chord reaches note " + std::to_string(top) +
                           ": its notes above G9 (127) are silent");
      } else if (top + 12 * (span - 1) > 127) {
        warnings.push_back("over " + std::to_string(span) + " octaves the arpeggio reaches note " +
                           std::to_string(top + 12 * (span - 1)) +
                           ": its notes above G9 (127) are passed over");
      }
    }
  } else if ((mode == PlayMode::ArpRate || mode == PlayMode::ArpGate) && play.From == play.To) {
    warnings.push_back("From and To are the same: the axis plays that one " +
                       std::string(mode == PlayMode::ArpRate ? "note value" : "gate"));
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
  ModeDefaults(mode, tmpl.Play);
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

ControllerTemplate PlayDefaults(PlayMode mode) {
  ControllerTemplate tmpl;
  tmpl.Mode = mode;
  ModeDefaults(mode, tmpl.Play);
  return tmpl;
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
      add("Velocity", p.Velocity == kPushVelocity ? "Push" : std::to_string(p.Velocity));
      if (!p.Legato) add("Play", "Point");
      if (p.Angle) add("Pick", "Angle");
      break;
    }
    case PlayMode::Chord:
    case PlayMode::Arpeggio: {
      const std::string_view chord = ChordName(p);
      if (!p.OnDegree) add("Root", noteText(p.Root));
      if (!chord.empty()) {
        add("Chord", std::string(chord));
      } else {
        intervals(p.Chord.data(), p.ChordCount);
      }
      if (mode == PlayMode::Chord) {
        add("Velocity", std::to_string(p.Velocity));
        if (p.ForStrum) add("Play", "Strum");
        break;
      }
      // Only what differs from the defaults, so that a long name still fits the line.
      if (p.Velocity != defaults.Velocity) add("Velocity", std::to_string(p.Velocity));
      if (p.Order != defaults.Order)
        add("Order", std::string(kArpOrderNames[static_cast<std::size_t>(p.Order)]));
      if (p.Rate != defaults.Rate)
        add("Rate", std::string(kNoteValues[p.Rate % kNoteValueCount].word));
      if (p.Gate != defaults.Gate) add("Gate", std::to_string(p.Gate));
      if (p.Span != defaults.Span) add("Octaves", std::to_string(p.Span));
      if (p.Swing != defaults.Swing) add("Swing", std::to_string(p.Swing));
      break;
    }
    case PlayMode::Strum:
      add("Velocity", p.Velocity == kDepthVelocity ? "Speed" : std::to_string(p.Velocity));
      if (p.Strokes != StrumStrokes::Both)
        add("Strokes", std::string(kStrokeNames[static_cast<std::size_t>(p.Strokes)]));
      if (p.Ring) line += " Ring";
      break;
    case PlayMode::ArpRate:
      add("From", std::string(kNoteValues[p.From % kNoteValueCount].word));
      add("To", std::string(kNoteValues[p.To % kNoteValueCount].word));
      break;
    case PlayMode::ArpGate:
      add("From", std::to_string(p.From));
      add("To", std::to_string(p.To));
      break;
    case PlayMode::Tap:
      break;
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
             (p.Velocity == kPushVelocity ? "velocity from the push" : velocity) + ", " +
             (p.Legato ? "legato" : "pointing for DEGREE buttons") +
             (p.Angle ? ", by the stick's direction" : "");
    }
    case PlayMode::Chord: {
      const std::string_view chord = ChordName(p);
      std::string notes;
      for (int i = 0; i < p.ChordCount; ++i) notes += (i ? " " : "") + std::to_string(p.Chord[i]);
      const std::string strum = p.ForStrum ? ", for a STRUM axis to strum" : "";
      if (p.OnDegree) {
        return std::string(p.ChordCount == 3 ? "The scale's triad" : "The scale's chord") +
               " on the degree the scale axis points at, " + velocity + strum;
      }
      return "Chord " + (chord.empty() ? "(" + notes + ")" : std::string(chord)) + " on " +
             NoteName(p.Root) + ", " + velocity + strum;
    }
    case PlayMode::Degree:
      return "The degree the scale axis points at, " + velocity;
    case PlayMode::Strum: {
      const std::string strokes = p.Strokes == StrumStrokes::Both ? "both ways"
                                  : p.Strokes == StrumStrokes::Down
                                      ? "on the down stroke (low to high)"
                                      : "on the up stroke (high to low)";
      return "Strums the chord a held Play Strum chord chooses, " + strokes + ", " +
             (p.Velocity == kDepthVelocity ? std::string("velocity from the sweep's speed")
                                           : velocity) +
             (p.Ring ? "; the notes ring until the next strum"
                     : "; the notes end at the chord's release");
    }
    case PlayMode::Arpeggio: {
      const std::string_view chord = ChordName(p);
      std::string notes;
      for (int i = 0; i < p.ChordCount; ++i) notes += (i ? " " : "") + std::to_string(p.Chord[i]);
      const std::string what =
          p.OnDegree ? std::string("the scale's chord on the degree the scale axis points at")
                     : (chord.empty() ? "(" + notes + ")" : std::string(chord)) + " on " +
                           NoteName(p.Root);
      std::string order = Lowered(kArpOrderNames[static_cast<std::size_t>(p.Order)]);
      if (p.Order == ArpOrder::UpDown) order = "up and down";
      if (p.Order == ArpOrder::Played) order = "as played";
      std::string text = "Arpeggio of " + what + ", " + order + " in " +
                         std::string(kNoteValues[p.Rate % kNoteValueCount].label) +
                         " notes, gate " + std::to_string(p.Gate) + "%, over " +
                         std::to_string(p.Span) + " octave" + (p.Span == 1 ? "" : "s");
      if (p.Swing != 50) text += ", swing " + std::to_string(p.Swing) + "%";
      return text + ", " + velocity;
    }
    case PlayMode::ArpRate:
      return "The arpeggio's note value, " +
             std::string(kNoteValues[p.From % kNoteValueCount].label) + " to " +
             std::string(kNoteValues[p.To % kNoteValueCount].label) + " over the travel";
    case PlayMode::ArpGate:
      return "The arpeggio's gate, " + std::to_string(p.From) + "% to " + std::to_string(p.To) +
             "% of a step over the travel";
    case PlayMode::Tap:
      return "Taps the tempo: from the second tap on, the taps' pace sets it";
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
