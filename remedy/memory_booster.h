// The memory booster's steps: Malloc makes Windows commit and release a
// block; the free-memory figure sizes it; the session's processes are read
// from a process snapshot.
#pragma once

#include <cstdint>
#include <limits>

namespace karvo {

// Requests a movable-discardable block of `amount` + 4 bytes (flags 4),
// locks, unlocks and frees it. A refused request changes nothing. An
// amount below 0 is taken as 0.
void Malloc(int32_t amount);

// The available physical memory of GlobalMemoryStatus, as a signed 32-bit
// number (2 GiB or more reads as negative).
int32_t MeasureAvailablePhysical();

// The block StartFreeMem asks for: the last measured free memory when it is
// above 0, else 4096 times the shield box's number (a negative or
// overflowing product gives 0).
inline int32_t BoosterAmount(int32_t last_free, int32_t box_number) {
  if (last_free > 0) return last_free;
  const int64_t product = int64_t{4096} * box_number;
  if (product <= 0 || product > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(product);
}

// How many processes of this session (a process snapshot, each process's
// session asked) can be opened for query and memory read; -1 when the list
// cannot be had.
int CountOpenableSessionProcesses();

}  // namespace karvo
