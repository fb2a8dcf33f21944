// Our CRC-32 against zlib's crc32, the reference implementation of the same
// checksum. Native builds only (the Windows builds carry no zlib).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "detect/crc32.h"
#include "detect/crc32_detail.h"

namespace karvo {
namespace {

// Same seeded generator as the other CRC tests, so results repeat from run to run.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// zlib's crc32 takes and returns finished (complemented) values.
uint32_t Zlib(uint32_t finished, const uint8_t* data, size_t size) {
  // crc32_z takes its length as z_size_t, which is not limited to zlib's narrower uInt.
  return static_cast<uint32_t>(
      crc32_z(finished, data, static_cast<z_size_t>(size)));
}

using Path = detail::Crc32Path;

// Crc32Update as dispatched, and each path this CPU runs.
std::vector<Path> Paths() {
  std::vector<Path> paths = detail::Crc32Paths();
  // Puts the dispatched entry ahead of the paths that detail::Crc32Paths returns.
  paths.insert(paths.begin(), {"Crc32Update", Crc32Update});
  return paths;
}

TEST(Crc32Zlib, ShortBuffersAtEveryAlignment) {
  const std::vector<uint8_t> buffer = RandomBytes(2048, 1);
  std::vector<size_t> sizes;
  for (size_t size = 0; size <= 300; ++size) sizes.push_back(size);
  for (size_t size = 560; size <= 660; ++size) sizes.push_back(size);
  for (const Path& path : Paths()) {
    SCOPED_TRACE(path.name);
    for (size_t offset = 0; offset < 64; ++offset) {
      for (size_t size : sizes) {
        const uint8_t* data = buffer.data() + offset;
        // The previous value varies with offset and size, so the complement on entry and exit is
        // checked across many starting values, not only from zero.
        const uint32_t previous = static_cast<uint32_t>(offset * 0x01000193u + size);
        ASSERT_EQ(~path.update(~previous, data, size), Zlib(previous, data, size))
            << "offset " << offset << " size " << size;
      }
    }
  }
}

TEST(Crc32Zlib, LongBuffers) {
  const std::vector<uint8_t> buffer = RandomBytes((16u << 20) + 128, 2);
  std::mt19937 rng(5);
  std::vector<size_t> sizes = {1000, 4095, 4096, 4097, 65536, 65536 + 63, 1u << 20,
                               (1u << 20) + 129, 16u << 20, (16u << 20) + 33};
  // Adds 40 seeded sizes from 300 to 20299.
  for (int i = 0; i < 40; ++i) sizes.push_back(300 + rng() % 20000);
  for (const Path& path : Paths()) {
    SCOPED_TRACE(path.name);
    for (size_t size : sizes) {
      // Each length gets its own start offset below 64. The 128 spare bytes keep the largest size
      // plus its offset inside the buffer.
      const size_t offset = size % 64;
      const uint8_t* data = buffer.data() + offset;
      // Starting zlib from 0 is the finished form of a raw register of all ones, since each is the
      // other's complement.
      ASSERT_EQ(~path.update(0xFFFFFFFFu, data, size), Zlib(0, data, size))
          << "offset " << offset << " size " << size;
    }
  }
}

}  // namespace
}  // namespace karvo
