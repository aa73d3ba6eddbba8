// SPDX-License-Identifier: GPL-3.0-or-later
// Learn by moving: which input the user moved or pressed, from two looks at the stick.
#pragma once

#include <optional>

#include "engine/ControllerTemplate.h"
#include "services/MultimediaServices.h"

namespace korvane {

struct LearntInput {
  InputKind kind;
  unsigned index;  // numbered as Records::further numbers it
  bool operator==(const LearntInput&) const = default;
};

// How far from where it was an axis must go to count as moved: a quarter of the travel,
// far beyond a resting stick's jitter, and reached at once by a trigger pressed.
constexpr unsigned kLearnDistance = 16384;

// The input that moved between `from` and `now` of a stick with `caps`' inputs: an axis
// farther than kLearnDistance, or a button or hat direction down now and not in `from`;
// axes first, then buttons, then hat directions, each in their order. None when nothing
// moved.
std::optional<LearntInput> MovedInput(const JoyInfoEx& from, const JoyInfoEx& now,
                                      const JoyCaps& caps);

}  // namespace korvane
