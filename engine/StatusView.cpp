// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StatusView.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <utility>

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

namespace {

// This thread's listening ring and the slot that sends now. Thread-local: the engine runs
// on one thread per host, and a test's or a benchmark's other threads send unheard.
thread_local SentRing* tRing = nullptr;
thread_local SentOrigin tOrigin = SentOrigin::Other;
thread_local const ControlSlot* tFrom = nullptr;

}  // namespace

SentRing::SentRing() {
  if (!tRing) tRing = this;
}

SentRing::~SentRing() {
  if (tRing == this) tRing = nullptr;
}

void TellRing(std::uint32_t word) {
  if (!tRing) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  tRing->push(word, tOrigin, tFrom,
              std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

SendingFrom::SendingFrom(const ControlSlot& slot)
    : beforeOrigin_(std::exchange(tOrigin, SentOrigin::Input)),
      before_(std::exchange(tFrom, &slot)) {}

SendingFrom::SendingFrom(SentOrigin origin)
    : beforeOrigin_(std::exchange(tOrigin, origin)), before_(std::exchange(tFrom, nullptr)) {}

SendingFrom::~SendingFrom() {
  tOrigin = beforeOrigin_;
  tFrom = before_;
}

std::optional<InputRef> InputOfSlot(const Records& records, const ControlSlot* slot) {
  if (!slot) return std::nullopt;
  if (slot == &records.xSlot) return InputRef{InputKind::Axis, 0};
  if (slot == &records.ySlot) return InputRef{InputKind::Axis, 1};
  if (slot == &records.b1Slot) return InputRef{InputKind::Button, 0};
  if (slot == &records.b2Slot) return InputRef{InputKind::Button, 1};
  const auto find = [slot](const auto& inputs, InputKind kind,
                           unsigned first) -> std::optional<InputRef> {
    for (std::size_t i = 0; i < inputs.size(); ++i)
      if (&inputs[i].Slot == slot) return InputRef{kind, first + static_cast<unsigned>(i)};
    return std::nullopt;
  };
  if (auto found = find(records.furtherAxes, InputKind::Axis, kMainInputs)) return found;
  if (auto found = find(records.furtherButtons, InputKind::Button, kMainInputs)) return found;
  return find(records.hatDirections, InputKind::HatDirection, 0);
}

}  // namespace korvane
