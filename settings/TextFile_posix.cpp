// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TextFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

TextFileRead ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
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
  // Straight into the text, sized by the file and grown should it grow meanwhile (or give
  // no size, as the files of /proc): a large file is neither copied nor reallocated.
  std::string& text = result.text;
  const std::size_t bound = maxBytes == static_cast<std::size_t>(-1) ? maxBytes : maxBytes + 1;
  text.resize(std::min(static_cast<std::size_t>(std::max<off_t>(info.st_size, 4095)) + 1, bound));
  std::size_t used = 0;
  for (;;) {
    if (used > maxBytes) {  // never more than one byte past the bound is read
      result.status = TextFileRead::Status::Unreadable;
      result.reason = "larger than " + std::to_string(maxBytes) + " bytes";
      result.text = std::string();
      return result;
    }
    if (used == text.size()) text.resize(std::min(2 * text.size(), bound));
    const ssize_t n = ::read(file.get(), text.data() + used, text.size() - used);
    if (n > 0) {
      used += static_cast<std::size_t>(n);
    } else if (n == 0) {
      text.resize(used);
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

constexpr std::string_view kLeftoverSuffix = ".tmp";
constexpr std::size_t kLeftoverDigits = 8;

// Whether `name` is "<file>.XXXXXXXX.tmp", the name of a new file beside `file`.
bool IsLeftoverName(std::string_view name, std::string_view file) {
  const std::size_t length = file.size() + 1 + kLeftoverDigits + kLeftoverSuffix.size();
  if (name.size() != length || name.substr(0, file.size()) != file || name[file.size()] != '.' ||
      name.substr(length - kLeftoverSuffix.size()) != kLeftoverSuffix) {
    return false;
  }
  const std::string_view digits = name.substr(file.size() + 1, kLeftoverDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new file beside `target`, named after it with a unique suffix, created with the
// usual mode (0666 less the umask). It is locked for as long as it is open, so that a
// clean-up of leftovers knows it from one whose writer was killed (the lock dies with its
// process).
int CreateSibling(const std::filesystem::path& target, std::filesystem::path& sibling) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
    sibling = target;
    sibling += suffix;
    const int fd =
        ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fd;
    }
    // Between the creation and the lock a clean-up may have taken the file away.
    struct stat opened {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::stat(sibling.c_str(), &named) == 0 && SameFile(opened, named)) {
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

void SyncDirectory(const std::filesystem::path& directory) {
  const FileDescriptor dir(
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());  // durability only: the rename has happened
}

// The file that a write of `path` must replace: `path` itself, or the end of its chain of
// symbolic links, which need not exist yet.
bool FollowLinks(const std::filesystem::path& path, std::filesystem::path& target,
                 std::string& error) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) {
      error = ErrnoText(errno);
      return false;
    }
    link.resize(static_cast<std::size_t>(n));
    const std::filesystem::path next(link);
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  error = ErrnoText(ELOOP);
  return false;
}

void RemoveLeftoversOf(const std::filesystem::path& target) {
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string file = target.filename().string();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& candidate = it->path();
    if (!IsLeftoverName(candidate.filename().string(), file)) continue;
    const FileDescriptor fd(
        ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat opened {
    }, named{};
    // Held by a running replacement, or replaced meanwhile: not ours to remove.
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::lstat(candidate.c_str(), &named) != 0 ||
        !SameFile(opened, named)) {
      continue;
    }
    ::unlink(candidate.c_str());
  }
}

}  // namespace

void RemoveLeftoverFiles(const std::filesystem::path& path) {
  std::filesystem::path target;
  std::string ignored;
  if (FollowLinks(path, target, ignored)) RemoveLeftoversOf(target);
}

bool ReplaceTextFile(const std::filesystem::path& path, std::string_view text, std::string& error) {
  std::filesystem::path target;
  if (!FollowLinks(path, target, error)) return false;
  if (target != path) {
    struct stat folder {};
    const std::filesystem::path directory =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    if (::stat(directory.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
      error = "it is a link to " + target.string() + ", whose folder does not exist";
      return false;
    }
  }
  RemoveLeftoversOf(target);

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
  // The file stays open, and so locked against a clean-up, until it has its new name.
  const FileDescriptor file(fd);
  bool ok = true;
  if (exists) {
    // Owner first: a change of owner can clear set-id bits that the mode then restores.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
  // close() cannot report a failure that fsync() has not reported already.
  ok = ok && ::rename(sibling.c_str(), target.c_str()) == 0;
  if (!ok) {
    error = ErrnoText(errno);
    ::unlink(sibling.c_str());
    return false;
  }
  SyncDirectory(target.parent_path());
  return true;
}

}  // namespace korvane
