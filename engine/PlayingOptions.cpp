// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PlayingOptions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/AxisMapping.h"
#include "engine/Solo.h"
#include "services/SameName.h"

namespace korvane {

namespace {

constexpr std::uint32_t kMiddle = 32768;
constexpr std::int64_t kRateEnd = std::int64_t{65535} << 16;

constexpr std::array<std::string_view, 4> kCurveNames = {"Linear", "Exponential", "Logarithmic",
                                                         "SCurve"};

// u^n for u in 0..1, n >= 1.
double Rise(double u, double n) {
  return std::pow(u, n);
}

}  // namespace

std::string_view CurveName(CurveKind kind) {
  return kCurveNames[static_cast<std::size_t>(kind) % kCurveNames.size()];
}

std::optional<CurveKind> CurveNamed(std::string_view name) {
  for (std::size_t i = 0; i < kCurveNames.size(); ++i) {
    if (SameName(name, kCurveNames[i])) return static_cast<CurveKind>(i);
  }
  return std::nullopt;
}

std::uint16_t CurvedPosition(std::uint16_t position, CurveKind kind, int amount) {
  amount = std::clamp(amount, 0, kMaxCurveAmount);
  if (kind == CurveKind::Linear || amount == 0) return position;
  const double n = 1.0 + 2.0 * amount / kMaxCurveAmount;
  const double u = position / 65535.0;
  double shaped = u;
  switch (kind) {
    case CurveKind::Exponential:
      shaped = Rise(u, n);
      break;
    case CurveKind::Logarithmic:
      shaped = 1.0 - Rise(1.0 - u, n);
      break;
    case CurveKind::SCurve:
      // Each half an exponential from its end, meeting at the middle.
      shaped = u < 0.5 ? 0.5 * Rise(2.0 * u, n) : 1.0 - 0.5 * Rise(2.0 * (1.0 - u), n);
      break;
    case CurveKind::Linear:
      break;
  }
  return static_cast<std::uint16_t>(std::lround(std::clamp(shaped, 0.0, 1.0) * 65535.0));
}

std::uint16_t HalfPosition(std::uint16_t position, bool upper) {
  const std::uint32_t pos = position;
  if (upper)
    return pos <= kMiddle ? 0 : static_cast<std::uint16_t>((pos - kMiddle) * 65535 / 32767);
  return pos >= kMiddle ? 0 : static_cast<std::uint16_t>((kMiddle - pos) * 65535 / kMiddle);
}

bool SplitStep(MultimediaServices& services, MidiOutHandle out, std::uint16_t position, Axis axis,
               ControlSlot& slot, std::int32_t& lastValue, StatusText& shown, StatusView& view) {
  // The lower half plays through a copy of the slot holding its definition, so that its
  // range, centre, curve and channel are the axis's own.
  ControlSlot lower = slot;
  lower.Template = slot.SplitTemplate;
  bool sent = SendAxisValue(services, out, MappedValue(HalfPosition(position, false), lower, axis),
                            lower, slot.SplitLastValue, shown, view);
  slot.SplitTemplate = lower.Template;
  sent |= SendAxisValue(services, out, MappedValue(HalfPosition(position, true), slot, axis), slot,
                        lastValue, shown, view);
  return sent;
}

void AdvanceRate(ControlSlot& slot, std::chrono::milliseconds elapsed) {
  const std::int64_t d = static_cast<std::int64_t>(slot.RateStick) - kMiddle;
  const std::int64_t ms = std::clamp<std::int64_t>(elapsed.count(), 0, kMaxRateStep.count());
  const std::int64_t time = std::clamp<std::int64_t>(slot.RateTime, kMinRateTime, kMaxRateTime);
  // In 1/65536ths of a position: (d / 32768)^2 * 65535 * 65536 * ms / time; the largest
  // product, 2^30 * 65535 * 100, stays below 2^53.
  const std::int64_t step = d * (d < 0 ? -d : d) * 65535 * ms / (16384 * time);
  slot.RatePosition = std::clamp<std::int64_t>(slot.RatePosition + step, 0, kRateEnd);
}

namespace {

// One rate axis at the clock's reading `now`.
bool RateStep(ControlSlot& slot, Axis axis, std::int32_t& lastValue, std::chrono::milliseconds now,
              MultimediaServices& services, MidiOutHandle out, StatusText& shown,
              StatusView& view) {
  if (!slot.Rate) return false;
  const SendingFrom from(slot);
  if (slot.Stop) {  // paused: the value stays, and the pause's length is no movement
    slot.RateLastTick = -1;
    return false;
  }
  const std::int64_t last = slot.RateLastTick;
  slot.RateLastTick = now.count();
  AdvanceRate(slot, std::chrono::milliseconds(last < 0 ? 0 : now.count() - last));
  const auto position = static_cast<std::uint16_t>(slot.RatePosition >> 16);
  if (slot.SplitDefinition >= 0)
    return SplitStep(services, out, position, axis, slot, lastValue, shown, view);
  return SendAxisValue(services, out, MappedValue(position, slot, axis), slot, lastValue, shown,
                       view);
}

}  // namespace

void TickRateAxes(Records& records, MultimediaServices& services, MidiOutHandle out,
                  std::chrono::milliseconds now, StatusView& view) {
  if (out == 0) return;
  StatusText shown;
  // An axis Solo holds silent sends nothing on the clock either.
  if (!SoloSilenced(records, InputKind::Axis, 0) &&
      RateStep(records.xSlot, Axis::Horizontal, records.xLastValue, now, services, out, shown,
               view))
    view.setStatusText(StatusLabel::First, shown.view());
  if (!SoloSilenced(records, InputKind::Axis, 1) &&
      RateStep(records.ySlot, Axis::Vertical, records.yLastValue, now, services, out, shown, view))
    view.setStatusText(StatusLabel::Second, shown.view());
  for (unsigned i = kMainInputs; i < kAxisCount; ++i) {
    FurtherInput& input = *records.further(InputKind::Axis, i);
    if (SoloSilenced(records, InputKind::Axis, i)) continue;
    if (RateStep(input.Slot, Axis::Horizontal, input.LastValue, now, services, out, shown, view))
      view.setInputStatus(InputKind::Axis, i, shown.view());
  }
}

bool AnyRateAxis(const Records& records) {
  if (records.xSlot.Rate || records.ySlot.Rate) return true;
  return std::any_of(records.furtherAxes.begin(), records.furtherAxes.end(),
                     [](const FurtherInput& input) { return input.Slot.Rate; });
}

void RestRate(ControlSlot& slot) {
  slot.RateStick = kMiddle;
  slot.RateLastTick = -1;
}

void RestRateAxes(Records& records) {
  RestRate(records.xSlot);
  RestRate(records.ySlot);
  for (FurtherInput& input : records.furtherAxes) RestRate(input.Slot);
}

}  // namespace korvane
