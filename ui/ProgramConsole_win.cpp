// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramConsole.h"

#include <windows.h>

#include <cstdio>

namespace korvane {

namespace {

// Whether the standard handle leads somewhere already: a file or a pipe it was given.
bool Redirected(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
  const bool out = Redirected(STD_OUTPUT_HANDLE);
  const bool err = Redirected(STD_ERROR_HANDLE);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from the desktop
  // Output already given a file or a pipe stays there.
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace korvane
