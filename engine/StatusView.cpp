// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StatusView.h"

#include <algorithm>
#include <charconv>

#include "engine/TemplateOutput.h"

namespace korvane {

StatusText StatusText::Of(std::string_view text) {
  StatusText status;
  status.length = static_cast<std::uint8_t>(std::min(text.size(), sizeof status.text));
  std::copy_n(text.data(), status.length, status.text);
  return status;
}

StatusText FormatStatus(std::int32_t value) {
  StatusText status{};
  const auto end = std::to_chars(status.text, status.text + sizeof status.text, value).ptr;
  status.length = static_cast<std::uint8_t>(end - status.text);
  return status;
}

void TellSent(const ControlSlot& slot, StatusView& view) {
  if (slot.Template.ByteCount == 0) return;
  int length = 0;
  view.messageSent(TemplateMessage(slot, 0, length));
}

}  // namespace korvane
