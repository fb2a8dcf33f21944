// The bytes of one file as its one read holds them (detect/content_scanner.h),
// for the tests that look beyond the engines' verdicts: the heuristic sample
// and its chunks, the embedded-pattern search and the label of a suspect are
// all cut from these bytes, never read again from the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace karvo {

// Expert samples (the whole file) and the embedded-pattern search look at
// whole files up to this size; a larger file is treated as unreadable by
// them, so a huge file cannot make a check hold it whole.
inline constexpr uint64_t kMaxHeuristicFileSize = 64ull * 1024 * 1024;

struct FileContent {
  // The file was opened and read without error (a missing, unreadable or
  // unfinished read holds nothing).
  bool readable = false;
  // Its length: the bytes read when it was read to its end, else as
  // measured when it was opened.
  uint64_t size = 0;
  // The whole file when `whole`, else its first bytes.
  std::span<const uint8_t> bytes;
  bool whole = false;
  // The CRC-32 of the whole file, when every byte was read (also when the
  // file was too large to be held).
  std::optional<uint32_t> crc32;

  // The whole file is at hand, within the bound of the whole-file tests.
  bool Searchable() const { return readable && whole && size <= kMaxHeuristicFileSize; }
};

// A view of bytes in memory as a whole file (tests, the fuzz targets).
FileContent ContentOfBytes(std::span<const uint8_t> bytes);

}  // namespace karvo
