#include "core/file_bytes.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>

namespace karvo {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

#ifdef _WIN32
using StatBuffer = struct _stati64;
int StatPath(const std::string& path, StatBuffer* st) {
  return _stati64(path.c_str(), st);
}
#else
using StatBuffer = struct stat;
int StatPath(const std::string& path, StatBuffer* st) {
  return stat(path.c_str(), st);
}
#endif

bool IsRegular(const StatBuffer& st) { return (st.st_mode & S_IFMT) == S_IFREG; }

}  // namespace

std::optional<uint64_t> FileLength(const std::string& path) {
  StatBuffer st{};
  if (StatPath(path, &st) != 0 || !IsRegular(st)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool FileExists(const std::string& path) { return FileLength(path).has_value(); }

FileStatus ReadWholeFile(const std::string& path, Bytes& out, uint64_t max_size) {
  out.clear();
  std::optional<uint64_t> length = FileLength(path);
  if (!length) return FileStatus::kMissing;
  if (*length > max_size || *length > SIZE_MAX) return FileStatus::kTooLarge;
  FILE* raw = std::fopen(path.c_str(), "rb");
  if (raw == nullptr) return FileStatus::kUnreadable;
  std::unique_ptr<FILE, FileCloser> file(raw);
  try {
    out.resize(static_cast<size_t>(*length));
  } catch (const std::bad_alloc&) {
    return FileStatus::kTooLarge;
  }
  size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file.get());
  if (got != out.size()) {
    out.clear();
    return FileStatus::kUnreadable;
  }
  // The file may have grown since it was measured: keep what was measured.
  return FileStatus::kOk;
}

FileStatus WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return FileStatus::kWriteFailed;
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) {
    std::remove(path.c_str());
    return FileStatus::kWriteFailed;
  }
  return FileStatus::kOk;
}

}  // namespace karvo
