/*
 * Reads a regular file whole into memory within a size limit and writes a buffer out as a file,
 * turning each open, size, allocation or I/O outcome into a FileStatus.
 */
#include "core/file_bytes.h"

#include <new>

namespace karvo {

FileStatus ReadWholeFile(const std::string& path, Bytes& out, uint64_t max_size) {
  out.clear();
  ReadOnlyFile file;
  switch (file.Open(path)) {
    case ReadOnlyFile::Result::kOk:
      break;
    case ReadOnlyFile::Result::kMissing:
    case ReadOnlyFile::Result::kNotRegular:
      return FileStatus::kMissing;
    case ReadOnlyFile::Result::kLink:
    case ReadOnlyFile::Result::kUnreadable:
      return FileStatus::kUnreadable;
  }
  // The SIZE_MAX test matters where size_t is narrower than 64 bits.
  if (file.size() > max_size || file.size() > SIZE_MAX) return FileStatus::kTooLarge;
  try {
    out.resize(static_cast<size_t>(file.size()));
  } catch (const std::bad_alloc&) {
    return FileStatus::kTooLarge;
  }
  // The file may have grown since it was measured: keep what was measured.
  if (file.Read(out.data(), out.size()) != out.size()) {
    out.clear();
    return FileStatus::kUnreadable;
  }
  return FileStatus::kOk;
}

FileStatus WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = OpenFileStream(path, "wb");
  if (file == nullptr) return FileStatus::kWriteFailed;
  // A zero size skips fwrite, so data need not point anywhere.
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  // fclose is checked too, since buffered write errors can surface there; on any failure the
  // partial file is removed.
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) {
    RemoveFile(path);
    return FileStatus::kWriteFailed;
  }
  return FileStatus::kOk;
}

}  // namespace karvo
