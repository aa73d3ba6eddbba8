// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramConsole.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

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

void UseUtf8Arguments(int& argc, char**& argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return;
  // Kept for the whole run, as argv is.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  texts.clear();
  for (int i = 0; i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
    if (bytes > 1)
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
    texts.push_back(std::move(text));
  }
  LocalFree(wide);
  pointers.clear();
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

std::filesystem::path PathOfArgument(const std::string& argument) {
  return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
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
