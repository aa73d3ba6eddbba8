// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "settings/Settings.h"
#include "settings/SettingsPlace.h"

namespace korvane {

std::filesystem::path UserConfigDirectory() {
  // The roaming application data of the user ("%APPDATA%"), as the shell tells it.
  PWSTR folder = nullptr;
  std::filesystem::path directory;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK &&
      folder && *folder)
    directory = std::filesystem::path(folder) / L"Korvane";
  CoTaskMemFree(folder);
  if (directory.empty()) {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData && *appData) directory = std::filesystem::path(appData) / L"Korvane";
  }
  return directory;
}

std::filesystem::path RunningExecutable() {
  // The path whole, however long: the buffer grows until it holds it.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool MayWrite(const std::filesystem::path& path) {
  // Windows judges a write by the file's access control list, which no attribute tells:
  // the write itself is tried. A folder by a new file in it that is gone when closed, a
  // file by opening it for writing without changing it.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    const std::wstring folder = path.wstring();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::wstring name = folder + L"\\korvane-" + std::to_wstring(GetCurrentProcessId()) +
                                L"-" + std::to_wstring(GetTickCount() + attempt) + L".probe";
      const HANDLE file =
          CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
      }
      if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) return false;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(file);
  return true;
}

}  // namespace korvane
