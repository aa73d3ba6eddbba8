// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX way: the file's kind and size from stat() before it is opened, and again from
// the open file, opened without blocking so that a FIFO put in its place meanwhile does not
// wait for a writer.
#include "joystick/PadMappingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvane::joystick {

namespace {

PadMappingsFile Refused(std::string reason) {
  return {PadMappingsFile::Status::Refused, {}, std::move(reason)};
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "something else";
}

std::string TooLarge(const std::string& path, std::size_t bytes, std::size_t maxBytes) {
  char text[160];
  std::snprintf(text, sizeof text,
                " is larger than the %.0f MB a mapping file may have (%zu bytes)",
                static_cast<double>(maxBytes) / 1048576.0, bytes);
  return path + text;
}

}  // namespace

PadMappingsFile ReadPadMappingsFile(const std::string& path, std::size_t maxBytes) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return Refused(path + " cannot be read: " + std::strerror(errno));
  }
  if (!S_ISREG(before.st_mode))
    return Refused(path + " is " + KindOf(before.st_mode) + ", not a regular file");
  if (static_cast<std::size_t>(before.st_size) > maxBytes)
    return Refused(TooLarge(path, static_cast<std::size_t>(before.st_size), maxBytes));

  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return Refused(path + " cannot be read: " + std::strerror(errno));
  }
  PadMappingsFile file;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    file = Refused(path + " is " + KindOf(opened.st_mode) + ", not a regular file");
  } else {
    // Up to one byte more than may be read, which tells a file that grew past the bound
    // meanwhile.
    const std::size_t limit = maxBytes + 1;
    file.status = PadMappingsFile::Status::Read;
    file.text.resize(std::min(static_cast<std::size_t>(opened.st_size) + 1, limit));
    std::size_t got = 0;
    for (;;) {
      if (got == file.text.size()) {
        if (got == limit) break;
        file.text.resize(std::min(got * 2, limit));
      }
      const ssize_t n = ::read(fd, file.text.data() + got, file.text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        file = Refused(path + " cannot be read: " + std::strerror(errno));
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (file.status == PadMappingsFile::Status::Read) {
      file.text.resize(got);
      if (got > maxBytes) file = Refused(TooLarge(path, got, maxBytes));
    }
  }
  ::close(fd);
  return file;
}

}  // namespace korvane::joystick
