// SPDX-License-Identifier: GPL-3.0-or-later
// A program run as a console runs it, for the tests of the Windows programs: its
// standard output and error read whole, its exit code, a Ctrl+Break or Ctrl+C sent to it.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace korvane::test {

inline std::wstring Wide(const std::string& text) {
  std::wstring wide(static_cast<std::size_t>(text.size()), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return wide;
}

class WinProgram {
 public:
  // Starts `commandLine` in a process group of its own, sharing this test's console.
  explicit WinProgram(const std::string& commandLine) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outWrite = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead_, &outWrite, &inherit, 0) ||
        !CreatePipe(&errRead_, &errWrite, &inherit, 0))
      return;
    SetHandleInformation(outRead_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = outWrite;
    start.hStdError = errWrite;
    std::wstring line = Wide(commandLine);
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                              CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &start, &process_);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started_) return;
    outReader_ = std::thread([this] { drain(outRead_, out_); });
    errReader_ = std::thread([this] { drain(errRead_, err_); });
  }
  WinProgram(const WinProgram&) = delete;
  WinProgram& operator=(const WinProgram&) = delete;
  ~WinProgram() {
    if (started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 99);
    finish();
    if (started_) {
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }

  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }

  // Waits for the end; the exit code, or -1 when it did not end in time.
  long wait(int ms = 20000) {
    if (!started_ ||
        WaitForSingleObject(process_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
      return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    finish();
    return static_cast<long>(code);
  }
  bool running() const {
    return started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
  }
  // The console's Ctrl+Break, to the program's group alone.
  bool ctrlBreak() const { return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, id()) != 0; }

  // What it wrote, once it has ended.
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  static void drain(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
  }
  void finish() {
    if (outReader_.joinable()) outReader_.join();
    if (errReader_.joinable()) errReader_.join();
    for (HANDLE* pipe : {&outRead_, &errRead_}) {
      if (*pipe) CloseHandle(*pipe);
      *pipe = nullptr;
    }
  }

  PROCESS_INFORMATION process_{};
  bool started_ = false;
  HANDLE outRead_ = nullptr, errRead_ = nullptr;
  std::thread outReader_, errReader_;
  std::string out_, err_;
};

// The program's whole run.
struct Ran {
  long code = -1;
  std::string out, err;
};
inline Ran RunProgram(const std::string& commandLine, int ms = 20000) {
  WinProgram program(commandLine);
  Ran ran;
  ran.code = program.wait(ms);
  ran.out = program.out();
  ran.err = program.err();
  return ran;
}

}  // namespace korvane::test
