// SPDX-License-Identifier: GPL-3.0-or-later
// The private-profile (INI) file service: reads and writes keys of one file. A single
// read or write reads the file afresh, so an edit made by hand meanwhile counts at once;
// a snapshot reads it once for many reads, and a batch of writes replaces it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/IniDocument.h"
#include "settings/TextFile.h"

namespace korvane {

// The file as it was when read, once: each of its reads gives what the single read of
// PrivateProfile gave at that moment.
class ProfileSnapshot {
 public:
  explicit ProfileSnapshot(const std::filesystem::path& file);
  // A file already read (its text is used only when it was Read).
  explicit ProfileSnapshot(TextFileRead read);

  // The file exists but could not be read (no permission, a directory, a device): every
  // read gives its default, and `reason()` tells why.
  bool unreadable() const { return status_ == TextFileRead::Status::Unreadable; }
  // There is no such file (yet).
  bool missing() const { return status_ == TextFileRead::Status::Missing; }
  const std::string& reason() const { return reason_; }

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
  // Every section's name, in file order, each once. Empty when the file is missing.
  std::vector<std::string> sections() const;

 private:
  TextFileRead::Status status_;
  std::string reason_;
  IniDocument document_;
};

class PrivateProfile {
 public:
  explicit PrivateProfile(std::filesystem::path file);

  const std::filesystem::path& path() const { return file_; }

  // As ProfileSnapshot's reads, on the file as it is now.
  std::string getString(std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t bufferSize) const;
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

  // Removes the key (every line of it in its section), every other byte of the file
  // staying, in one replacement of the file. A key that is not there is no failure: the
  // file is left alone and true returned.
  bool removeKey(std::string_view section, std::string_view key, std::string* error = nullptr);

  // The writes in order, as writeString() of each would make them, in one read and one
  // replacement of the file: all of them or, on failure, none.
  bool writeStrings(std::span<const IniDocument::Write> writes, std::string* error = nullptr);

  // Any change of the document, in one read and one replacement of the file: `change`
  // returns false, and nothing is written, for a change that cannot be made.
  bool edit(const std::function<bool(IniDocument&)>& change, std::string* error = nullptr);

 private:
  std::filesystem::path file_;
};

}  // namespace korvane
