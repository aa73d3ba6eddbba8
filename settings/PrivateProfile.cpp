// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PrivateProfile.h"

#include <optional>
#include <utility>

#include "settings/IniDocument.h"
#include "settings/TextFile.h"

namespace korvane {
namespace {

// A file that cannot be read counts as missing.
std::optional<std::string> ReadValue(const std::filesystem::path& file, std::string_view section,
                                     std::string_view key) {
  const TextFileRead read = ReadTextFile(file);
  if (read.status != TextFileRead::Status::Read) return std::nullopt;
  const IniDocument document(read.text);
  const auto value = document.value(section, key);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace

PrivateProfile::PrivateProfile(std::filesystem::path file) : file_(std::move(file)) {}

std::string PrivateProfile::getString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue, std::size_t bufferSize) const {
  if (bufferSize == 0) return {};
  const std::optional<std::string> value = ReadValue(file_, section, key);
  std::string result = value ? *value : std::string(defaultValue);
  if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
  return result;
}

std::int32_t PrivateProfile::getInt(std::string_view section, std::string_view key,
                                    std::int32_t defaultValue) const {
  const std::optional<std::string> value = ReadValue(file_, section, key);
  if (!value || value->empty()) return defaultValue;
  return DecimalValue(*value);
}

std::vector<std::pair<std::string, std::string>> PrivateProfile::keys(
    std::string_view section) const {
  const TextFileRead read = ReadTextFile(file_);
  if (read.status != TextFileRead::Status::Read) return {};
  std::vector<std::pair<std::string, std::string>> found;
  const IniDocument document(read.text);
  for (const auto& [key, value] : document.keys(section)) found.emplace_back(key, value);
  return found;
}

bool PrivateProfile::writeString(std::string_view section, std::string_view key,
                                 std::string_view value, std::string* error) {
  std::string reason;
  const TextFileRead read = ReadTextFile(file_);
  if (read.status == TextFileRead::Status::Unreadable) {
    // Writing it afresh would throw away what it holds: the user's definitions above all.
    reason = read.reason;
  } else {
    IniDocument document(read.text);
    if (!document.set(section, key, value)) {
      reason = "The name or the value cannot be written into an INI file";
    } else if (ReplaceTextFile(file_, document.text(), reason)) {
      return true;
    }
  }
  if (error) *error = reason;
  return false;
}

}  // namespace korvane
