// Bounded, sequential file reads for engines and scanners that must not hold
// a whole (possibly huge, possibly hostile) file in memory, and the stamp
// that tells whether a file changed since it was last read. Paths are UTF-8
// (core/file_system.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/file_bytes.h"
#include "core/file_system.h"

namespace karvo {

// Reads a regular file front to back in pieces of the caller's choosing.
class FileReader {
 public:
  using Links = ReadOnlyFile::Links;
  using OpenResult = ReadOnlyFile::Result;

  FileReader() = default;
  explicit FileReader(const std::string& path, Links links = Links::kFollow) {
    Open(path, links);
  }

  // With Links::kRefuse a symbolic link is not followed (a walk met the name
  // as a file); what went wrong is in error().
  OpenResult Open(const std::string& path, Links links = Links::kFollow) {
    open_result_ = file_.Open(path, links);
    return open_result_;
  }
  // kOk once the file is open; kMissing (also not a regular file) or
  // kUnreadable otherwise.
  FileStatus status() const;
  const std::string& error() const { return file_.error(); }
  // The size when opened.
  uint64_t size() const { return file_.size(); }

  // Fills up to `size` bytes and returns how many were read: fewer than
  // `size` only at the end of the file or after a read error (failed()).
  size_t Read(uint8_t* out, size_t size) { return file_.Read(out, size); }
  bool failed() const { return file_.failed(); }
  void Close() { file_.Close(); }

 private:
  ReadOnlyFile file_;
  OpenResult open_result_ = OpenResult::kMissing;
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
