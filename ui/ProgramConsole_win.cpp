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
  // Fails when started from the desktop (no console), or when the system gave one already.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // Output already given a file or a pipe stays there.
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
}

bool DesktopAlwaysThere() {
  return true;
}

const HelpWords& PlatformHelp() {
  static const HelpWords words{
      "to one of Windows' MIDI outputs", "\"Microsoft GS Wavetable Synth\"",
      "until Ctrl+C, Ctrl+Break or the console's close",
      "Korvane keeps its settings in korvane.ini beside korvane.exe while that folder may be\n"
      "written (a folder of its own, as the zip unpacks), else in %APPDATA%\\Korvane, made\n"
      "at the first start as a copy of the one beside the program.\n",
      "The Help button tells more."};
  return words;
}

}  // namespace korvane
