// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "settings/Settings.h"
#include "settings/SettingsPlace.h"

namespace korvane {

std::filesystem::path UserConfigDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::filesystem::path(config) / "korvane";
  const char* home = std::getenv("HOME");
  // Started without $HOME (by a service, or env -i), the user still has a home.
  if (!home || *home != '/') {
    const passwd* entry = ::getpwuid(::geteuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  if (home && *home == '/') return std::filesystem::path(home) / ".config" / "korvane";
  return {};
}

std::filesystem::path RunningExecutable() {
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : executable;
}

// Effective IDs, as the write itself will be judged.
bool MayWrite(const std::filesystem::path& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace korvane
