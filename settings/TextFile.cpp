// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace korvane {
namespace {

std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

TextFileRead ReadTextFile(const std::filesystem::path& path) {
  TextFileRead result;
  // O_NONBLOCK: a FIFO in the file's place must not hang the program.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.status = TextFileRead::Status::Unreadable;
    result.reason = ErrnoText(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    result.status = TextFileRead::Status::Unreadable;
    result.reason = S_ISDIR(info.st_mode) ? ErrnoText(EISDIR) : "Not a regular file";
    if (info.st_mode == 0) result.reason = ErrnoText(errno);  // fstat itself failed
    return result;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n > 0) {
      result.text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      result.status = TextFileRead::Status::Read;
      return result;
    } else if (errno != EINTR) {
      result.status = TextFileRead::Status::Unreadable;
      result.reason = ErrnoText(errno);
      result.text.clear();
      return result;
    }
  }
}

namespace {

// Writes all of `text`, through partial writes and interruptions.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file beside `target`, named after it with a unique suffix, created with the
// usual mode (0666 less the umask).
int CreateSibling(const std::filesystem::path& target, std::filesystem::path& sibling) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
    sibling = target;
    sibling += suffix;
    const int fd =
        ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncDirectory(const std::filesystem::path& directory) {
  const FileDescriptor dir(
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());  // durability only: the rename has happened
}

}  // namespace

bool ReplaceTextFile(const std::filesystem::path& path, std::string_view text, std::string& error) {
  std::filesystem::path target = path;
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    target = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
  }

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // The rename needs only the directory's permission; a read-only file must stay so.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    error = ErrnoText(errno);
    return false;
  }

  std::filesystem::path sibling;
  const int fd = CreateSibling(target, sibling);
  if (fd < 0) {
    error = ErrnoText(errno);
    return false;
  }
  bool ok = true;
  {
    const FileDescriptor file(fd);
    if (exists) {
      // Owner first: a change of owner can clear set-id bits that the mode then restores.
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
      }
      ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) error = ErrnoText(errno);
  }
  // close() cannot report a failure that fsync() has not reported already.
  if (ok && ::rename(sibling.c_str(), target.c_str()) != 0) {
    error = ErrnoText(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(sibling.c_str());
    return false;
  }
  SyncDirectory(target.parent_path());
  return true;
}

}  // namespace korvane
