// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramConsole.h"

namespace korvane {

void UseParentConsole() {}

}  // namespace korvane
