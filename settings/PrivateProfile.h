// SPDX-License-Identifier: GPL-3.0-or-later
// The private-profile (INI) file service: reads and writes single keys of one file.
// Every call reads the file afresh, so an edit made by hand meanwhile counts at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

class PrivateProfile {
 public:
  explicit PrivateProfile(std::filesystem::path file);

  const std::filesystem::path& path() const { return file_; }

  // The key's value as a buffer of `bufferSize` characters holds it: cut to
  // bufferSize - 1 characters (nothing for a size of 0). The default, cut alike, when
  // the file, the section or the key is missing, or the file cannot be read.
  std::string getString(std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t bufferSize) const;

  // The key's value as a decimal integer: an optional sign and the leading digits, so
  // "12x" reads 12 and "abc" 0; wraps in 32 bits. The default when the key is missing or
  // its value is empty.
  std::int32_t getInt(std::string_view section, std::string_view key,
                      std::int32_t defaultValue) const;

  // Every key line of the section, in file order, each key given twice included: name and
  // value as the file has them (values whole). Empty when the file or section is missing.
  std::vector<std::pair<std::string, std::string>> keys(std::string_view section) const;

  // Replaces the key's value, or adds the key, its section and the file as needed; every
  // other byte of the file stays as it was. The file is replaced as a whole (a new file
  // beside it, renamed over it) so that a failure never leaves it half-written. On
  // failure returns false and, when `error` is given, puts the reason into it.
  bool writeString(std::string_view section, std::string_view key, std::string_view value,
                   std::string* error = nullptr);

 private:
  std::filesystem::path file_;
};

}  // namespace korvane
