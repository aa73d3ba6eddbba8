// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file on Windows: read whole, and replaced through a new file beside it
// that is written through to the disk and then put in the old one's place with
// ReplaceFileW (which keeps the old file's attributes and access rights) or, for a new
// file, MoveFileExW, both written through.
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>

#include "settings/TextFile.h"

namespace korvane {
namespace {

// The system's words for an error code, in UTF-8, without the closing full stop.
std::string ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words;
  if (length > 0 && text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
    words.resize(static_cast<std::size_t>(std::max(bytes, 0)));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), words.data(), bytes, nullptr,
                        nullptr);
  }
  LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                            words.back() == '.'))
    words.pop_back();
  return words.empty() ? "error " + std::to_string(code) : words;
}

// Closes the handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  HANDLE get() const { return handle_; }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  void close() {
    if (ok()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

bool Missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

}  // namespace

TextFileRead ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
  TextFileRead result;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (Missing(error)) return result;
    result.status = TextFileRead::Status::Unreadable;
    result.reason = ErrorText(error);
    return result;
  }
  result.status = TextFileRead::Status::Unreadable;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    result.reason = "Is a directory";
    return result;
  }
  // Others may write, rename or remove it meanwhile (an editor's save): what was read
  // stays what it was.
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.ok()) {
    const DWORD error = GetLastError();
    if (Missing(error)) {
      result.status = TextFileRead::Status::Missing;
      return result;
    }
    result.reason = ErrorText(error);
    return result;
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.reason = "Not a regular file";
    return result;
  }
  LARGE_INTEGER size{};
  GetFileSizeEx(file.get(), &size);
  std::string& text = result.text;
  const std::size_t bound = maxBytes == static_cast<std::size_t>(-1) ? maxBytes : maxBytes + 1;
  text.resize(
      std::min(static_cast<std::size_t>(std::max<LONGLONG>(size.QuadPart, 4095)) + 1, bound));
  std::size_t used = 0;
  for (;;) {
    if (used > maxBytes) {  // never more than one byte past the bound is read
      result.reason = "larger than " + std::to_string(maxBytes) + " bytes";
      text = std::string();
      return result;
    }
    if (used == text.size()) text.resize(std::min(2 * text.size(), bound));
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(text.size() - used, 1u << 30));
    if (!ReadFile(file.get(), text.data() + used, want, &n, nullptr)) {
      result.reason = ErrorText(GetLastError());
      text.clear();
      return result;
    }
    if (n == 0) {
      text.resize(used);
      result.status = TextFileRead::Status::Read;
      return result;
    }
    used += n;
  }
}

namespace {

constexpr std::wstring_view kLeftoverSuffix = L".tmp";
constexpr std::size_t kLeftoverDigits = 8;

// Compares as the file system does: without regard to case.
bool SameFileName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether `name` is "<file>.XXXXXXXX.tmp", the name of a new file beside `file`.
bool IsLeftoverName(std::wstring_view name, std::wstring_view file) {
  const std::size_t length = file.size() + 1 + kLeftoverDigits + kLeftoverSuffix.size();
  if (name.size() != length || !SameFileName(name.substr(0, file.size()), file) ||
      name[file.size()] != L'.' ||
      !SameFileName(name.substr(length - kLeftoverSuffix.size()), kLeftoverSuffix)) {
    return false;
  }
  const std::wstring_view digits = name.substr(file.size() + 1, kLeftoverDigits);
  return std::all_of(digits.begin(), digits.end(), [](wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
  });
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(L".");
}

// The file that a write of `path` must replace: `path` itself, or the file its symbolic
// link names when that exists.
std::filesystem::path FollowLink(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return path;
  const Handle file(CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.ok()) return path;
  std::wstring target(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(
        file.get(), target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return path;
    if (n < target.size()) {
      target.resize(n);
      return std::filesystem::path(target);
    }
    target.resize(n + 1);
  }
}

void RemoveLeftoversOf(const std::filesystem::path& target) {
  const std::filesystem::path folder = FolderOf(target);
  const std::wstring file = target.filename().wstring();
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !IsLeftoverName(found.cFileName, file))
      continue;
    // Opened by no one else (a running replacement holds its new file open until it has
    // its name): gone when closed. Held, it is not ours to remove.
    const Handle leftover(
        CreateFileW((folder / found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A new file beside `target`, named after it with a unique suffix, written through to the
// disk. While it is written it is open without sharing, so a clean-up of leftovers (which
// opens without sharing too) knows it from one whose writer was killed. It is closed just
// before its rename: ReplaceFileW refuses a replacement that any handle holds.
HANDLE CreateSibling(const std::filesystem::path& target, std::filesystem::path& sibling) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    swprintf(suffix, 16, L".%08x.tmp", static_cast<unsigned>(entropy()));
    sibling = target;
    sibling += suffix;
    const HANDLE file = CreateFileW(sibling.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
    if (!WriteFile(file, text.data(), want, &n, nullptr)) return false;
    text.remove_prefix(n);
  }
  return true;
}

}  // namespace

void RemoveLeftoverFiles(const std::filesystem::path& path) {
  RemoveLeftoversOf(FollowLink(path));
}

bool ReplaceTextFile(const std::filesystem::path& path, std::string_view text, std::string& error) {
  const std::filesystem::path target = FollowLink(path);
  const DWORD folder = GetFileAttributesW(FolderOf(target).c_str());
  if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY)) {
    error = folder == INVALID_FILE_ATTRIBUTES ? ErrorText(GetLastError()) : "Not a directory";
    return false;
  }
  RemoveLeftoversOf(target);

  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      error = "Is a directory";
      return false;
    }
    // The replacement needs only the folder's rights; a read-only file must stay so.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      error = ErrorText(ERROR_ACCESS_DENIED);
      return false;
    }
    // Its rights, and whether another program holds it without sharing its removal (as
    // most programs open files): then Windows would not replace it, and the save says so
    // before anything is written.
    const Handle writable(CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!writable.ok()) {
      error = ErrorText(GetLastError());
      return false;
    }
  }

  std::filesystem::path sibling;
  Handle file(CreateSibling(target, sibling));
  if (!file.ok()) {
    error = ErrorText(GetLastError());
    return false;
  }
  bool ok = WriteAll(file.get(), text) && FlushFileBuffers(file.get());
  DWORD failure = ok ? 0 : GetLastError();
  file.close();
  if (ok && exists) {
    // The old file's attributes and access rights go to the new one.
    ok = ReplaceFileW(target.c_str(), sibling.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                      nullptr);
    if (!ok) {
      failure = GetLastError();
      // Nothing was changed: the new file is still there. A file system that cannot
      // replace (some network shares) can still rename over the old file.
      if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT || failure == ERROR_INVALID_PARAMETER ||
          failure == ERROR_NOT_SUPPORTED) {
        ok = MoveFileExW(sibling.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        failure = ok ? 0 : GetLastError();
      }
    }
  } else if (ok) {
    ok = MoveFileExW(sibling.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    failure = ok ? 0 : GetLastError();
  }
  if (!ok) {
    error = ErrorText(failure);
    DeleteFileW(sibling.c_str());
    return false;
  }
  // ReplaceFileW gives the new file the old one's attributes; Wine's does not.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (exists) {
    const DWORD now = GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && (now & kKept) != (attributes & kKept)) {
      const DWORD wanted = (now & ~(kKept | FILE_ATTRIBUTE_NORMAL)) | (attributes & kKept);
      SetFileAttributesW(target.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
    }
  }
  return true;
}

}  // namespace korvane
