// Internals of the CRC-32 update, exposed so that tests and benchmarks can
// hold every code path against the others. Callers use Crc32Update
// (detect/crc32.h), which takes the fastest path the running CPU supports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace karvo::detail {

// Same contract as Crc32Update: raw register in and out, any alignment.
using Crc32UpdateFn = uint32_t (*)(uint32_t reg, const uint8_t* data, size_t size);

// Slicing-by-16 over byte tables: plain C++, runs on every CPU and byte
// order. The other paths use it for short buffers, heads and tails.
uint32_t Crc32UpdatePortable(uint32_t reg, const uint8_t* data, size_t size);

struct Crc32Path {
  const char* name;
  Crc32UpdateFn update;
};

// The paths this build has and the running CPU can execute, slowest first:
// "portable" always; on x86 "pclmul" (carry-less multiplication, needs
// PCLMULQDQ and SSE4.1) and, except in 64-bit Windows builds,
// "vpclmulqdq-avx512" (needs AVX-512F and VPCLMULQDQ, with the operating
// system saving the 512-bit registers).
std::vector<Crc32Path> Crc32Paths();

}  // namespace karvo::detail
