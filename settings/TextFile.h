// Whole-file reads and replacements for the settings file.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace korvane
