#include "detect/eicar.h"

#include <algorithm>

namespace karvo {
namespace {

// Stored back to front: the plain string in this binary would make other
// scanners flag the program itself.
constexpr std::string_view kReversed =
    "*H+H$!ELIF-TSET-SURIVITNA-DRADNATS-RACIE$}7)CC7)^P(45XZP\\4[PA@%P!O5X";
static_assert(kReversed.size() == kEicarStringLength);

bool IsTrailingBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string EicarTestString() { return std::string(kReversed.rbegin(), kReversed.rend()); }

std::string DetectEicarTestFile(std::span<const uint8_t> bytes) {
  if (bytes.size() < kEicarStringLength || bytes.size() > kEicarMaxFileSize) return {};
  // Compare against the reversed form directly; no copy per file.
  for (size_t i = 0; i < kEicarStringLength; ++i) {
    if (bytes[i] != static_cast<uint8_t>(kReversed[kEicarStringLength - 1 - i])) return {};
  }
  if (!std::all_of(bytes.begin() + kEicarStringLength, bytes.end(), IsTrailingBlank)) return {};
  return std::string(kEicarThreatName);
}

}  // namespace karvo
