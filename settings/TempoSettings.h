// SPDX-License-Identifier: GPL-3.0-or-later
// The tempo clock's own tempo: [Tempo] BPM=, beats per minute with up to two decimals
// ("120", "93.75"). A file without it plays 120; the close writes it only when the tempo
// changed in the run (set in the set-up window or tapped).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniDocument.h"
#include "settings/PrivateProfile.h"

namespace korvane {

constexpr std::string_view kTempoSection = "Tempo";

// The tempo a value gives, in hundredths of a beat per minute, limited to the clock's
// range; nothing for a value that is no number.
std::optional<std::uint32_t> ParseTempo(std::string_view text);
// The value that reads back into `centiBpm`: no decimals where none are needed.
std::string TempoText(std::uint32_t centiBpm);

// The file's tempo; the default when it has none or one that is no number.
std::uint32_t ReadTempo(const ProfileSnapshot& file);
// The close's write of the tempo: none while it is what the start read.
std::vector<IniDocument::Write> TempoWrites(std::uint32_t read, std::uint32_t now);

}  // namespace korvane
