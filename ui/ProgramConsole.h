// SPDX-License-Identifier: GPL-3.0-or-later
// The console a program started from one writes to, per platform. On Windows korvane.exe
// is a window program, which the system starts without a console: started from a
// console, it takes its parent's, so that the command-line modes print there and end on
// its Ctrl+C and close. Elsewhere the program has its terminal already.
#pragma once

namespace korvane {

// Called first in main(), before anything is printed.
void UseParentConsole();

}  // namespace korvane
