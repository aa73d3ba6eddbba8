// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvane {

namespace {

constexpr const char* kHelp =
    "Usage: korvane [OPTION]...\n"
    "Plays MIDI with a game joystick: the stick's axes and buttons send the messages that\n"
    "the controller definitions in korvane.ini describe, to a JACK or ALSA MIDI output.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and the licence and exit\n"
    "\n"
    "Qt's own options, such as -platform or -style, are passed on to Qt.\n"
    "An installed Korvane keeps its settings in ~/.config/korvane/korvane.ini (or under\n"
    "$XDG_CONFIG_HOME), made at the first start as a copy of the installed starter.\n"
    "The Help button, and 'man korvane', tell more.\n";

constexpr const char* kVersion =
    "korvane " KORVANE_VERSION
    "\n"
    "Copyright (C) The Korvane contributors\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Qt picks its platform from these, or from -platform; without any of them it would
// try X11 and abort.
bool HasDisplay(int argc, char** argv) {
  if (Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform") return true;
  }
  return false;
}

// A help that could not be written (a full disk, a closed pipe) is a failure.
int Print(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("korvane: write error\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

std::optional<int> HandleCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") return Print(kHelp);
    if (arg == "--version") return Print(kVersion);
  }
  if (!HasDisplay(argc, argv)) {
    std::fputs("no display: Korvane needs a desktop session (X11 or Wayland)\n", stderr);
    return 1;
  }
  return std::nullopt;
}

}  // namespace korvane
