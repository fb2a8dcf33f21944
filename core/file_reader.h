// Bounded, sequential file reads for engines that must not hold a whole
// (possibly huge, possibly hostile) file in memory, and the stamp that tells
// whether a file changed since it was last read.
//
// Paths are handled exactly as in core/file_bytes.h (narrow strings handed to
// the C runtime; no std::filesystem).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/file_bytes.h"

namespace karvo {

// Reads a regular file front to back in pieces of the caller's choosing.
class FileReader {
 public:
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // kOk once the file is open; kMissing or kUnreadable otherwise.
  FileStatus status() const { return status_; }

  // Fills up to `size` bytes and returns how many were read: fewer than
  // `size` only at the end of the file or after a read error (failed()).
  size_t Read(uint8_t* out, size_t size);
  bool failed() const { return failed_; }

 private:
  std::FILE* file_ = nullptr;
  FileStatus status_ = FileStatus::kMissing;
  bool failed_ = false;
};

// Reads at most `max_size` bytes from the start of the file into `out`.
// kOk also for a file shorter than `max_size`; on a read error `out` keeps
// the bytes read before it and the result is kUnreadable.
FileStatus ReadFilePrefix(const std::string& path, size_t max_size, Bytes& out);

// Size and modification time of a regular file: equal stamps mean "not
// changed" as far as the file system can tell (on Windows the time has
// whole-second resolution, so a same-size rewrite within one second looks
// unchanged).
struct FileStamp {
  uint64_t size = 0;
  int64_t mtime_seconds = 0;
  int64_t mtime_nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> FileStampOf(const std::string& path);

}  // namespace karvo
