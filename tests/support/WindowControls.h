// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls and shared state, as the tests reach them.
#pragma once

#include "ui/JoyCntrl.h"

namespace korvane::test {

inline JoyCntrlControls& ui(TJoyCntrl& window) {
  return window.controlsForTest();
}

}  // namespace korvane::test
