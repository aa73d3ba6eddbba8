// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, handled before Qt starts: --help and --version print and
// end the program without a window, and a start without any display ends with one clear
// line where Qt would abort.
#pragma once

#include <optional>

namespace korvane {

// The exit code when the program ends here; nothing when the window is to open. Help and
// version go to standard output, the missing display to standard error. Every other
// argument is left to Qt (-platform, -style and the like).
std::optional<int> HandleCommandLine(int argc, char** argv);

}  // namespace korvane
