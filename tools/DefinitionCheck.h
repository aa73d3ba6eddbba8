// SPDX-License-Identifier: GPL-3.0-or-later
// Finds what the definition reader does silently that a musician may not expect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Warnings for one [Controllers] value, given whole (not cut at 79 characters).
std::vector<std::string> DefinitionWarnings(std::string_view value);

}  // namespace korvane
