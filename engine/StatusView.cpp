// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StatusView.h"

#include <charconv>

namespace korvane {

StatusText FormatStatus(std::int32_t value) {
  StatusText status{};
  const auto end = std::to_chars(status.text, status.text + sizeof status.text, value).ptr;
  status.length = static_cast<std::uint8_t>(end - status.text);
  return status;
}

}  // namespace korvane
