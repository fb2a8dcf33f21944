// Several byte patterns searched for together in one pass over the data.
//
// The question asked is the one a table walk answers: "which is the first
// pattern, in the set's order, that occurs anywhere in the data?" — not
// "which occurrence comes first". A hit on pattern 0 ends the pass early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace karvo {

class BytePatternSet {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  // Patterns are raw bytes held in strings; an empty pattern occurs in any
  // data (also in empty data).
  explicit BytePatternSet(std::vector<std::string> patterns);

  size_t size() const { return patterns_.size(); }
  const std::string& pattern(size_t i) const { return patterns_[i]; }
  size_t max_length() const { return max_len_; }

  // How the data is walked. All give the same answer; kFastest takes the
  // widest vector path the processor has (AVX2, else SSE2, on x86; AVX2 is
  // not used in Windows builds), the others are there to be compared with it.
  // A path the processor lacks falls back to kPortable, and so does a search
  // over more than eight non-empty patterns.
  enum class Path { kFastest, kSse2, kPortable };

  // The lowest index of a pattern that occurs in `data`, or kNone.
  size_t FirstPresent(std::span<const uint8_t> data) const {
    return FirstPresentBelow(data, patterns_.size());
  }

  // As FirstPresent, considering only patterns with index < `limit`.
  size_t FirstPresentBelow(std::span<const uint8_t> data, size_t limit,
                           Path path = Path::kFastest) const;

 private:
  size_t FirstPresentBelowPortable(std::span<const uint8_t> data, size_t limit) const;
  // Lowest j < limit whose pattern starts at `pos` (kNone if none).
  size_t MatchAt(const uint8_t* data, size_t size, size_t pos, size_t limit) const;
  size_t ScalarRange(const uint8_t* data, size_t size, size_t from, size_t to,
                     size_t limit) const;

  std::vector<std::string> patterns_;
  size_t empty_index_ = kNone;  // lowest index of an empty pattern
  size_t min_len_ = 0;          // shortest non-empty pattern (0: none)
  size_t max_len_ = 0;
  // Every non-empty pattern is tested at two anchors: its first byte and its
  // byte at anchor_ = min_len_ - 1. A candidate position must match both.
  size_t anchor_ = 0;
  bool first_byte_[256] = {};
  bool anchor_byte_[256] = {};
};

}  // namespace karvo
