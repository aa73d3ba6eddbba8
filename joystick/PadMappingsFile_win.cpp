// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows way: its file system holds no FIFOs or devices under ordinary paths, so the
// kind and size that std::filesystem gives are checked, and the file is read up to one
// byte past the bound.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "joystick/PadMappingsFile.h"

namespace korvane::joystick {

namespace {

PadMappingsFile Refused(std::string reason) {
  return {PadMappingsFile::Status::Refused, {}, std::move(reason)};
}

std::string TooLarge(const std::string& path, std::size_t bytes, std::size_t maxBytes) {
  return path + " is larger than the " + std::to_string(maxBytes >> 20) +
         " MB a mapping file may have (" + std::to_string(bytes) + " bytes)";
}

}  // namespace

PadMappingsFile ReadPadMappingsFile(const std::string& path, std::size_t maxBytes) {
  std::error_code error;
  const std::filesystem::path file(path);
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (error) return Refused(path + " cannot be read: " + error.message());
  if (status.type() == std::filesystem::file_type::directory)
    return Refused(path + " is a folder, not a regular file");
  if (status.type() != std::filesystem::file_type::regular)
    return Refused(path + " is not a regular file");
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return Refused(path + " cannot be read: " + error.message());
  if (size > maxBytes) return Refused(TooLarge(path, static_cast<std::size_t>(size), maxBytes));

  std::ifstream in(file, std::ios::binary);
  if (!in) return Refused(path + " cannot be read");
  PadMappingsFile read;
  read.status = PadMappingsFile::Status::Read;
  read.text.resize(maxBytes + 1);
  in.read(read.text.data(), static_cast<std::streamsize>(read.text.size()));
  const auto got = static_cast<std::size_t>(in.gcount());
  if (in.bad()) return Refused(path + " cannot be read");
  if (got > maxBytes) return Refused(TooLarge(path, got, maxBytes));
  read.text.resize(got);
  return read;
}

}  // namespace korvane::joystick
