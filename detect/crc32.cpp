#include "detect/crc32.h"

#include <array>
#include <vector>

#include "core/checksum_text.h"
#include "core/file_bytes.h"
#include "core/file_reader.h"
#include "detect/crc32_detail.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KARVO_CRC32_FOLDING 1
#include <immintrin.h>
#else
#define KARVO_CRC32_FOLDING 0
#endif

// The 512-bit path is left out of 64-bit Windows builds: GCC cannot realign
// the stack there (its Win64 unwind data), so a spilled 64-byte register
// would be stored misaligned. 32-bit Windows and other targets realign.
#if KARVO_CRC32_FOLDING && !defined(_WIN64)
#define KARVO_CRC32_WIDE 1
#else
#define KARVO_CRC32_WIDE 0
#endif

namespace karvo {
namespace detail {
namespace {

// kTables[0] is the classic byte table of the reflected polynomial EDB88320;
// kTables[k][b] is the register contribution of byte b followed by k zero
// bytes, so sixteen lookups advance the register by sixteen bytes at once.
using Crc32Tables = std::array<std::array<uint32_t, 256>, 16>;

constexpr Crc32Tables MakeTables() {
  Crc32Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    tables[0][i] = c;
  }
  for (size_t t = 1; t < tables.size(); ++t) {
    for (size_t i = 0; i < 256; ++i) {
      uint32_t prev = tables[t - 1][i];
      tables[t][i] = (prev >> 8) ^ tables[0][prev & 0xFF];
    }
  }
  return tables;
}

constexpr Crc32Tables kTables = MakeTables();

static_assert(kTables[0][1] == 0x77073096u && kTables[0][255] == 0x2D02EF8Du);

}  // namespace

uint32_t Crc32UpdatePortable(uint32_t reg, const uint8_t* data, size_t size) {
  const auto& t = kTables;
  // Whole 16-byte blocks. Bytes are read one by one (any alignment, any byte
  // order); on x86 this measured faster than extracting them from words.
  while (size >= 16) {
    const uint32_t w = reg ^ (uint32_t{data[0]} | uint32_t{data[1]} << 8 |
                              uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24);
    reg = t[15][w & 0xFF] ^ t[14][(w >> 8) & 0xFF] ^ t[13][(w >> 16) & 0xFF] ^
          t[12][w >> 24] ^ t[11][data[4]] ^ t[10][data[5]] ^ t[9][data[6]] ^
          t[8][data[7]] ^ t[7][data[8]] ^ t[6][data[9]] ^ t[5][data[10]] ^
          t[4][data[11]] ^ t[3][data[12]] ^ t[2][data[13]] ^ t[1][data[14]] ^
          t[0][data[15]];
    data += 16;
    size -= 16;
  }
  for (size_t i = 0; i < size; ++i) reg = (reg >> 8) ^ t[0][(reg ^ data[i]) & 0xFF];
  return reg;
}

#if KARVO_CRC32_FOLDING
namespace {

// 32-bit Windows only promises a 4-byte aligned stack; vector spill slots
// need more, so the folding functions realign their own frames there.
#if defined(__i386__)
#define KARVO_CRC32_ALIGN_STACK force_align_arg_pointer,
#else
#define KARVO_CRC32_ALIGN_STACK
#endif
#define KARVO_CRC32_CLMUL __attribute__((KARVO_CRC32_ALIGN_STACK target("pclmul,sse4.1")))
#define KARVO_CRC32_CLMUL_INLINE \
  __attribute__((always_inline, target("pclmul,sse4.1"))) inline
#define KARVO_CRC32_CLMUL512 \
  __attribute__((KARVO_CRC32_ALIGN_STACK target("avx512f,vpclmulqdq,pclmul,sse4.1")))
#define KARVO_CRC32_CLMUL512_INLINE \
  __attribute__((always_inline, target("avx512f,vpclmulqdq,pclmul,sse4.1"))) inline

// Folding multiplies the running remainder by x^n mod P (P = 104C11DB7) to
// move it n bits forward, where it is added to the data found there. The
// constants below are x^n mod P bit-reflected and shifted left by one; a
// pair (x^(d+32), x^(d-32)) folds a 128-bit lane d bits forward.
constexpr long long kFold128[2] = {0x1751997D0LL, 0x0CCAA009ELL};    // d = 128
constexpr long long kFold512[2] = {0x154442BD4LL, 0x1C6E41596LL};    // d = 512
constexpr long long kFold2048[2] = {0x11542778ALL, 0x1322D1430LL};   // d = 2048
constexpr long long kFold64 = 0x163CD6124LL;                         // x^64
constexpr long long kBarrett[2] = {0x1DB710641LL, 0x1F7011641LL};  // P, x^64 div P

// x folded forward (by the distance k is for) onto `next`.
KARVO_CRC32_CLMUL_INLINE __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
      next);
}

KARVO_CRC32_CLMUL_INLINE __m128i Fold128(__m128i x, __m128i next) {
  return Fold(x, _mm_set_epi64x(kFold128[1], kFold128[0]), next);
}

// Folds the remaining 16-byte blocks at `p` (`size` a multiple of 16) into
// x, then reduces the 128-bit remainder to the 32-bit register.
KARVO_CRC32_CLMUL_INLINE uint32_t FinishFolding(__m128i x, const __m128i* p, size_t size) {
  for (; size >= 16; size -= 16) x = Fold128(x, _mm_load_si128(p++));

  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  // 128 bits to 96, then to 64.
  const __m128i k = _mm_set_epi64x(kFold128[1], kFold128[0]);
  x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, k, 0x10));
  const __m128i high = _mm_srli_si128(x, 4);
  x = _mm_clmulepi64_si128(_mm_and_si128(x, low32), _mm_set_epi64x(0, kFold64), 0x00);
  x = _mm_xor_si128(x, high);
  // Barrett reduction to 32 bits.
  const __m128i barrett = _mm_set_epi64x(kBarrett[1], kBarrett[0]);
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, q), 1));
}

// The 16-byte aligned blocks at `data` (`size` a multiple of 16, at least
// 64) through the register, four 128-bit lanes at a time.
KARVO_CRC32_CLMUL
uint32_t FoldBlocks128(uint32_t reg, const uint8_t* data, size_t size) {
  const __m128i k = _mm_set_epi64x(kFold512[1], kFold512[0]);
  auto p = reinterpret_cast<const __m128i*>(data);
  __m128i x0 = _mm_xor_si128(_mm_load_si128(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = _mm_load_si128(p + 1);
  __m128i x2 = _mm_load_si128(p + 2);
  __m128i x3 = _mm_load_si128(p + 3);
  p += 4;
  size -= 64;
  for (; size >= 64; size -= 64, p += 4) {
    x0 = Fold(x0, k, _mm_load_si128(p));
    x1 = Fold(x1, k, _mm_load_si128(p + 1));
    x2 = Fold(x2, k, _mm_load_si128(p + 2));
    x3 = Fold(x3, k, _mm_load_si128(p + 3));
  }
  return FinishFolding(Fold128(Fold128(Fold128(x0, x1), x2), x3), p, size);
}

#if KARVO_CRC32_WIDE
// Each 128-bit lane of z folded forward (by the distance k is for) onto next.
KARVO_CRC32_CLMUL512_INLINE __m512i Fold512(__m512i z, __m512i k, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(z, k, 0x00),
                                   _mm512_clmulepi64_epi128(z, k, 0x11), next, 0x96);
}

// The same with 512-bit registers: four of them, 256 bytes per round.
// `data` is 64-byte aligned, `size` a multiple of 16 and at least 256.
KARVO_CRC32_CLMUL512
uint32_t FoldBlocks512(uint32_t reg, const uint8_t* data, size_t size) {
  // (The maskz forms of the broadcast and extract intrinsics, because the
  // plain ones trip GCC 12's -Wuninitialized inside its own header.)
  const __m512i k2048 = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_set_epi64x(kFold2048[1], kFold2048[0]));
  const __m512i k512 =
      _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_set_epi64x(kFold512[1], kFold512[0]));
  auto p = reinterpret_cast<const __m512i*>(data);
  __m512i z0 = _mm512_xor_si512(
      _mm512_load_si512(p),
      _mm512_inserti32x4(_mm512_setzero_si512(), _mm_cvtsi32_si128(static_cast<int>(reg)), 0));
  __m512i z1 = _mm512_load_si512(p + 1);
  __m512i z2 = _mm512_load_si512(p + 2);
  __m512i z3 = _mm512_load_si512(p + 3);
  p += 4;
  size -= 256;
  for (; size >= 256; size -= 256, p += 4) {
    z0 = Fold512(z0, k2048, _mm512_load_si512(p));
    z1 = Fold512(z1, k2048, _mm512_load_si512(p + 1));
    z2 = Fold512(z2, k2048, _mm512_load_si512(p + 2));
    z3 = Fold512(z3, k2048, _mm512_load_si512(p + 3));
  }
  __m512i acc = Fold512(Fold512(Fold512(z0, k512, z1), k512, z2), k512, z3);
  for (; size >= 64; size -= 64) acc = Fold512(acc, k512, _mm512_load_si512(p++));

  __m128i x = _mm512_maskz_extracti32x4_epi32(0xF, acc, 0);
  x = Fold128(x, _mm512_maskz_extracti32x4_epi32(0xF, acc, 1));
  x = Fold128(x, _mm512_maskz_extracti32x4_epi32(0xF, acc, 2));
  x = Fold128(x, _mm512_maskz_extracti32x4_epi32(0xF, acc, 3));
  return FinishFolding(x, reinterpret_cast<const __m128i*>(p), size);
}

#endif  // KARVO_CRC32_WIDE

// Runs the bytes before the first `align`-byte boundary and after the last
// whole 16-byte block through the portable path, and the blocks between
// through `blocks`, which needs at least `minimum` of them.
template <uint32_t (*Blocks)(uint32_t, const uint8_t*, size_t), size_t align, size_t minimum>
uint32_t UpdateAligned(uint32_t reg, const uint8_t* data, size_t size) {
  static_assert(minimum % 16 == 0 && align % 16 == 0);
  if (size < minimum + align) return Crc32UpdatePortable(reg, data, size);
  const size_t head = (0u - reinterpret_cast<uintptr_t>(data)) & (align - 1);
  reg = Crc32UpdatePortable(reg, data, head);
  data += head;
  size -= head;
  const size_t blocks = size & ~size_t{15};
  reg = Blocks(reg, data, blocks);
  return Crc32UpdatePortable(reg, data + blocks, size - blocks);
}

// Below this the set-up and final reduction cost more than folding gains.
constexpr size_t kMinimum128 = 144;

uint32_t UpdateClmul128(uint32_t reg, const uint8_t* data, size_t size) {
  return UpdateAligned<FoldBlocks128, 16, kMinimum128>(reg, data, size);
}

#if KARVO_CRC32_WIDE
// Below this the 512-bit start-up is not worth it over the 128-bit path.
constexpr size_t kMinimum512 = 512;

uint32_t UpdateClmul512(uint32_t reg, const uint8_t* data, size_t size) {
  if (size < kMinimum512 + 64) return UpdateClmul128(reg, data, size);
  return UpdateAligned<FoldBlocks512, 64, kMinimum512>(reg, data, size);
}
#endif

}  // namespace

std::vector<Crc32Path> Crc32Paths() {
  std::vector<Crc32Path> paths = {{"portable", Crc32UpdatePortable}};
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1")) return paths;
  paths.push_back({"pclmul", UpdateClmul128});
#if KARVO_CRC32_WIDE
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("vpclmulqdq"))
    return paths;
  paths.push_back({"vpclmulqdq-avx512", UpdateClmul512});
#endif
  return paths;
}
#else
std::vector<Crc32Path> Crc32Paths() { return {{"portable", Crc32UpdatePortable}}; }
#endif

}  // namespace detail

uint32_t Crc32Update(uint32_t reg, const uint8_t* data, size_t size) {
  if (size == 0) return reg;
  static const detail::Crc32UpdateFn update = detail::Crc32Paths().back().update;
  return update(reg, data, size);
}

std::string clsCRC::StringChecksum(std::string_view text) const {
  if (text.empty()) return "";
  auto bytes = reinterpret_cast<const uint8_t*>(text.data());
  return ChecksumText(Crc32Of({bytes, text.size()}));
}

namespace {

// The raw register after the whole file, read in pieces so a file larger
// than memory (or than a 32-bit process can map) still gets its checksum.
// Nothing for a missing, unreadable or empty file.
std::optional<uint32_t> FileRegister(const std::string& path) {
  FileReader reader(path);
  if (reader.status() != FileStatus::kOk) return std::nullopt;
  std::vector<uint8_t> piece(1 << 20);
  uint32_t reg = 0xFFFFFFFFu;
  uint64_t total = 0;
  for (;;) {
    size_t n = reader.Read(piece.data(), piece.size());
    reg = Crc32Update(reg, piece.data(), n);
    total += n;
    if (n < piece.size()) break;
  }
  if (reader.failed() || total == 0) return std::nullopt;
  return reg;
}

}  // namespace

std::string clsCRC::FileChecksum(const std::string& path) const {
  std::optional<uint32_t> reg = FileRegister(path);
  return reg ? ChecksumText(~*reg) : "0";
}

int32_t clsCRC2::AddBytes(std::span<const uint8_t> bytes) {
  reg_ = Crc32Update(reg_, bytes.data(), bytes.size());
  return Value();
}

std::optional<int32_t> clsCRC2::CalculateFile(const std::string& path) {
  std::optional<uint32_t> reg = FileRegister(path);
  if (!reg) return std::nullopt;
  reg_ = *reg;
  return Value();
}

}  // namespace karvo
