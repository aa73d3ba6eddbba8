// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AxisMapping.h"

#include "engine/Arithmetic.h"
#include "engine/TemplateOutput.h"

namespace korvane {

std::int32_t AxisValue(std::uint16_t position, const ControlSlot& slot, Axis axis) {
  const ControllerTemplate& t = slot.Template;
  const std::uint32_t pos = slot.Reverse ? 65535u - position : position;
  // 14 bits when the template has a high place, else 7.
  const auto p = static_cast<std::int32_t>(t.HighSlot != 0 ? pos >> 2 : pos >> 9);
  const std::int32_t d = WrapSub(p, t.HalfSpan);
  const std::int32_t full = WrapMul(2, t.HalfSpan);
  const std::int32_t offCenter = 5 - static_cast<std::int32_t>(slot.Center);
  // Each quotient is formed before it is multiplied, so the value moves in steps.
  std::int32_t v = WrapMul(d / 10, slot.Sensitivity);
  v = WrapAdd(v, WrapMul(offCenter < 0 ? -offCenter : offCenter, d / 5));
  v = WrapAdd(v, WrapMul(full / 10, slot.Center));
  if (axis == Axis::Horizontal) {
    if (v < 0) v = 0;
    if (v > full) v = full;
  } else {
    if (v < 0) {
      v = 0;
    } else if (v > full) {
      v = full;
    }
  }
  return v;
}

namespace {

void AxisStep(std::uint16_t position, Axis axis, ControlSlot& slot, std::int32_t& lastValue,
              StatusLabel label, MultimediaServices& services, MidiOutHandle out,
              StatusView& view) {
  if (slot.Stop) return;
  const std::int32_t v = AxisValue(position, slot, axis);
  if (v == lastValue) return;
  lastValue = v;
  ControllerTemplate& t = slot.Template;
  if (t.LowSlot < kTemplateBytes) t.Bytes[t.LowSlot] = static_cast<std::uint8_t>(v & 0x7F);
  if (t.HighSlot != 0 && t.HighSlot < kTemplateBytes) {
    t.Bytes[t.HighSlot] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> 7) & 0x7F);
  }
  SendTemplate(slot, services, out);
  view.setStatusText(label, FormatStatus(WrapSub(v, t.HalfSpan)).view());
}

}  // namespace

void JoyMove(Records& records, MultimediaServices& services, MidiOutHandle out,
             std::uint32_t lParam, StatusView& view) {
  if (out == 0) return;
  AxisStep(static_cast<std::uint16_t>(lParam & 0xFFFF), Axis::Horizontal, records.xSlot,
           records.xLastValue, StatusLabel::Test, services, out, view);
  AxisStep(static_cast<std::uint16_t>(lParam >> 16), Axis::Vertical, records.ySlot,
           records.yLastValue, StatusLabel::Test1, services, out, view);
}

}  // namespace korvane
