/*
 * Carries UTF-8 paths to each platform's calls: on Windows through the system folder alias and the
 * long-path form into the C runtime's wide calls, elsewhere unchanged into POSIX calls. StatPath
 * is the one measuring call that FileLength, FileExists and FolderExists build on. ReadOnlyFile
 * owns a descriptor from Open until Close or destruction and keeps only regular files. A
 * process-wide pointer lets the newest FileOpenWatch see each ReadOnlyFile open.
 */
#include "core/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <utility>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <share.h>
#include <stdlib.h>

#include "core/long_path.h"
#include "core/system_folder_alias.h"
#include "core/utf8.h"
#else
#include <unistd.h>
#endif

namespace karvo {
namespace {

#ifdef _WIN32

// The copies between std::u16string and std::wstring below go element by element, which keeps each
// UTF-16 unit intact only because both types are 16 bits wide.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// The wide form the C runtime's W calls take.
std::wstring NativePath(const std::string& path) {
  // The system folder through its alias, where the program set one.
  std::u16string wide = ThroughAlias(Utf8ToUtf16(path), CurrentSystemFolderAlias());
  if (wide.size() >= kLongPathFrom && !HasLongPathPrefix(wide)) {
    // "\\?\" turns off the system's parsing, so the full path comes first.
    std::wstring full(32768, L'\0');
    const std::wstring relative(wide.begin(), wide.end());
    // If _wfullpath fails, the path stays as given, and WithLongPathPrefix returns a path that is
    // not full unchanged, so only the alias is applied.
    if (_wfullpath(full.data(), relative.c_str(), full.size()) != nullptr) {
      full.resize(std::wcslen(full.c_str()));
      wide.assign(full.begin(), full.end());
    }
    wide = WithLongPathPrefix(wide);
  }
  return std::wstring(wide.begin(), wide.end());
}

std::wstring NativeMode(const char* mode) {
  std::wstring wide;
  for (const char* c = mode; *c; ++c) wide.push_back(static_cast<wchar_t>(*c));
  return wide;
}

using StatBuffer = struct _stati64;
int FdStat(int fd, StatBuffer* st) { return _fstati64(fd, st); }

#else

using StatBuffer = struct stat;
int FdStat(int fd, StatBuffer* st) { return fstat(fd, st); }

#endif

// Anything neither a regular file nor a folder, such as a device or FIFO, becomes kOther; on
// Windows the nanoseconds stay 0.
PathInfo InfoOf(const StatBuffer& st) {
  PathInfo info;
  const auto type = st.st_mode & S_IFMT;
  info.kind = type == S_IFREG ? PathInfo::Kind::kRegular
              : type == S_IFDIR ? PathInfo::Kind::kFolder
                                : PathInfo::Kind::kOther;
  info.size = static_cast<uint64_t>(st.st_size);
  info.mtime_seconds = static_cast<int64_t>(st.st_mtime);
#if defined(__APPLE__)
  info.mtime_nanoseconds = st.st_mtimespec.tv_nsec;
#elif !defined(_WIN32)
  info.mtime_nanoseconds = st.st_mtim.tv_nsec;
#endif
  return info;
}

int OpenDescriptor(const std::string& path, bool refuse_links) {
#ifdef _WIN32
  (void)refuse_links;
  return _wsopen(NativePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
#else
  // Non-blocking, so that a FIFO put in place of a file cannot hang the open
  // before fstat has told what it is.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (refuse_links ? O_NOFOLLOW : 0);
  int fd;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
#endif
}

void CloseDescriptor(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  close(fd);
#endif
}

}  // namespace

std::optional<PathInfo> StatPath(const std::string& path) {
  StatBuffer st{};
#ifdef _WIN32
  // A file is measured through an open descriptor, which takes long paths;
  // the runtime's _wstati64 parses the name itself and is left for folders.
  const int fd = OpenDescriptor(path, false);
  // When no descriptor can be opened (a folder among them) or fstat fails, the name-based
  // _wstati64 decides.
  if (fd >= 0) {
    const int rc = FdStat(fd, &st);
    CloseDescriptor(fd);
    if (rc == 0) return InfoOf(st);
  }
  if (_wstati64(NativePath(path).c_str(), &st) != 0) return std::nullopt;
#else
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
#endif
  return InfoOf(st);
}

std::optional<uint64_t> FileLength(const std::string& path) {
  std::optional<PathInfo> info = StatPath(path);
  if (!info || info->kind != PathInfo::Kind::kRegular) return std::nullopt;
  return info->size;
}

bool FileExists(const std::string& path) { return FileLength(path).has_value(); }

bool FolderExists(const std::string& path) {
  std::optional<PathInfo> info = StatPath(path);
  return info && info->kind == PathInfo::Kind::kFolder;
}

bool RemoveFile(const std::string& path, bool clear_read_only) {
#ifdef _WIN32
  const std::wstring native = NativePath(path);
  // The result of _wchmod is not checked; only the remove decides the return value.
  if (clear_read_only) _wchmod(native.c_str(), _S_IREAD | _S_IWRITE);
  return _wremove(native.c_str()) == 0;
#else
  (void)clear_read_only;  // POSIX removes by the folder's rights
  return unlink(path.c_str()) == 0;
#endif
}

bool CreateFolder(const std::string& path) {
#ifdef _WIN32
  const int rc = _wmkdir(NativePath(path).c_str());
#else
  const int rc = mkdir(path.c_str(), 0700);
#endif
  // errno is read only after a failed call, and an existing file of that name gives false.
  return rc == 0 || (errno == EEXIST && FolderExists(path));
}

std::FILE* OpenFileStream(const std::string& path, const char* mode) {
#ifdef _WIN32
  return _wfopen(NativePath(path).c_str(), NativeMode(mode).c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

namespace {

// The watch a test holds, if any.
FileOpenWatch* g_open_watch = nullptr;

}  // namespace

// Each new watch keeps the one it replaces, so watches nest like a stack.
FileOpenWatch::FileOpenWatch(std::function<void(const std::string& path)> on_open)
    : on_open_(std::move(on_open)), previous_(g_open_watch) {
  g_open_watch = this;
}

// Restoring the previous watch is right only when watches end in reverse order of creation.
FileOpenWatch::~FileOpenWatch() { g_open_watch = previous_; }

ReadOnlyFile::Result ReadOnlyFile::Open(const std::string& path, Links links) {
  // Closing first releases a descriptor held from an earlier Open, so one object can be reopened.
  Close();
  // The watch hears the path before the open, so failed opens are reported too.
  if (g_open_watch) g_open_watch->Opened(path);
  failed_ = false;
  error_.clear();
  const bool refuse_links = links == Links::kRefuse;
  const int fd = OpenDescriptor(path, refuse_links);
  if (fd < 0) {
    const int code = errno;
#ifndef _WIN32
    if (refuse_links && code == ELOOP) {
      error_ = "symbolic link not followed";
      return Result::kLink;
    }
#endif
    error_ = std::strerror(code);
    // Only ENOENT counts as missing; a permission error and every other failure is kUnreadable.
    return code == ENOENT ? Result::kMissing : Result::kUnreadable;
  }
  StatBuffer st{};
  if (FdStat(fd, &st) != 0) {
    error_ = std::strerror(errno);
    CloseDescriptor(fd);
    return Result::kUnreadable;
  }
  // The type is checked on the open descriptor, not by name, so what is read is what was checked.
  if ((st.st_mode & S_IFMT) != S_IFREG) {
    error_ = "not a regular file";
    CloseDescriptor(fd);
    return Result::kNotRegular;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return Result::kOk;
}

size_t ReadOnlyFile::Read(uint8_t* out, size_t n) {
  // After a failed read every later Read returns 0 until Open clears failed_.
  if (fd_ < 0 || failed_) return 0;
  size_t done = 0;
  while (done < n) {
    // Each request is capped at 1 GiB, which fits the unsigned count _read takes; a larger n is
    // read in several rounds.
    const size_t want = std::min<size_t>(n - done, size_t{1} << 30);
#ifdef _WIN32
    const int got = _read(fd_, out + done, static_cast<unsigned>(want));
#else
    const ssize_t got = read(fd_, out + done, want);
    if (got < 0 && errno == EINTR) continue;
#endif
    if (got < 0) {
      failed_ = true;
      error_ = std::strerror(errno);
      break;
    }
    // A zero read is the end of the file: the short count is returned without setting failed_.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Leaves failed_ and error_ untouched; any failure, a read past the end included, is only a false
// return.
bool ReadOnlyFile::ReadAt(uint64_t offset, uint8_t* out, size_t n) const {
  if (fd_ < 0) return false;
#ifdef _WIN32
  // Here the descriptor is positioned with _lseeki64 and then read in the same capped chunks as
  // Read.
  if (_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  size_t done = 0;
  while (done < n) {
    const size_t want = std::min<size_t>(n - done, size_t{1} << 30);
    const int got = _read(fd_, out + done, static_cast<unsigned>(want));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
#else
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // A file that shrank since it was measured gives a short read: a failure.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
#endif
  return true;
}

void ReadOnlyFile::Close() {
  // failed_ and error_ are kept after Close; only the next Open resets them.
  if (fd_ >= 0) CloseDescriptor(fd_);
  fd_ = -1;
  size_ = 0;
}

}  // namespace karvo
