// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the controller definitions of the [Controllers] section into the two template
// tables and the four controller lists. It reports nothing: what it cannot use it skips
// or reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/ControllerTemplate.h"

namespace korvane {

constexpr std::size_t kDefinitionBufferSize = 80;  // so at most 79 characters are seen
constexpr int kLastDefinitionKey = 127;
inline constexpr std::string_view kControllersSection = "Controllers";

// Gives the value of `key` in `section`, as a buffer of `bufferSize` characters would
// hold it (at most bufferSize - 1 characters); "" when the file, section or key is missing.
using ProfileReader = std::function<std::string(std::string_view section, std::string_view key,
                                                std::size_t bufferSize)>;

enum class ControllerList { HorizontalAxis, VerticalAxis, Button1, Button2 };

// Receives the definitions' names, in the order the lists show them.
class ControllerListSink {
 public:
  virtual void appendController(ControllerList list, std::string_view name) = 0;

 protected:
  ~ControllerListSink() = default;
};

// True for the characters that end a token.
constexpr bool IsDelimiter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == 0x00 || (u >= 0x20 && u <= 0x2A) || u == 0x2C || u == 0x2F ||
         (u >= 0x3A && u <= 0x3F);
}

// The next token of `value` from `cursor`, which it moves; empty at the end of the
// definition (end of value, a semicolon, or any other delimiter).
std::string_view NextToken(std::string_view value, std::size_t& cursor);

// A token read as a signed 32-bit number. Never fails: an optional sign, then decimal
// digits; a conversion stopped early (non-digit, or before a digit that would leave the
// range) gives the digits so far without the sign.
std::int32_t TokenNumber(std::string_view token);

enum class DefinitionKind { None, Slider, Button };

// Reads one definition (its first 79 characters) into `tmpl`, cleared first, and its
// name into `name`. Gives None, touching nothing, when the first token is neither
// SLIDER nor BUTTON.
DefinitionKind ReadDefinition(std::string_view value, ControllerTemplate& tmpl,
                              std::string_view& name);

struct DefinitionCounts {
  int sliders = 0;
  int buttons = 0;
};

// Keys 1 to 127 of [Controllers], in order: every SLIDER and BUTTON, then the note-playing
// definitions (engine/NoteDefinitions.h), NOTE into both kinds of list.
DefinitionCounts ReadControllerDefinitions(const ProfileReader& read,
                                           TemplateTable& sliderTemplates,
                                           TemplateTable& buttonTemplates,
                                           ControllerListSink& lists);

}  // namespace korvane
