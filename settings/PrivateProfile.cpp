// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PrivateProfile.h"

#include <optional>
#include <utility>

namespace korvane {
ProfileSnapshot::ProfileSnapshot(const std::filesystem::path& file)
    : ProfileSnapshot(ReadTextFile(file)) {}

ProfileSnapshot::ProfileSnapshot(TextFileRead read)
    : status_(read.status),
      reason_(std::move(read.reason)),
      document_(read.status == TextFileRead::Status::Read ? std::move(read.text) : std::string()) {}

std::string ProfileSnapshot::getString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue,
                                       std::size_t bufferSize) const {
  if (bufferSize == 0) return {};
  const std::optional<std::string_view> value = document_.value(section, key);
  std::string result(value ? *value : defaultValue);
  if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
  return result;
}

std::int32_t ProfileSnapshot::getInt(std::string_view section, std::string_view key,
                                     std::int32_t defaultValue) const {
  const std::optional<std::string_view> value = document_.value(section, key);
  if (!value || value->empty()) return defaultValue;
  return DecimalValue(*value);
}

PrivateProfile::PrivateProfile(std::filesystem::path file) : file_(std::move(file)) {}

std::string PrivateProfile::getString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue, std::size_t bufferSize) const {
  return ProfileSnapshot(file_).getString(section, key, defaultValue, bufferSize);
}

std::int32_t PrivateProfile::getInt(std::string_view section, std::string_view key,
                                    std::int32_t defaultValue) const {
  return ProfileSnapshot(file_).getInt(section, key, defaultValue);
}

std::vector<std::pair<std::string, std::string>> ProfileSnapshot::keys(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> found;
  if (status_ != TextFileRead::Status::Read) return found;
  for (const auto& [key, value] : document_.keys(section)) found.emplace_back(key, value);
  return found;
}

std::vector<std::string> ProfileSnapshot::sections() const {
  std::vector<std::string> names;
  if (status_ != TextFileRead::Status::Read) return names;
  for (const std::string_view name : document_.sections()) names.emplace_back(name);
  return names;
}

std::vector<std::pair<std::string, std::string>> PrivateProfile::keys(
    std::string_view section) const {
  return ProfileSnapshot(file_).keys(section);
}

namespace {

// One read of the file, the edit, one replacement.
// `edit` gives false for a change that cannot be written; Unchanged leaves the file alone.
enum class Edited { Changed, Unchanged, Refused };

template <typename Edit>
bool Rewrite(const std::filesystem::path& file, const Edit& edit, std::string* error) {
  std::string reason;
  TextFileRead read = ReadTextFile(file);
  if (read.status == TextFileRead::Status::Unreadable) {
    // Writing it afresh would throw away what it holds: the user's definitions above all.
    reason = read.reason;
  } else {
    IniDocument document(std::move(read.text));
    const Edited edited = edit(document);
    if (edited == Edited::Unchanged) return true;
    if (edited == Edited::Refused) {
      reason = "The name or the value cannot be written into an INI file";
    } else if (ReplaceTextFile(file, document.text(), reason)) {
      return true;
    }
  }
  if (error) *error = reason;
  return false;
}

}  // namespace

bool PrivateProfile::writeString(std::string_view section, std::string_view key,
                                 std::string_view value, std::string* error) {
  return Rewrite(
      file_,
      [&](IniDocument& document) {
        return document.set(section, key, value) ? Edited::Changed : Edited::Refused;
      },
      error);
}

bool PrivateProfile::writeStrings(std::span<const IniDocument::Write> writes, std::string* error) {
  return Rewrite(
      file_,
      [&](IniDocument& document) {
        return document.apply(writes) ? Edited::Changed : Edited::Refused;
      },
      error);
}

bool PrivateProfile::edit(const std::function<bool(IniDocument&)>& change, std::string* error) {
  return Rewrite(
      file_,
      [&](IniDocument& document) { return change(document) ? Edited::Changed : Edited::Refused; },
      error);
}

bool PrivateProfile::removeKey(std::string_view section, std::string_view key, std::string* error) {
  return Rewrite(
      file_,
      [&](IniDocument& document) {
        return document.remove(section, key) ? Edited::Changed : Edited::Unchanged;
      },
      error);
}

}  // namespace korvane
