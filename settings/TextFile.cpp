#include "settings/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace korvane
