// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/InputLearn.h"

#include <algorithm>

namespace korvane {

std::optional<LearntInput> MovedInput(const JoyInfoEx& from, const JoyInfoEx& now,
                                      const JoyCaps& caps) {
  const unsigned axes = std::min(caps.wNumAxes, kJoyInputAxes);
  for (unsigned a = 0; a < axes; ++a) {
    const unsigned distance =
        from.axes[a] > now.axes[a] ? from.axes[a] - now.axes[a] : now.axes[a] - from.axes[a];
    if (distance > kLearnDistance) return LearntInput{InputKind::Axis, a};
  }
  const unsigned buttons = std::min(caps.wNumButtons, kMaxJoyButtons);
  for (unsigned b = 0; b < buttons; ++b)
    if ((now.dwButtons & ~from.dwButtons) >> b & 1u) return LearntInput{InputKind::Button, b};
  const unsigned hats = std::min<unsigned>(caps.wNumHats, kMaxJoyHats);
  for (unsigned h = 0; h < hats; ++h) {
    const unsigned pressed = now.hats[h] & ~from.hats[h];
    for (unsigned d = 0; d < 4; ++d)
      if (pressed >> d & 1u) return LearntInput{InputKind::HatDirection, h * 4 + d};
  }
  return std::nullopt;
}

}  // namespace korvane
