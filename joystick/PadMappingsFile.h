// SPDX-License-Identifier: GPL-3.0-or-later
// The user's pad mapping file, read without ever waiting on whatever stands in its place:
// only a regular file of bounded size is read. A FIFO, a device, a socket or a directory
// is refused without being opened, and the file is opened so that nothing put there
// meanwhile can make the open wait either.
#pragma once

#include <cstddef>
#include <string>

namespace korvane::joystick {

// The largest mapping file read. The community's whole database, every system's mappings,
// is about half a megabyte.
inline constexpr std::size_t kMaxPadMappingsBytes = std::size_t{4} << 20;

struct PadMappingsFile {
  enum class Status { Read, Missing, Refused };
  Status status = Status::Missing;
  std::string text;    // the file's bytes, when Read
  std::string reason;  // why, when Refused: "<path> is a FIFO, not a regular file"
};

PadMappingsFile ReadPadMappingsFile(const std::string& path,
                                    std::size_t maxBytes = kMaxPadMappingsBytes);

}  // namespace korvane::joystick
