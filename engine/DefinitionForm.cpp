// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionForm.h"

#include <cstdint>

#include "engine/MessageWords.h"
#include "engine/NoteNames.h"

namespace korvane {
namespace {

constexpr int kControlChange = 0xB0, kPitchBend = 0xE0, kChannelPressure = 0xD0,
              kPolyPressure = 0xA0, kNoteOn = 0x90, kProgramChange = 0xC0;

std::string Controller(int number) {
  const char* name = ControllerName(static_cast<unsigned>(number));
  return "CC " + std::to_string(number) + (name ? std::string(" ") + name : std::string());
}

// The message items of a typed form (not Raw).
std::string Items(const DefinitionForm& f) {
  const std::string n = std::to_string(f.number);
  switch (f.type) {
    case MessageType::ControlChange:
      return "176 " + n + " L";
    case MessageType::ControlChange14:
      return "176 " + n + " H 176 " + std::to_string(f.number + 32) + " L";
    case MessageType::PitchBend:
      return "224 L H";
    case MessageType::ChannelPressure:
      return "208 L";
    case MessageType::PolyPressure:
      return "160 " + n + " L";
    case MessageType::Note:
      return "144 " + n + " L";
    case MessageType::ProgramChange:
      return "192 " + n;
    case MessageType::Raw:
      return f.raw;
  }
  return {};
}

// The typed form that the template's bytes suggest, before it is checked to read back.
std::optional<MessageType> TypeOf(const ControllerTemplate& t, int& number) {
  const auto& b = t.Bytes;
  number = 0;
  if (t.ByteCount == 3 && b[0] == kPitchBend && t.LowSlot == 1 && t.HighSlot == 2)
    return MessageType::PitchBend;
  if (t.ByteCount == 2 && b[0] == kChannelPressure && t.LowSlot == 1)
    return MessageType::ChannelPressure;
  if (t.ByteCount == 2 && b[0] == kProgramChange) {
    number = b[1];
    return MessageType::ProgramChange;
  }
  if (t.ByteCount == 6 && b[0] == kControlChange && b[3] == kControlChange && t.HighSlot == 2 &&
      t.LowSlot == 5 && b[1] < 32 && b[4] == b[1] + 32) {
    number = b[1];
    return MessageType::ControlChange14;
  }
  if (t.ByteCount == 3 && t.LowSlot == 2 && t.HighSlot == 0 && b[1] < 128) {
    number = b[1];
    switch (b[0]) {
      case kControlChange:
        return MessageType::ControlChange;
      case kPolyPressure:
        return MessageType::PolyPressure;
      case kNoteOn:
        return MessageType::Note;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string RawItems(const ControllerTemplate& t) {
  std::string text;
  for (int i = 0; i < t.ByteCount; ++i) {
    if (i) text += ' ';
    if (i != 0 && i == t.LowSlot) {
      text += 'L';
    } else if (i != 0 && i == t.HighSlot) {
      text += 'H';
    } else {
      text += std::to_string(t.Bytes[i]);
    }
  }
  return text;
}

bool FitsKind(MessageType type, DefinitionKind kind) {
  switch (type) {
    case MessageType::ControlChange14:
    case MessageType::PitchBend:
      return kind == DefinitionKind::Slider;
    case MessageType::Note:
    case MessageType::ProgramChange:
      return kind == DefinitionKind::Button;
    default:
      return true;
  }
}

namespace {

// The length of the UTF-8 sequence at `at` when it is a control that would break or turn
// round the lists' text: C1 controls, the line and paragraph separators, the bidirectional
// marks, embeddings, overrides and isolates. 0 otherwise.
std::size_t ControlSequence(std::string_view s, std::size_t at) {
  auto byte = [&](std::size_t i) {
    return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u;
  };
  if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;  // C1
  if (byte(0) == 0xD8 && byte(1) == 0x9C) return 2;                     // arabic letter mark
  if (byte(0) == 0xE2 && byte(1) == 0x80 &&
      ((byte(2) >= 0x8E && byte(2) <= 0x8F) || (byte(2) >= 0xA8 && byte(2) <= 0xAE)))
    return 3;  // LRM, RLM, line and paragraph separators, LRE to RLO
  if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9)
    return 3;  // isolates
  return 0;
}

}  // namespace

std::string NameToken(std::string_view name) {
  std::string token;
  token.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (const std::size_t control = ControlSequence(name, i)) {
      token += '_';
      i += control;
    } else {
      token += IsDelimiter(name[i]) || c < 0x20 || c == 0x7F ? '_' : name[i];
      ++i;
    }
  }
  return token;
}

std::string DefinitionLine(const DefinitionForm& f) {
  std::string line = f.kind == DefinitionKind::Button ? "BUTTON" : "SLIDER";
  line += ' ' + NameToken(f.name);
  const std::string items = Items(f);
  if (!items.empty()) line += ' ' + items;
  // A program change has no value place, so its bounds would say nothing.
  if (f.type != MessageType::ProgramChange)
    line += " B " + std::to_string(f.bottom) + " T " + std::to_string(f.top);
  return line;
}

std::optional<DefinitionForm> FormOf(std::string_view value) {
  ControllerTemplate t;
  std::string_view name;
  const DefinitionKind kind = ReadDefinition(value, t, name);
  if (kind == DefinitionKind::None) return std::nullopt;
  DefinitionForm form;
  form.kind = kind;
  form.name = std::string(name);
  form.bottom = t.Bottom;
  form.top = t.Top;
  int number = 0;
  if (const auto type = TypeOf(t, number); type && FitsKind(*type, kind)) {
    form.type = *type;
    form.number = number;
    ControllerTemplate again;
    std::string_view ignored;
    ReadDefinition(DefinitionLine(form), again, ignored);
    if (again == t) return form;
  }
  form.type = MessageType::Raw;
  form.number = 0;
  form.raw = RawItems(t);
  return form;
}

std::string Describe(const DefinitionForm& f) {
  const std::string n = std::to_string(f.number);
  const std::string values = std::to_string(f.top) + " / " + std::to_string(f.bottom);
  const bool button = f.kind == DefinitionKind::Button;
  switch (f.type) {
    case MessageType::ControlChange:
      return Controller(f.number) + (button ? ", " + values : ", 7-bit");
    case MessageType::ControlChange14:
      return Controller(f.number) + ", 14-bit";
    case MessageType::PitchBend:
      return "Pitch bend, 14-bit";
    case MessageType::ChannelPressure:
      return "Channel pressure" + (button ? ", " + values : "");
    case MessageType::PolyPressure:
      return "Poly pressure, note " + NoteLabel(f.number) + (button ? ", " + values : "");
    case MessageType::Note:
      return "Note " + NoteLabel(f.number) + ", velocity " + values;
    case MessageType::ProgramChange:
      return "Program " + n;
    case MessageType::Raw:
      break;
  }
  // A button whose first byte is a gate sends nothing: it lets an axis play.
  const std::string first = f.raw.substr(0, f.raw.find(' '));
  if (button && (first == "255" || first == "254"))
    return std::string("Gate: the ") + (first == "255" ? "horizontal" : "vertical") +
           " axis plays while held";
  return "Bytes " + (f.raw.empty() ? std::string("(none)") : f.raw);
}

}  // namespace korvane
