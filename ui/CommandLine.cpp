// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CommandLine.h"

#include "ui/ProgramConsole.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace korvane {

namespace {

// In order: where the MIDI goes, outputs' names, what ends the rig, where the settings are,
// what tells more.
constexpr const char* kHelp =
    "Usage: korvane [OPTION]...\n"
    "Plays MIDI with a game joystick: the stick's axes and buttons send the messages that\n"
    "the controller definitions in korvane.ini describe, %s.\n"
    "\n"
    "  -h, --help           print this help and exit\n"
    "      --version        print the version and the licence and exit\n"
    "      --settings FILE  read and save the settings in FILE instead of korvane.ini\n"
    "      --output NAME    open the output NAME, its whole entry as --list-outputs\n"
    "                       prints it (%s);\n"
    "                       a port that is not there yet is connected when it appears\n"
    "      --start          start playing at once: the joystick is captured as soon as\n"
    "                       it is there, and again after it is plugged in again\n"
    "      --list-outputs   print the MIDI outputs there now, one a line, and exit\n"
    "      --no-window      play without any window or display, from the settings file,\n"
    "                       %s; saves nothing\n"
    "      --list-pads      print every joystick and pad with its controls, and exit\n"
    "      --set NAME       play the set NAME (a whole set-up kept in the settings file)\n"
    "                       instead of the one played last, in the window or the rig\n"
    "\n"
    "Exit status: 0 when all went well, 2 for a wrong option, a settings file that is\n"
    "not there, or an output or a set that does not exist, 1 when something else failed.\n"
    "Qt's own options, such as -platform or -style, are passed on to the window.\n"
    "%s"
    "%s\n";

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
  if (DesktopAlwaysThere() || Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"))
    return true;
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

// A wrong command line: one line on standard error, and 2.
int Refuse(const std::string& text) {
  std::fprintf(stderr, "korvane: %s\n", text.c_str());
  return 2;
}

}  // namespace

std::optional<int> HandleCommandLine(int& argc, char** argv, CommandLine& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      const HelpWords& words = PlatformHelp();
      char help[4096];
      std::snprintf(help, sizeof help, kHelp, words.outputs, words.outputNames, words.rigStop,
                    words.settings, words.more);
      return Print(help);
    }
    if (arg == "--version") return Print(kVersion);
  }
  // Korvane's own options are taken out; the rest stay in argv, in their order.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // --settings FILE or --settings=FILE; false when it is not `name`.
    auto value = [&](std::string_view name, std::string& into) -> std::optional<bool> {
      if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
        into = arg.substr(name.size() + 1);
        return true;
      }
      if (arg != name) return std::nullopt;
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string text;
    if (const auto given = value("--settings", text)) {
      if (!*given || text.empty()) return Refuse("--settings needs a file");
      options.settings = PathOfArgument(text);
    } else if (const auto named = value("--output", text)) {
      if (!*named || text.empty()) return Refuse("--output needs an output's name");
      options.output = text;
    } else if (arg == "--start") {
      options.start = true;
    } else if (arg == "--list-outputs") {
      options.listOutputs = true;
    } else if (arg == "--list-pads") {
      options.listPads = true;
    } else if (arg == "--no-window") {
      options.noWindow = true;
    } else if (const auto set = value("--set", text)) {
      if (!*set || text.empty()) return Refuse("--set needs a set's name");
      options.set = text;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argv[kept] = nullptr;
  argc = kept;
  if ((options.noWindow || options.listOutputs || options.listPads) && argc > 1)
    return Refuse("unknown option " + std::string(argv[1]) + " (korvane --help lists them)");
  if (!options.settings.empty()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(options.settings, error))
      return Refuse("no such settings file: " + options.settings.string());
  }
  if (!options.noWindow && !options.listOutputs && !options.listPads && !HasDisplay(argc, argv)) {
    std::fputs("no display: Korvane needs a desktop session (X11 or Wayland)\n", stderr);
    return 1;
  }
  return std::nullopt;
}

std::optional<int> RefuseLeftOver(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  return Refuse("unknown option " + std::string(argv[1]) + " (korvane --help lists them)");
}

}  // namespace korvane
