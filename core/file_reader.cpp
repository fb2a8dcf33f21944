/*
 * Maps a FileReader's open outcome to the FileStatus values of whole-file reads, reads a bounded
 * prefix in growing steps, and stamps regular files only, through StatPath.
 */
#include "core/file_reader.h"

namespace karvo {

FileStatus FileReader::status() const {
  switch (open_result_) {
    case OpenResult::kOk:
      return FileStatus::kOk;
    case OpenResult::kMissing:
    case OpenResult::kNotRegular:
      return FileStatus::kMissing;
    // A refused symbolic link is reported as unreadable, not as missing.
    case OpenResult::kLink:
    case OpenResult::kUnreadable:
      break;
  }
  return FileStatus::kUnreadable;
}

FileStatus ReadFilePrefix(const std::string& path, size_t max_size, Bytes& out) {
  out.clear();
  FileReader reader(path);
  if (reader.status() != FileStatus::kOk) return reader.status();
  // Grow in steps so a short file never costs a max_size allocation.
  constexpr size_t kStep = size_t{1} << 20;
  // With max_size 3 MiB and a 1.5 MiB file, the first 1 MiB is read in full, the second 1 MiB
  // request gets 0.5 MiB, the buffer shrinks to 1.5 MiB and the loop stops.
  while (out.size() < max_size) {
    size_t want = max_size - out.size();
    if (want > kStep) want = kStep;
    size_t old = out.size();
    out.resize(old + want);
    size_t got = reader.Read(out.data() + old, want);
    out.resize(old + got);
    if (got < want) break;
  }
  return reader.failed() ? FileStatus::kUnreadable : FileStatus::kOk;
}

std::optional<FileStamp> FileStampOf(const std::string& path) {
  std::optional<PathInfo> info = StatPath(path);
  if (!info || info->kind != PathInfo::Kind::kRegular) return std::nullopt;
  return FileStamp{info->size, info->mtime_seconds, info->mtime_nanoseconds};
}

}  // namespace karvo
