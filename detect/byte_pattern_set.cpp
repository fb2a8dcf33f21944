/*
 * Finds the lowest-indexed pattern of a set that occurs anywhere in a byte span, filtering start
 * positions by two bytes before an exact compare. The constructor records the shortest and longest
 * non-empty lengths, the first empty pattern, and two 256-entry tables of allowed first and anchor
 * bytes. FirstPresentBelow then takes one of two routes: it walks every position through
 * ScalarRange, or, on x86 with at most eight patterns below the limit, lets a vector kernel flag
 * candidate positions a block at a time and confirms each with MatchAt. Every hit lowers the
 * limit, so later checks look only for earlier patterns, and a hit on index 0 ends the search.
 */
#include "detect/byte_pattern_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
// Defined only for GCC or Clang on x86, where the target attribute, the CPU feature builtins and
// the intrinsics header used below are available.
#define KARVO_X86_VECTORS 1
#include <immintrin.h>
#endif

namespace karvo {

#if defined(KARVO_X86_VECTORS)
namespace {

// The vector kernels test many start positions at once: a position is a
// candidate when its byte equals some pattern's first byte and the byte
// `anchor` further on equals that same pattern's anchor byte. Each returns
// the first block start >= pos (stepping by its block size) with a candidate,
// its candidate bits in `mask`, or the first block start >= stop when there
// is none. Blocks starting before `stop` may be read whole.
constexpr size_t kMaxVectorPatterns = 8;

// Tests a 32-byte block as two 16-byte halves; bit b of the mask stands for position pos + b. A
// lane passes when, for one and the same v, its byte equals first[v] and the byte `anchor` later
// equals last[v]. So pattern 0's first byte paired with pattern 1's anchor byte is no candidate,
// unlike with the per-byte tables of the scalar path.
template <size_t K>
__attribute__((target("sse2"))) size_t CandidatesSse2(const uint8_t* d, size_t pos,
                                                       size_t stop, size_t anchor,
                                                       const uint8_t* first,
                                                       const uint8_t* last, uint64_t& mask) {
  __m128i f[K];
  __m128i a[K];
  for (size_t v = 0; v < K; ++v) {
    // Each pattern byte is broadcast to all lanes once, outside the block loop.
    f[v] = _mm_set1_epi8(static_cast<char>(first[v]));
    a[v] = _mm_set1_epi8(static_cast<char>(last[v]));
  }
  // Only pos < stop is checked before reading, so the caller's stop must keep every read of a
  // block, anchor bytes included, inside the data.
  for (; pos < stop; pos += 32) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + pos));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + pos + 16));
    const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + pos + anchor));
    const __m128i y1 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + pos + anchor + 16));
    __m128i h0 = _mm_setzero_si128();
    __m128i h1 = _mm_setzero_si128();
    for (size_t v = 0; v < K; ++v) {
      h0 = _mm_or_si128(h0, _mm_and_si128(_mm_cmpeq_epi8(x0, f[v]), _mm_cmpeq_epi8(y0, a[v])));
      h1 = _mm_or_si128(h1, _mm_and_si128(_mm_cmpeq_epi8(x1, f[v]), _mm_cmpeq_epi8(y1, a[v])));
    }
    // Each movemask is cast to uint32_t first so a set top bit is not sign-extended into the
    // second half's bits; a candidate at lane 3 of the second half sets bit 19.
    uint64_t m = static_cast<uint32_t>(_mm_movemask_epi8(h0)) |
                 static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(h1))) << 16;
    if (m != 0) {
      mask = m;
      return pos;
    }
  }
  return pos;
}

// The same test as CandidatesSse2 over a 64-byte block in two 32-byte halves, the second half's
// bits shifted up by 32 so all 64 mask bits are used.
template <size_t K>
__attribute__((target("avx2"))) size_t CandidatesAvx2(const uint8_t* d, size_t pos,
                                                       size_t stop, size_t anchor,
                                                       const uint8_t* first,
                                                       const uint8_t* last, uint64_t& mask) {
  __m256i f[K];
  __m256i a[K];
  for (size_t v = 0; v < K; ++v) {
    f[v] = _mm256_set1_epi8(static_cast<char>(first[v]));
    a[v] = _mm256_set1_epi8(static_cast<char>(last[v]));
  }
  for (; pos < stop; pos += 64) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + pos));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + pos + 32));
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + pos + anchor));
    const __m256i y1 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + pos + anchor + 32));
    __m256i h0 = _mm256_setzero_si256();
    __m256i h1 = _mm256_setzero_si256();
    for (size_t v = 0; v < K; ++v) {
      h0 = _mm256_or_si256(
          h0, _mm256_and_si256(_mm256_cmpeq_epi8(x0, f[v]), _mm256_cmpeq_epi8(y0, a[v])));
      h1 = _mm256_or_si256(
          h1, _mm256_and_si256(_mm256_cmpeq_epi8(x1, f[v]), _mm256_cmpeq_epi8(y1, a[v])));
    }
    uint64_t m = static_cast<uint32_t>(_mm256_movemask_epi8(h0)) |
                 static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(h1))) << 32;
    if (m != 0) {
      mask = m;
      return pos;
    }
  }
  return pos;
}

using CandidateKernel = size_t (*)(const uint8_t*, size_t, size_t, size_t, const uint8_t*,
                                   const uint8_t*, uint64_t&);

// Maps a run-time pattern count to a kernel compiled for that count, so the per-pattern loop has a
// fixed length; FirstPresentBelow only ever passes 1 to 8 here.
template <template <size_t> class Pick>
constexpr CandidateKernel KernelFor(size_t k) {
  switch (k) {
    case 1: return Pick<1>::fn;
    case 2: return Pick<2>::fn;
    case 3: return Pick<3>::fn;
    case 4: return Pick<4>::fn;
    case 5: return Pick<5>::fn;
    case 6: return Pick<6>::fn;
    case 7: return Pick<7>::fn;
    default: return Pick<8>::fn;
  }
}
// Wrappers that let KernelFor name either kernel template through a template template parameter.
template <size_t K>
struct PickSse2 {
  static constexpr CandidateKernel fn = CandidatesSse2<K>;
};
template <size_t K>
struct PickAvx2 {
  static constexpr CandidateKernel fn = CandidatesAvx2<K>;
};

enum class VectorLevel { kNone, kSse2, kAvx2 };

// Runs once, from Level's static; __builtin_cpu_init comes first so the feature checks are valid
// even during static initialization.
VectorLevel DetectVectorLevel() {
  __builtin_cpu_init();
#if !defined(_WIN32)
  // Not on Windows: GCC there cannot rely on 32-byte stack alignment for the
  // AVX registers it spills.
  if (__builtin_cpu_supports("avx2")) return VectorLevel::kAvx2;
#endif
  if (__builtin_cpu_supports("sse2")) return VectorLevel::kSse2;
  return VectorLevel::kNone;
}

// The detected level is computed on the first call and cached. kSse2 is granted whenever any
// vector level was found; kPortable gives kNone.
VectorLevel Level(BytePatternSet::Path path) {
  static const VectorLevel best = DetectVectorLevel();
  switch (path) {
    case BytePatternSet::Path::kFastest: return best;
    case BytePatternSet::Path::kSse2: return best == VectorLevel::kNone ? best : VectorLevel::kSse2;
    default: return VectorLevel::kNone;
  }
}

}  // namespace
#endif  // KARVO_X86_VECTORS

// One pass finds the first empty pattern and the shortest and longest non-empty lengths; min_len_
// stays 0 if every pattern is empty. Patterns "", "abc", "xy" give empty_index_ 0, min_len_ 2,
// max_len_ 3, anchor_ 1.
BytePatternSet::BytePatternSet(std::vector<std::string> patterns)
    : patterns_(std::move(patterns)) {
  for (size_t i = 0; i < patterns_.size(); ++i) {
    size_t len = patterns_[i].size();
    if (len == 0) {
      if (empty_index_ == kNone) empty_index_ = i;
      continue;
    }
    if (min_len_ == 0 || len < min_len_) min_len_ = len;
    max_len_ = std::max(max_len_, len);
  }
  anchor_ = min_len_ == 0 ? 0 : min_len_ - 1;
  // A second pass is needed because anchor_ depends on the shortest length; anchor_ is below every
  // non-empty length, so p[anchor_] is in range. For "abc" and "xy" the tables mark a and x as
  // first bytes, b and y as anchor bytes.
  for (const std::string& p : patterns_) {
    if (p.empty()) continue;
    first_byte_[static_cast<uint8_t>(p[0])] = true;
    anchor_byte_[static_cast<uint8_t>(p[anchor_])] = true;
  }
}

// Tries patterns in index order and returns the first whole match, hence the lowest index; pos
// must not exceed size, and patterns longer than the bytes left are skipped before memcmp.
size_t BytePatternSet::MatchAt(const uint8_t* data, size_t size, size_t pos,
                               size_t limit) const {
  for (size_t j = 0; j < limit; ++j) {
    const std::string& p = patterns_[j];
    if (p.empty() || p.size() > size - pos) continue;
    if (std::memcmp(data + pos, p.data(), p.size()) == 0) return j;
  }
  return kNone;
}

// Scans candidate start positions from..to (inclusive); each must leave room
// for the shortest pattern. Returns the lowest pattern index found.
size_t BytePatternSet::ScalarRange(const uint8_t* data, size_t size, size_t from,
                                   size_t to, size_t limit) const {
  // Each hit lowers limit to the index found, so later positions only seek earlier patterns, and a
  // hit on index 0 ends the loop. Callers keep `to` at most size - min_len_, so data[pos +
  // anchor_] is in range.
  size_t best = kNone;
  for (size_t pos = from; pos <= to && limit > 0; ++pos) {
    // The tables are per byte, not per pattern, so a position may pass with one pattern's first
    // byte and another's anchor byte; MatchAt decides.
    if (!first_byte_[data[pos]] || !anchor_byte_[data[pos + anchor_]]) continue;
    size_t j = MatchAt(data, size, pos, limit);
    if (j != kNone) best = limit = j;
  }
  return best;
}

size_t BytePatternSet::FirstPresentBelowPortable(std::span<const uint8_t> data,
                                                 size_t limit) const {
  // An empty pattern occurs everywhere, so its index is an answer at once and only earlier
  // patterns are still worth seeking.
  limit = std::min(limit, patterns_.size());
  size_t best = kNone;
  if (empty_index_ < limit) best = limit = empty_index_;
  // With no non-empty pattern, or data shorter than the shortest one, nothing further can match.
  if (limit == 0 || min_len_ == 0 || data.size() < min_len_) return best;
  // The last start is size - min_len_: 10 bytes with min_len_ 3 scan positions 0 to 7.
  size_t j = ScalarRange(data.data(), data.size(), 0, data.size() - min_len_, limit);
  return j != kNone ? j : best;
}

size_t BytePatternSet::FirstPresentBelow(std::span<const uint8_t> data, size_t limit,
                                         Path path) const {
#if defined(KARVO_X86_VECTORS)
  // kPortable, or a processor without vector support, takes the scalar path.
  const VectorLevel level = Level(path);
  if (level == VectorLevel::kNone) return FirstPresentBelowPortable(data, limit);
  limit = std::min(limit, patterns_.size());
  size_t best = kNone;
  if (empty_index_ < limit) best = limit = empty_index_;
  const size_t n = data.size();
  if (limit == 0 || min_len_ == 0 || n < min_len_) return best;

  // Below `limit` every pattern is non-empty (an empty one lowered it).
  if (limit > kMaxVectorPatterns) return FirstPresentBelowPortable(data, limit);
  // The two test bytes of each pattern below limit, indexed like the patterns, for the kernels to
  // broadcast.
  uint8_t first[kMaxVectorPatterns];
  uint8_t last[kMaxVectorPatterns];
  for (size_t j = 0; j < limit; ++j) {
    first[j] = static_cast<uint8_t>(patterns_[j][0]);
    last[j] = static_cast<uint8_t>(patterns_[j][anchor_]);
  }
  // Equal to the kernel's step: 64 bytes for AVX2, 32 for SSE2.
  const size_t block = level == VectorLevel::kAvx2 ? 64 : 32;
  auto kernel_for = [level](size_t k) {
    return level == VectorLevel::kAvx2 ? KernelFor<PickAvx2>(k) : KernelFor<PickSse2>(k);
  };
  CandidateKernel kernel = kernel_for(limit);
  const uint8_t* d = data.data();
  // Block starts below `stop` can be read whole, anchor bytes included.
  const size_t stop = n >= block + anchor_ ? n - block - anchor_ + 1 : 0;
  // With n = 100, block 32 and anchor_ 2, stop is 67: the last whole block starts at 66 and its
  // anchor reads end at byte 99. When n is below block + anchor_, stop is 0 and only the scalar
  // tail runs.
  size_t pos = 0;
  while (pos < stop) {
    uint64_t mask = 0;
    // Returns the block start holding candidates, with their bits in mask, or a position at or
    // past stop when no block below stop has one.
    pos = kernel(d, pos, stop, anchor_, first, last, mask);
    if (pos >= stop) break;
    // Candidates are rare on real data (two fixed bytes must agree), so the
    // exact compare hardly ever runs.
    while (mask != 0) {
      // Candidates are taken lowest position first; mask &= mask - 1 clears the bit just taken.
      size_t at = pos + static_cast<size_t>(std::countr_zero(mask));
      mask &= mask - 1;
      size_t j = MatchAt(d, n, at, limit);
      if (j == kNone) continue;
      // After a hit only earlier patterns matter: limit drops to j, index 0 ends the search, and a
      // kernel for the smaller count is chosen, so later blocks flag only those patterns. Bits
      // still left in this mask are checked by MatchAt against the new limit.
      best = limit = j;
      if (limit == 0) return best;
      kernel = kernel_for(limit);
    }
    // Moves past the block just examined; the kernel resumes from the next block.
    pos += block;
  }
  // Start positions from pos to n - min_len_ lie in no whole block and are scanned one at a time
  // under the current limit. Any hit there is below limit, and so below the earlier best, which is
  // why it simply replaces best.
  if (pos <= n - min_len_) {
    size_t j = ScalarRange(d, n, pos, n - min_len_, limit);
    if (j != kNone) best = j;
  }
  return best;
#else
  (void)path;
  return FirstPresentBelowPortable(data, limit);
#endif
}

}  // namespace karvo
