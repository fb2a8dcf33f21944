/*
 * Builds little-endian numbers on ByteReader::ReadAt and gives each reader's DoRead, which copies
 * without checks because ReadAt has already confined the range to the input.
 */
#include "core/byte_reader.h"

#include <cstring>

namespace karvo {

std::optional<uint16_t> ByteReader::U16(uint64_t offset) const {
  uint8_t b[2];
  if (!ReadAt(offset, b, sizeof b)) return std::nullopt;
  // The first byte is the low one: bytes 0x34 0x12 give 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

std::optional<uint32_t> ByteReader::U32(uint64_t offset) const {
  uint8_t b[4];
  if (!ReadAt(offset, b, sizeof b)) return std::nullopt;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The bounds were checked by ReadAt, which calls this only when n is above zero.
bool MemoryByteReader::DoRead(uint64_t offset, void* out, size_t n) const {
  std::memcpy(out, bytes_.data() + offset, n);
  return true;
}

// The result of Open is dropped; callers learn of failure through IsOpen.
FileByteReader::FileByteReader(const std::string& path) { file_.Open(path); }

bool FileByteReader::DoRead(uint64_t offset, void* out, size_t n) const {
  return file_.ReadAt(offset, static_cast<uint8_t*>(out), n);
}

bool OpenFileByteReader::DoRead(uint64_t offset, void* out, size_t n) const {
  return file_.ReadAt(offset, static_cast<uint8_t*>(out), n);
}

}  // namespace karvo
