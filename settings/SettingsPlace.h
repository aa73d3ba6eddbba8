// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings file's place needs of the system, one file per platform.
#pragma once

#include <filesystem>

namespace korvane {

// The running program's own file, as the system tells it; empty when it does not.
std::filesystem::path RunningExecutable();

// Whether this process may write `path`, as the write itself will be judged.
bool MayWrite(const std::filesystem::path& path);

}  // namespace korvane
