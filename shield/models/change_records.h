// The change records the directory monitor reads: the system's
// FILE_NOTIFY_INFORMATION records in the change buffer, taken apart
// without trusting any offset or length in them.
//
// Record layout (little-endian): next-record offset (4 bytes, 0 for the
// last), action (4), name length in bytes (4), the name in UTF-16 (not
// terminated), relative to the watched folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace karvo {

enum class ChangeAction : uint32_t {
  kAdded = 1,
  kRemoved = 2,
  kModified = 3,
  kRenamedOldName = 4,
  kRenamedNewName = 5,
};

struct ChangeRecord {
  uint32_t action = 0;  // a ChangeAction, or whatever the record held
  std::string name;     // UTF-8, relative to the watched folder
  bool operator==(const ChangeRecord&) const = default;
};

// The change buffer the monitor hands to the system (the system's own
// record copy takes 12 + 1024 bytes: names of up to 512 UTF-16 units).
inline constexpr size_t kChangeBufferBytes = 5120;
inline constexpr size_t kMaxChangeNameBytes = 1024;

// The records of the first `filled` bytes of a change buffer, in order. A
// record whose header or name would reach past those bytes, or whose next
// offset does not move forward to a 4-byte boundary, ends the walk; the
// records before it are kept. A name longer than kMaxChangeNameBytes is
// kept whole (the monitor reads records in place). An empty buffer (the
// system's answer to an overflow) gives no records.
std::vector<ChangeRecord> ParseChangeRecords(std::span<const uint8_t> buffer);

// The record bytes for `records` (tests and the fuzz seeds build buffers
// with it): each record 4-byte aligned, the last with next offset 0.
std::vector<uint8_t> BuildChangeRecords(const std::vector<ChangeRecord>& records);

}  // namespace karvo
