// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and replacements for the settings file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

struct TextFileRead {
  enum class Status { Read, Missing, Unreadable };
  Status status = Status::Missing;
  std::string text;    // the file's bytes when Read
  std::string reason;  // why, when Unreadable
};

// Reads the whole file. A path that names no file (its parent included) is Missing;
// anything else that stops the read (no permission, a directory, a device) is Unreadable.
TextFileRead ReadTextFile(const std::filesystem::path& path);

// Replaces the file's contents by `text`, or creates the file: writes a new file beside
// it and renames it over the old one, so that the file holds either the old or the new
// text whatever fails. A symbolic link is followed and the file it names is replaced. The
// old file's permissions and owner carry over; a file that the caller may not write is
// refused even where its directory would allow the rename. On failure returns false and
// puts the reason into `error`.
bool ReplaceTextFile(const std::filesystem::path& path, std::string_view text, std::string& error);

}  // namespace korvane
