// SPDX-License-Identifier: GPL-3.0-or-later
// Every allocation of the program, counted: a program that links
// korvane_allocation_counter has its global operator new replaced by one that counts,
// so that a test or a benchmark can show the joystick path makes none.
#pragma once

namespace korvane::test {

// How many times the program has allocated so far.
long Allocations();

}  // namespace korvane::test
