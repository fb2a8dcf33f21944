// The file system by path, for the portable core. Paths are UTF-8: on Linux
// they are handed to the system as they are; on Windows they are converted
// to UTF-16 for the C runtime's wide calls (_wopen, _wstati64, ...), and a
// path of kLongPathFrom characters or more takes the "\\?\" form of its
// full path. No Windows header and no std::filesystem (its mingw
// implementation imports functions Windows XP lacks).
//
// API:
//   StatPath(path)                 the one stat: kind, size, time (links followed)
//   FileLength / FileExists / FolderExists
//   RemoveFile(path) / CreateFolder(path)
//   OpenFileStream(path, mode)     a FILE* for a UTF-8 path
//   ReadOnlyFile                   an open descriptor: size, sequential and
//                                  positioned reads (the readers' base)
//   FileOpenWatch                  a test's count of the files opened for reading
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace karvo {

struct PathInfo {
  enum class Kind { kRegular, kFolder, kOther };
  Kind kind = Kind::kOther;
  uint64_t size = 0;
  int64_t mtime_seconds = 0;
  int64_t mtime_nanoseconds = 0;  // 0 where the system keeps whole seconds
};

// Nothing when the path does not exist or cannot be examined.
std::optional<PathInfo> StatPath(const std::string& path);

// The length of a regular file, or nothing when it is missing, not a regular
// file or cannot be examined.
std::optional<uint64_t> FileLength(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// True when the file was removed. With `clear_read_only` a read-only file is
// made writable first (Windows refuses to remove it otherwise).
bool RemoveFile(const std::string& path, bool clear_read_only = false);
// True when the folder was made or already exists as a folder.
bool CreateFolder(const std::string& path);

// std::fopen for a UTF-8 path; null on failure.
std::FILE* OpenFileStream(const std::string& path, const char* mode);

// A regular file opened for reading.
class ReadOnlyFile {
 public:
  enum class Links { kFollow, kRefuse };
  enum class Result { kOk, kMissing, kNotRegular, kLink, kUnreadable };

  ReadOnlyFile() = default;
  ~ReadOnlyFile() { Close(); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // kLink when `links` is kRefuse and the path is a symbolic link (POSIX;
  // Windows walks leave reparse points out by their attributes). Devices,
  // FIFOs and folders are kNotRegular; a FIFO never blocks the open.
  Result Open(const std::string& path, Links links = Links::kFollow);
  bool is_open() const { return fd_ >= 0; }
  // The size when opened.
  uint64_t size() const { return size_; }
  // The system's words for the last failed Open or read.
  const std::string& error() const { return error_; }

  // Up to `n` bytes from the current position; fewer only at the end of the
  // file or on a read error, which sets failed().
  size_t Read(uint8_t* out, size_t n);
  // Exactly `n` bytes at `offset`, or false (also past the end).
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const;
  bool failed() const { return failed_; }
  void Close();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  bool failed_ = false;
  std::string error_;
};

// Every read of a file's content in the portable core opens it through a
// ReadOnlyFile. While a FileOpenWatch lives, each such open reports its
// path first (a test counts how often a scan opens each file). One watch
// at a time, on one thread; the last one made is the one told.
class FileOpenWatch {
 public:
  explicit FileOpenWatch(std::function<void(const std::string& path)> on_open);
  ~FileOpenWatch();
  FileOpenWatch(const FileOpenWatch&) = delete;
  FileOpenWatch& operator=(const FileOpenWatch&) = delete;

  void Opened(const std::string& path) const {
    if (on_open_) on_open_(path);
  }

 private:
  std::function<void(const std::string& path)> on_open_;
  FileOpenWatch* previous_;
};

}  // namespace karvo
