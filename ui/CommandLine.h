// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, handled before Qt starts: --help and --version print and
// end the program without a window; the rig's options (--settings, --output, --start,
// --list-outputs, --no-window, --set) are taken out for main() to act on; a wrong option or a
// settings file that is not there ends it with one line and 2; and a window's start without
// any display ends with one clear line where Qt would abort.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvane {

struct CommandLine {
  std::filesystem::path settings;  // --settings FILE; empty: the usual settings file
  std::string output;              // --output NAME: the output's entry as the list shows it
  bool start = false;              // --start: play at once
  bool listOutputs = false;        // --list-outputs: print the outputs and end
  bool noWindow = false;           // --no-window: play without any window or display
  bool listPads = false;           // --list-pads: print every joystick and pad and end
  std::string set;                 // --set NAME: the set that plays from the start
};

// The exit code when the program ends here; nothing when it is to run as `options` say.
// Help and version go to standard output, every error to standard error. Korvane's own
// options are taken out of argv; every other argument of a window's start is left to Qt
// (-platform, -style and the like), while the rig and --list-outputs take no other.
std::optional<int> HandleCommandLine(int& argc, char** argv, CommandLine& options);

// For the window, once Qt has taken its own options out of argv: whatever is left is no
// option of Korvane's nor of Qt's, and ends the program with one line and 2.
std::optional<int> RefuseLeftOver(int argc, char** argv);

}  // namespace korvane
