// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StatusView.h"

#include <charconv>

#include "engine/TemplateOutput.h"

namespace korvane {

StatusText FormatStatus(std::int32_t value) {
  StatusText status{};
  const auto end = std::to_chars(status.text, status.text + sizeof status.text, value).ptr;
  status.length = static_cast<std::uint8_t>(end - status.text);
  return status;
}

void TellSent(StatusView& view, const ControlSlot& slot) {
  if (slot.Template.ByteCount == 0) return;
  int length = 0;
  view.messageSent(TemplateMessage(slot, 0, length));
}

}  // namespace korvane
