// SPDX-License-Identifier: GPL-3.0-or-later
// Templates and slots made from definition lines, as the user writes them in the settings
// file's [Controllers] section, through the program's own reader: a test states what it
// plays in the words the user would use.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionReader.h"

namespace korvane::test {

inline ControllerTemplate Definition(std::string_view line) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_NE(ReadDefinition(line, t, name), DefinitionKind::None) << line;
  return t;
}

// A slot playing `line` on `channel` (0 to 15); its other settings as a new slot has them.
inline ControlSlot Slot(std::string_view line, std::uint8_t channel = 0) {
  ControlSlot slot;
  slot.Template = Definition(line);
  slot.Channel = channel;
  return slot;
}

}  // namespace korvane::test
