/*
 * Reads little-endian integers at byte offsets over any ByteReader. Each read goes through ReadAt
 * and lands in the DoRead of a memory reader or a file reader. The file reader keeps its file open
 * for seeks and reads until it is destroyed.
 */
#include "detect/byte_reader.h"

#include <climits>
#include <cstring>

#include "core/file_bytes.h"

namespace karvo {

std::optional<uint16_t> ByteReader::U16(uint64_t offset) const {
  uint8_t b[2];
  if (!ReadAt(offset, b, sizeof b)) return std::nullopt;
  // The low byte comes first: bytes 0x34 then 0x12 give 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

std::optional<uint32_t> ByteReader::U32(uint64_t offset) const {
  uint8_t b[4];
  if (!ReadAt(offset, b, sizeof b)) return std::nullopt;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

bool MemoryByteReader::DoRead(uint64_t offset, void* out, size_t n) const {
  std::memcpy(out, bytes_.data() + offset, n);
  return true;
}

// The length is measured before the open. When either step fails, the reader stays unopened and
// size_ is not set.
FileByteReader::FileByteReader(const std::string& path) {
  std::optional<uint64_t> length = FileLength(path);
  if (!length) return;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ != nullptr) size_ = *length;
}

FileByteReader::~FileByteReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileByteReader::DoRead(uint64_t offset, void* out, size_t n) const {
  // fseek takes a long, so an offset past LONG_MAX is refused instead of being cast.
  if (offset > static_cast<uint64_t>(LONG_MAX)) return false;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  // A file that shrank since it was measured gives a short read: a failure.
  return std::fread(out, 1, n, file_) == n;
}

}  // namespace karvo
