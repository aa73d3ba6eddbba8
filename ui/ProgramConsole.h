// SPDX-License-Identifier: GPL-3.0-or-later
// The console a program started from one writes to, per platform. On Windows korvane.exe
// is a window program, which the system starts without a console: started from a
// console, it takes its parent's, so that the command-line modes print there and end on
// its Ctrl+C and close. Elsewhere the program has its terminal already.
#pragma once

#include <filesystem>
#include <string>

namespace korvane {

// Called first in main(), before anything is printed.
void UseParentConsole();

// The command line in UTF-8, as the rest of the program reads every text: on Windows
// argv is in the system's code page, which cannot hold every name (a device's, a
// file's), so it is made again from the wide command line. Elsewhere it is as it came.
void UseUtf8Arguments(int& argc, char**& argv);
// A file named on that command line.
std::filesystem::path PathOfArgument(const std::string& argument);

// Whether the system always has a desktop for a window (Windows), so that no display
// needs to be named; elsewhere the display is told by the environment.
bool DesktopAlwaysThere();

// The words of --help that differ between the systems.
struct HelpWords {
  const char* outputs;      // where the MIDI goes
  const char* outputNames;  // two outputs' names as --output takes them
  const char* rigStop;      // what ends --no-window
  const char* settings;     // where an installed program keeps its settings, whole lines
  const char* more;         // where to read more
};
const HelpWords& PlatformHelp();

}  // namespace korvane
