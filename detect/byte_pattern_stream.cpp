#include "detect/byte_pattern_stream.h"

#include <algorithm>

namespace karvo {

void BytePatternStream::Reset() {
  best_ = BytePatternSet::kNone;
  offset_ = 0;
  fed_ = 0;
  carry_.clear();
}

void BytePatternStream::Search(std::span<const uint8_t> data, uint64_t base) {
  // Only a pattern earlier in the set than the one found can change the answer.
  const size_t limit = best_ == BytePatternSet::kNone ? set_->size() : best_;
  const size_t found = set_->FirstPresentBelow(data, limit);
  if (found == BytePatternSet::kNone) return;
  best_ = found;
  // No earlier data held this pattern (it would have been found there, as
  // every pattern before the one found was looked for): its first
  // occurrence is in this data.
  const std::string& pattern = set_->pattern(found);
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const size_t at = pattern.empty() ? 0 : text.find(pattern);
  offset_ = base + (at == std::string_view::npos ? 0 : at);
}

void BytePatternStream::Feed(std::span<const uint8_t> piece) {
  if (settled()) return;
  if (piece.empty()) {
    // An empty pattern occurs in any data, also in none at all.
    if (best_ == BytePatternSet::kNone) Search(piece, fed_);
    return;
  }
  const size_t max_length = set_->max_length();
  const size_t keep = max_length > 0 ? max_length - 1 : 0;
  if (!carry_.empty()) {
    // An occurrence across the seam lies within `keep` bytes on each side.
    seam_.assign(carry_.begin(), carry_.end());
    const size_t from_piece = std::min(keep, piece.size());
    seam_.insert(seam_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(from_piece));
    Search(seam_, fed_ - carry_.size());
  }
  Search(piece, fed_);
  fed_ += piece.size();
  if (keep == 0) return;
  if (piece.size() >= keep) {
    carry_.assign(piece.end() - static_cast<std::ptrdiff_t>(keep), piece.end());
  } else {
    carry_.insert(carry_.end(), piece.begin(), piece.end());
    if (carry_.size() > keep) {
      carry_.erase(carry_.begin(), carry_.end() - static_cast<std::ptrdiff_t>(keep));
    }
  }
}

}  // namespace karvo
