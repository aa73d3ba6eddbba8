// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TempoSettings.h"

#include "services/TempoClock.h"

namespace korvane {

namespace {

constexpr std::string_view kKey = "BPM";
constexpr std::size_t kValueBuffer = 32;

}  // namespace

std::optional<std::uint32_t> ParseTempo(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::uint64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
    if (whole > 100000) whole = 100000;  // far past the range: limited below
  }
  if (i == 0) return std::nullopt;
  std::uint32_t hundredths = 0;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    for (int place = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++place) {
      if (place == 0) hundredths += 10u * static_cast<unsigned>(text[i] - '0');
      if (place == 1) hundredths += static_cast<unsigned>(text[i] - '0');
    }
  }
  if (i != text.size()) return std::nullopt;
  return LimitedTempo(static_cast<std::uint32_t>(whole * 100 + hundredths));
}

std::string TempoText(std::uint32_t centiBpm) {
  std::string text = std::to_string(centiBpm / 100);
  const std::uint32_t rest = centiBpm % 100;
  if (rest != 0) {
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
  }
  return text;
}

std::uint32_t ReadTempo(const ProfileSnapshot& file) {
  const std::string value = file.getString(kTempoSection, kKey, "", kValueBuffer);
  return ParseTempo(value).value_or(kDefaultTempo);
}

std::vector<IniDocument::Write> TempoWrites(std::uint32_t read, std::uint32_t now) {
  if (read == now) return {};
  return {{std::string(kTempoSection), std::string(kKey), TempoText(now)}};
}

}  // namespace korvane
