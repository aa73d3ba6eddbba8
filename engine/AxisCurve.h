// SPDX-License-Identifier: GPL-3.0-or-later
// The values an axis sends along its whole travel, as runs of positions that send the
// same value: what `korvane-defs --map` prints and the definitions window draws.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ControllerTemplate.h"

namespace korvane {

struct CurveBand {
  std::uint16_t first = 0, last = 0;  // positions, both included
  std::int32_t value = 0;
  bool operator==(const CurveBand&) const = default;
};

// Every position from 0 to 65535 through AxisValue, in order, runs of one value joined.
std::vector<CurveBand> AxisCurve(const ControlSlot& slot, Axis axis);

}  // namespace korvane
