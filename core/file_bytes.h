// Whole-file reads and writes for the portable core. Paths are UTF-8
// (core/file_system.h tells how they reach the system).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace karvo {

using Bytes = std::vector<uint8_t>;

enum class FileStatus {
  kOk,
  kMissing,      // no such file (or not a regular file)
  kUnreadable,   // exists but could not be opened or read in full
  kTooLarge,     // larger than the caller's limit or than memory allows
  kWriteFailed,  // could not create or write the destination
};

// Reads the whole file into `out` (replacing its content). Files larger than
// `max_size` bytes are refused with kTooLarge without reading them.
FileStatus ReadWholeFile(const std::string& path, Bytes& out,
                         uint64_t max_size = UINT64_MAX);

// Writes `data` as the complete new content of `path` (created or truncated).
// On a failed write the partial file is removed, so the destination never
// holds a mix of old and new content.
FileStatus WriteWholeFile(const std::string& path, const uint8_t* data,
                          size_t size);
inline FileStatus WriteWholeFile(const std::string& path, const Bytes& data) {
  return WriteWholeFile(path, data.data(), data.size());
}

}  // namespace karvo
