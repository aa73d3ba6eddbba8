// SPDX-License-Identifier: GPL-3.0-or-later
// What Solo keeps (engine/Solo.h): the one input that plays, and the buttons whose press
// it held silent or ended, so that their releases are passed over too.
#pragma once

#include <bitset>

#include "services/InputKind.h"
#include "services/MultimediaServices.h"

namespace korvane {

struct SoloState {
  bool On = false;
  InputKind Kind = InputKind::Axis;
  unsigned Index = 0;  // as the capture numbers it: 0 and 1 the main window's axes or buttons
  std::bitset<kJoyInputButtons> QuietButtons;
  std::bitset<4 * kJoyInputHats> QuietHats;
};

}  // namespace korvane
