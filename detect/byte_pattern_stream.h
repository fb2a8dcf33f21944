// The byte-pattern search over data that arrives in consecutive pieces (a
// file read front to back): the answer is the one the whole data would give,
// "the lowest index of a pattern of the set that occurs anywhere", also when
// an occurrence straddles the seam between two pieces, with the offset of
// that pattern's first occurrence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "detect/byte_pattern_set.h"

namespace karvo {

class BytePatternStream {
 public:
  // `set` must outlive the stream.
  explicit BytePatternStream(const BytePatternSet& set) : set_(&set) {}

  // Starts over for new data.
  void Reset();
  // The next piece; pieces of any size, also empty or single bytes.
  void Feed(std::span<const uint8_t> piece);

  // The lowest index found so far, or BytePatternSet::kNone.
  size_t first() const { return best_; }
  // Where that pattern first occurs, from the start of the data (0 while
  // none is found).
  uint64_t offset() const { return offset_; }
  // True once the first pattern of the set was found: no later piece can
  // change the answer, so the caller may stop feeding.
  bool settled() const { return best_ == 0; }

 private:
  // `base`: the offset of data[0] from the start of the data.
  void Search(std::span<const uint8_t> data, uint64_t base);

  const BytePatternSet* set_;
  size_t best_ = BytePatternSet::kNone;
  uint64_t offset_ = 0;
  uint64_t fed_ = 0;  // bytes fed before the current piece
  std::vector<uint8_t> carry_;  // the last max_length - 1 bytes seen
  std::vector<uint8_t> seam_;   // carry + the start of the next piece
};

}  // namespace karvo
