#include "core/file_reader.h"

#include <sys/stat.h>

namespace karvo {
namespace {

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

bool StatRegular(const std::string& path, StatBuffer* st) {
  return StatPath(path, st) == 0 && (st->st_mode & S_IFMT) == S_IFREG;
}

}  // namespace

FileReader::FileReader(const std::string& path) {
  StatBuffer st{};
  if (!StatRegular(path, &st)) return;  // kMissing
  file_ = std::fopen(path.c_str(), "rb");
  status_ = file_ != nullptr ? FileStatus::kOk : FileStatus::kUnreadable;
}

FileReader::~FileReader() {
  if (file_ != nullptr) std::fclose(file_);
}

size_t FileReader::Read(uint8_t* out, size_t size) {
  if (file_ == nullptr || failed_ || size == 0) return 0;
  size_t got = std::fread(out, 1, size, file_);
  if (got < size && std::ferror(file_)) failed_ = true;
  return got;
}

FileStatus ReadFilePrefix(const std::string& path, size_t max_size, Bytes& out) {
  out.clear();
  FileReader reader(path);
  if (reader.status() != FileStatus::kOk) return reader.status();
  // Grow in steps so a short file never costs a max_size allocation.
  constexpr size_t kStep = size_t{1} << 20;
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
  StatBuffer st{};
  if (!StatRegular(path, &st)) return std::nullopt;
  FileStamp stamp;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtime_seconds = static_cast<int64_t>(st.st_mtime);
#if defined(__APPLE__)
  stamp.mtime_nanoseconds = st.st_mtimespec.tv_nsec;
#elif !defined(_WIN32)
  stamp.mtime_nanoseconds = st.st_mtim.tv_nsec;
#endif
  return stamp;
}

}  // namespace karvo
