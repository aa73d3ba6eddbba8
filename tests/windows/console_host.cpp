// SPDX-License-Identifier: GPL-3.0-or-later
// console_host COMMAND...: runs COMMAND in this console, as a console user's shell does, and
// ends with its exit code. It lets the console's Ctrl+C and Ctrl+Break pass to the program
// and is not ended by them itself. rig_ctrl_c.py types Ctrl+C into its terminal.
#include <windows.h>

#include <string>

namespace {

BOOL WINAPI KeepGoing(DWORD) {
  return TRUE;
}

}  // namespace

int main() {
  SetConsoleCtrlHandler(KeepGoing, TRUE);
  // The command is what follows this program's own name on its command line.
  std::wstring line = GetCommandLineW();
  std::size_t start = 0;
  if (!line.empty() && line[0] == L'"') {
    start = line.find(L'"', 1);
    start = start == std::wstring::npos ? line.size() : start + 1;
  } else {
    start = line.find(L' ');
    if (start == std::wstring::npos) start = line.size();
  }
  while (start < line.size() && line[start] == L' ') ++start;
  std::wstring command = line.substr(start);
  if (command.empty()) return 2;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return 3;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
