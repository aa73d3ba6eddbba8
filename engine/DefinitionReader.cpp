// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionReader.h"

#include <array>

#include "engine/Arithmetic.h"
#include "engine/NoteDefinitions.h"

namespace korvane {

std::string_view NextToken(std::string_view value, std::size_t& cursor) {
  while (cursor < value.size() && (value[cursor] == ' ' || value[cursor] == '=')) ++cursor;
  const std::size_t start = cursor;
  while (cursor < value.size() && !IsDelimiter(value[cursor])) ++cursor;
  return value.substr(start, cursor - start);
}

std::int32_t TokenNumber(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  std::uint32_t value = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c < '0' || c > '9' || value > 214748364u) break;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  const auto result = static_cast<std::int32_t>(value);
  if (i < token.size()) return result;  // stopped early: the sign is dropped
  return negative ? WrapNeg(result) : result;
}

DefinitionKind ReadDefinition(std::string_view value, ControllerTemplate& tmpl,
                              std::string_view& name) {
  if (value.size() >= kDefinitionBufferSize) value = value.substr(0, kDefinitionBufferSize - 1);
  std::size_t cursor = 0;
  const std::string_view keyword = NextToken(value, cursor);
  const DefinitionKind kind = keyword == "SLIDER"   ? DefinitionKind::Slider
                              : keyword == "BUTTON" ? DefinitionKind::Button
                                                    : DefinitionKind::None;
  if (kind == DefinitionKind::None) return kind;

  tmpl = ControllerTemplate{};
  name = NextToken(value, cursor);
  int position = 0;
  for (std::string_view item = NextToken(value, cursor); !item.empty();
       item = NextToken(value, cursor)) {
    switch (item.front()) {
      case 'B':
        tmpl.Bottom = TokenNumber(NextToken(value, cursor));
        continue;
      case 'T':
        tmpl.Top = TokenNumber(NextToken(value, cursor));
        continue;
      default:
        break;
    }
    // Positions after the eleventh have no place in the template: they are dropped.
    if (position >= kTemplateBytes) continue;
    if (item.front() == 'L') {
      tmpl.LowSlot = static_cast<std::uint8_t>(position);
    } else if (item.front() == 'H') {
      tmpl.HighSlot = static_cast<std::uint8_t>(position);
    } else {
      tmpl.Bytes[position] = static_cast<std::uint8_t>(TokenNumber(item));
    }
    ++position;
  }
  tmpl.ByteCount = static_cast<std::uint8_t>(position);
  tmpl.HalfSpan = WrapSub(tmpl.Top, tmpl.Bottom) / 2;
  return kind;
}

DefinitionCounts ReadControllerDefinitions(const ProfileReader& read,
                                           TemplateTable& sliderTemplates,
                                           TemplateTable& buttonTemplates,
                                           ControllerListSink& lists) {
  DefinitionCounts counts;
  std::array<bool, kLastDefinitionKey + 1> playing{};
  for (int key = 1; key <= kLastDefinitionKey; ++key) {
    const std::string value = read(kControllersSection, std::to_string(key), kDefinitionBufferSize);
    ControllerTemplate tmpl;
    std::string_view name;
    switch (ReadDefinition(value, tmpl, name)) {
      case DefinitionKind::Slider:
        sliderTemplates[counts.sliders++] = tmpl;
        lists.appendController(ControllerList::HorizontalAxis, name);
        lists.appendController(ControllerList::VerticalAxis, name);
        break;
      case DefinitionKind::Button:
        buttonTemplates[counts.buttons++] = tmpl;
        lists.appendController(ControllerList::Button1, name);
        lists.appendController(ControllerList::Button2, name);
        break;
      case DefinitionKind::None:
        playing[key] = ReadPlayDefinition(value, tmpl, name) != PlayMode::Message;
        break;
    }
  }
  // The note-playing definitions after every SLIDER and BUTTON, so that the list places an
  // old reader gives (and old files store) stay as they were.
  for (int key = 1; key <= kLastDefinitionKey; ++key) {
    if (!playing[key]) continue;
    const std::string value =
        read(kControllersSection, std::to_string(key), kPlayDefinitionBufferSize);
    ControllerTemplate tmpl;
    std::string_view name;
    const PlayMode mode = ReadPlayDefinition(value, tmpl, name);
    if (OnAxisLists(mode) && counts.sliders < kTemplateCount) {
      sliderTemplates[counts.sliders++] = tmpl;
      lists.appendController(ControllerList::HorizontalAxis, name);
      lists.appendController(ControllerList::VerticalAxis, name);
    }
    if (OnButtonLists(mode) && counts.buttons < kTemplateCount) {
      buttonTemplates[counts.buttons++] = tmpl;
      lists.appendController(ControllerList::Button1, name);
      lists.appendController(ControllerList::Button2, name);
    }
  }
  return counts;
}

}  // namespace korvane
