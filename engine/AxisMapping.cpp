// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AxisMapping.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "engine/Arithmetic.h"
#include "engine/NotePlayer.h"
#include "engine/PlayingOptions.h"
#include "engine/Solo.h"
#include "engine/TemplateOutput.h"

namespace korvane {

namespace {

constexpr std::int32_t kMiddlePosition = 32768;

// The stepped curve at d = p - HalfSpan. Each quotient is formed before it is
// multiplied, so the value moves in steps.
std::int32_t SteppedValue(std::int32_t d, const ControlSlot& slot, Axis axis) {
  const ControllerTemplate& t = slot.Template;
  const std::int32_t full = WrapMul(2, t.HalfSpan);
  const std::int32_t offCenter = 5 - static_cast<std::int32_t>(slot.Center);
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

std::int32_t SteppedAt(std::uint16_t position, const ControlSlot& slot, Axis axis) {
  // 14 bits when the template has a high place, else 7.
  const auto p =
      static_cast<std::int32_t>(slot.Template.HighSlot != 0 ? position >> 2 : position >> 9);
  return SteppedValue(WrapSub(p, slot.Template.HalfSpan), slot, axis);
}

// Top - Bottom, at least 0 and at most what a value can hold.
std::int64_t FineSpan(const ControllerTemplate& t) {
  return std::clamp<std::int64_t>(std::int64_t{t.Top} - t.Bottom, 0, INT32_MAX);
}

// The same curve as the stepped one, in exact fractions: the middle of the travel gives
// Center tenths of the span, and the gain is Sensitivity tenths plus |5 - Center| fifths,
// so range 10 at centre 5 sweeps Bottom to Top over the whole travel, each value on an
// equal share of it. `offset` is the position less the middle, -32768 to 32767. All
// products stay below 2^58.
std::int32_t FineValue(std::int32_t offset, const ControlSlot& slot) {
  const ControllerTemplate& t = slot.Template;
  const std::int64_t span = FineSpan(t);
  const std::int64_t values = span + 1;
  const std::int64_t center = slot.Center;
  const std::int64_t offCenter = center > 5 ? center - 5 : 5 - center;
  const std::int64_t gainTenths = slot.Sensitivity + 2 * offCenter;
  const std::int64_t numerator = values * center * 65536 + gainTenths * values * offset;
  constexpr std::int64_t kDenominator = 10 * 65536;
  // Division rounding down, also below zero, so every value gets an equal share.
  std::int64_t v = numerator / kDenominator;
  if (numerator % kDenominator < 0) --v;
  return static_cast<std::int32_t>(t.Bottom + std::clamp<std::int64_t>(v, 0, span));
}

// The value at the middle of the travel, whatever the reversal.
std::int32_t CenterValue(const ControlSlot& slot, Axis axis) {
  return slot.FineSteps ? FineValue(0, slot) : SteppedValue(0, slot, axis);
}

// Moves a position outside the dead zone so that the rest of the travel starts at the
// middle and still ends at 0 and 65535: no jump at the zone's edge.
std::uint16_t BeyondDeadZone(std::uint16_t position, std::uint32_t zone) {
  const std::uint32_t pos = position;
  if (pos > kMiddlePosition) {
    constexpr std::uint32_t kHalf = 65535 - kMiddlePosition;
    return static_cast<std::uint16_t>(kMiddlePosition +
                                      (pos - kMiddlePosition - zone) * kHalf / (kHalf - zone));
  }
  constexpr std::uint32_t kHalf = kMiddlePosition;
  return static_cast<std::uint16_t>(kMiddlePosition -
                                    (kMiddlePosition - pos - zone) * kHalf / (kHalf - zone));
}

}  // namespace

std::int32_t MappedValue(std::uint16_t position, const ControlSlot& slot, Axis axis) {
  position = CurvedPosition(position, slot.Curve, slot.CurveAmount);
  if (slot.FineSteps) return FineValue(position - kMiddlePosition, slot);
  return SteppedAt(position, slot, axis);
}

namespace {

bool InMiddleDeadZone(std::uint16_t position, const ControlSlot& slot) {
  const std::int32_t distance = position - kMiddlePosition;
  return slot.DeadZone != 0 && (distance < 0 ? -distance : distance) <= slot.DeadZone;
}

}  // namespace

std::uint16_t DepthFromRest(std::uint16_t position, const ControlSlot& slot) {
  if (slot.DeadZone == 0) return position;
  // The zone gives 0, the rest of the travel still ends at 65535.
  const std::uint32_t zone = std::min<std::uint32_t>(slot.DeadZone, 65534);
  return position <= zone
             ? 0
             : static_cast<std::uint16_t>((position - zone) * 65535u / (65535u - zone));
}

std::uint16_t StickPosition(std::uint16_t position, const ControlSlot& slot) {
  if (slot.RestsAtZero) {
    position = DepthFromRest(position, slot);
  } else if (InMiddleDeadZone(position, slot)) {
    return kMiddlePosition;
  } else if (slot.DeadZone != 0) {
    position = BeyondDeadZone(position, slot.DeadZone);
  }
  return slot.Reverse ? static_cast<std::uint16_t>(65535 - position) : position;
}

std::int32_t AxisValue(std::uint16_t position, const ControlSlot& slot, Axis axis) {
  if (!slot.RestsAtZero && InMiddleDeadZone(position, slot)) {
    // A curve moves the middle's value; the straight line keeps its own centre value.
    return CurvedPosition(kMiddlePosition, slot.Curve, slot.CurveAmount) == kMiddlePosition
               ? CenterValue(slot, axis)
               : MappedValue(kMiddlePosition, slot, axis);
  }
  return MappedValue(StickPosition(position, slot), slot, axis);
}

std::int32_t AxisMiddle(const ControlSlot& slot) {
  if (slot.RestsAtZero) {
    ControlSlot still = slot;
    still.DeadZone = 0;
    return AxisValue(0, still, Axis::Horizontal);
  }
  if (!slot.FineSteps) return slot.Template.HalfSpan;
  return static_cast<std::int32_t>(slot.Template.Bottom + (FineSpan(slot.Template) + 1) / 2);
}

bool SendAxisValue(MultimediaServices& services, MidiOutHandle out, std::int32_t v,
                   ControlSlot& slot, std::int32_t& lastValue, StatusText& shown,
                   StatusView& view) {
  if (v == lastValue) return false;
  lastValue = v;
  ControllerTemplate& t = slot.Template;
  if (t.LowSlot < kTemplateBytes) t.Bytes[t.LowSlot] = static_cast<std::uint8_t>(v & 0x7F);
  if (t.HighSlot != 0 && t.HighSlot < kTemplateBytes) {
    t.Bytes[t.HighSlot] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> 7) & 0x7F);
  }
  if (SendTemplate(services, out, slot)) TellSent(slot, view);
  shown = FormatStatus(WrapSub(v, AxisMiddle(slot)));
  return true;
}

namespace {

// Maps, filters, writes and sends one axis (axis `index`, 0 the main horizontal one), or
// plays its note-playing definition; true when a new value went out, whose status text is
// then in `shown`.
bool AxisStep(Records& records, unsigned index, std::uint16_t position, Axis axis,
              ControlSlot& slot, std::int32_t& lastValue, MultimediaServices& services,
              MidiOutHandle out, StatusText& shown, StatusView& view) {
  const SendingFrom from(slot);
  if (const auto played = PlayNoteAxis(records, services, out, index, position, slot, shown, view))
    return *played;
  if (slot.Stop) return false;
  if (slot.Rate) {  // the clock moves the value (TickRateAxes)
    slot.RateStick = StickPosition(position, slot);
    return false;
  }
  if (slot.SplitDefinition >= 0)
    return SplitStep(services, out, StickPosition(position, slot), axis, slot, lastValue, shown,
                     view);
  return SendAxisValue(services, out, AxisValue(position, slot, axis), slot, lastValue, shown,
                       view);
}

// An axis Solo holds silent: its position is kept, so that it plays on from there once
// Solo ends; the soloed angle scale on the other axis of its stick turns with it.
void SilentAxisMove(Records& records, MultimediaServices& services, MidiOutHandle out,
                    unsigned axis, std::uint16_t position, StatusView& view) {
  records.Play.Positions[axis] = position;
  const unsigned other = axis ^ 1u;
  ControlSlot* partner = other == 0   ? &records.xSlot
                         : other == 1 ? &records.ySlot
                         : records.further(InputKind::Axis, other)
                             ? &records.further(InputKind::Axis, other)->Slot
                             : nullptr;
  if (!partner || SoloSilenced(records, InputKind::Axis, other) ||
      partner->Template.Mode != PlayMode::Scale || !partner->Template.Play.Angle)
    return;
  const SendingFrom from(*partner);  // the soloed scale sends
  StatusText shown;
  if (PlayNoteAxis(records, services, out, other, records.Play.Positions[other], *partner, shown,
                   view)
          .value_or(false)) {
    if (other < kMainInputs)
      view.setStatusText(other == 0 ? StatusLabel::First : StatusLabel::Second, shown.view());
    else
      view.setInputStatus(InputKind::Axis, other, shown.view());
  }
}

}  // namespace

void JoyMove(Records& records, MultimediaServices& services, MidiOutHandle out,
             std::uint32_t lParam, StatusView& view) {
  if (out == 0) return;
  StatusText shown;
  const auto x = static_cast<std::uint16_t>(lParam & 0xFFFF);
  const auto y = static_cast<std::uint16_t>(lParam >> 16);
  records.Play.Positions[1] = y;  // the stick's angle
  if (SoloSilenced(records, InputKind::Axis, 0))
    SilentAxisMove(records, services, out, 0, x, view);
  else if (AxisStep(records, 0, x, Axis::Horizontal, records.xSlot, records.xLastValue, services,
                    out, shown, view))
    view.setStatusText(StatusLabel::First, shown.view());
  if (SoloSilenced(records, InputKind::Axis, 1))
    SilentAxisMove(records, services, out, 1, y, view);
  else if (AxisStep(records, 1, y, Axis::Vertical, records.ySlot, records.yLastValue, services, out,
                    shown, view))
    view.setStatusText(StatusLabel::Second, shown.view());
}

namespace {

void FurtherAxisStep(Records& records, MultimediaServices& services, MidiOutHandle out,
                     unsigned axis, FurtherInput& input, StatusView& view) {
  if (SoloSilenced(records, InputKind::Axis, axis)) {
    SilentAxisMove(records, services, out, axis, records.Play.Positions[axis], view);
    return;
  }
  StatusText shown;
  if (AxisStep(records, axis, records.Play.Positions[axis], Axis::Horizontal, input.Slot,
               input.LastValue, services, out, shown, view))
    view.setInputStatus(InputKind::Axis, axis, shown.view());
}

}  // namespace

void WaitAxisMove(Records& records, unsigned axis, std::uint16_t position) {
  if (!records.further(InputKind::Axis, axis)) return;
  records.Play.Positions[axis] = position;
  records.WaitingAxes |= std::uint32_t{1} << axis;
}

void JoyAxisMove(Records& records, MultimediaServices& services, MidiOutHandle out, unsigned axis,
                 std::uint16_t position, StatusView& view) {
  FurtherInput* input = records.further(InputKind::Axis, axis);
  if (out == 0 || !input) {
    records.WaitingAxes = 0;
    return;
  }
  // Every position of the read first, then each axis's step in order.
  records.Play.Positions[axis] = position;
  std::uint32_t waiting = std::exchange(records.WaitingAxes, 0) & ~(std::uint32_t{1} << axis);
  for (; waiting; waiting &= waiting - 1) {
    const auto other = static_cast<unsigned>(std::countr_zero(waiting));
    FurtherAxisStep(records, services, out, other, *records.further(InputKind::Axis, other), view);
  }
  FurtherAxisStep(records, services, out, axis, *input, view);
}

}  // namespace korvane
