// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AxisCurve.h"

#include "engine/AxisMapping.h"

namespace korvane {

// Scans the travel once, holding one open band that is stored when the value changes.
std::vector<CurveBand> AxisCurve(const ControlSlot& slot, Axis axis) {
  std::vector<CurveBand> bands;
  CurveBand band{0, 0, AxisValue(0, slot, axis)};
  // 32 bits wide, since a 16-bit pos would wrap to 0 and never end the loop.
  for (std::uint32_t pos = 1; pos <= 65535; ++pos) {
    const std::int32_t v = AxisValue(static_cast<std::uint16_t>(pos), slot, axis);
    if (v == band.value) continue;
    band.last = static_cast<std::uint16_t>(pos - 1);
    bands.push_back(band);
    band = {static_cast<std::uint16_t>(pos), 0, v};
  }
  // No change of value closes the last run; a constant axis yields only this band.
  band.last = 65535;
  bands.push_back(band);
  return bands;
}

}  // namespace korvane
