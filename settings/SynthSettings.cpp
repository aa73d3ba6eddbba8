// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SynthSettings.h"

#include "settings/PrivateProfile.h"

namespace korvane {

std::string SynthProgramKey(int channel) {
  return "Program" + std::to_string(channel);
}

SynthPrograms ReadSynthPrograms(const std::filesystem::path& file) {
  SynthPrograms programs;
  programs.fill(kNoProgram);
  if (file.empty()) return programs;
  const ProfileSnapshot snapshot(file);
  for (int channel = 1; channel <= 16; ++channel) {
    // A marker no value can hold tells a missing key; "abc" or 200 keeps the soundfont's own.
    const std::string text = snapshot.getString(kSynthSection, SynthProgramKey(channel), "x", 8);
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (const int program = std::stoi(text); program <= 127) programs[channel - 1] = program;
  }
  return programs;
}

bool WriteSynthProgram(const std::filesystem::path& file, int channel, int program,
                       std::string* error) {
  PrivateProfile profile(file);
  const std::string key = SynthProgramKey(channel);
  if (program == kNoProgram) return profile.removeKey(kSynthSection, key, error);
  return profile.writeString(kSynthSection, key, std::to_string(program), error);
}

}  // namespace korvane
