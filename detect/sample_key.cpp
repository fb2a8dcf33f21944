/*
 * Sums the squares of the byte values in a stretch of a file, read through the reader in
 * 4,096-byte chunks, and returns the sum as checksum text, or "" on negative arguments, a failed
 * read or a sum above INT32_MAX. The path overloads open a FileByteReader and pass it on.
 */
#include "detect/sample_key.h"

#include <algorithm>

#include "core/checksum_text.h"
#include "core/byte_reader.h"

namespace karvo {

std::string SampleSquareSum(const ByteReader& file, int64_t last_index, int64_t position) {
  if (last_index < 0 || position < 0) return {};
  // Positions 0 and 1 both start at offset 0, and position 4000 starts at offset 3999.
  const uint64_t start = position == 0 ? 0 : static_cast<uint64_t>(position) - 1;
  const uint64_t count = static_cast<uint64_t>(last_index) + 1;
  const uint64_t size = file.Size();
  // Only the bytes inside the file are read: the zeros beyond add nothing.
  const uint64_t present = start >= size ? 0 : std::min(count, size - start);

  int64_t sum = 0;
  uint8_t chunk[4096];
  for (uint64_t done = 0; done < present;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, present - done));
    if (!file.ReadAt(start + done, chunk, n)) return {};
    for (size_t i = 0; i < n; ++i) {
      sum += static_cast<int64_t>(chunk[i]) * chunk[i];
      // Each byte adds at most 65,025, so the check after every byte keeps the sum in range:
      // 33,025 bytes of FF give 2,147,450,625, and one more goes past the limit.
      if (sum > INT32_MAX) return {};
    }
    done += n;
  }
  return ChecksumText(static_cast<uint32_t>(sum));
}

std::string SampleSquareSum(const std::string& path, int64_t last_index,
                            int64_t position) {
  FileByteReader file(path);
  if (!file.IsOpen()) return {};
  return SampleSquareSum(file, last_index, position);
}

bool HasMzHeader(const ByteReader& input) {
  char head[2];
  return input.ReadAt(0, head, sizeof head) && head[0] == 'M' && head[1] == 'Z';
}

bool HasMzHeader(const std::string& path) {
  FileByteReader file(path);
  return file.IsOpen() && HasMzHeader(file);
}

}  // namespace karvo
