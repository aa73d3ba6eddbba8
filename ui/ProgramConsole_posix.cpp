// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramConsole.h"

namespace korvane {

void UseParentConsole() {}

void UseUtf8Arguments(int&, char**&) {}

std::filesystem::path PathOfArgument(const std::string& argument) {
  return argument;  // the file system's own bytes, whatever their encoding
}

bool DesktopAlwaysThere() {
  return false;
}

const HelpWords& PlatformHelp() {
  static const HelpWords words{
      "to a JACK or ALSA MIDI output", "\"Korvane synth (built-in)\", \"client:port (JACK)\"",
      "until SIGTERM or SIGINT",
      "An installed Korvane keeps its settings in ~/.config/korvane/korvane.ini (or under\n"
      "$XDG_CONFIG_HOME), made at the first start as a copy of the installed starter.\n",
      "The Help button, and 'man korvane', tell more."};
  return words;
}

}  // namespace korvane
