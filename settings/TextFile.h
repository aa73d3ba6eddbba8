// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and replacements for the settings file.
#pragma once

#include <cstddef>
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
// anything else that stops the read (no permission, a directory, a device, a file of more
// than `maxBytes`) is Unreadable.
TextFileRead ReadTextFile(const std::filesystem::path& path,
                          std::size_t maxBytes = static_cast<std::size_t>(-1));

// Replaces the file's contents by `text`, or creates the file: writes a new file beside
// it, flushes it to the disk, renames it over the old one and flushes the directory, so
// that the file holds either the old or the new text whatever fails, a killed process
// and a power cut included. A symbolic link is followed, dangling or not, and the file it
// names is written. The old file's permissions and owner carry over; a new file gets the
// usual mode (0666 less the umask). A file that the caller may not write is refused even
// where its directory would allow the rename. Leftovers of replacements that were killed
// are removed first. On failure returns false and puts the reason into `error`.
bool ReplaceTextFile(const std::filesystem::path& path, std::string_view text, std::string& error);

// Removes the new files that replacements of `path` (or of the file its link names) left
// beside it when they were killed before their rename: only names of the form
// "<file name>.XXXXXXXX.tmp" (8 hexadecimal digits) that no running replacement holds.
void RemoveLeftoverFiles(const std::filesystem::path& path);

}  // namespace korvane
