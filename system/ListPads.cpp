// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "joystick/PadListing.h"
#include "system/SystemServices.h"

namespace korvane {

std::filesystem::path PadMappingsFile(const std::filesystem::path& settingsFile) {
  return settingsFile.parent_path() / "gamecontrollerdb.txt";
}

int ListPads(const std::filesystem::path& settingsFile) {
  return joystick::ListPads(stdout, PadMappingsFile(settingsFile).string());
}

}  // namespace korvane
