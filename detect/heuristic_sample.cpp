/*
 * Turns a file's bytes into the heuristic sample and cuts it into pass chunks. Below Expert,
 * HeuristicSampleOf pads the first kChunkSize bytes with spaces; at Expert it copies the whole
 * file. HeuristicPassCount picks a check's number of passes from the level, the rule and the
 * path's ending. PassChunk then cuts chunk 1, 2 or 3; the third is placed by ThirdPassStart from
 * two draws of a UniformSource.
 */
#include "detect/heuristic_sample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <random>

#include "core/path_text.h"
#include "detect/content_scanner.h"
#include "detect/round_half_even.h"

namespace karvo {
namespace {

bool EndsInSvchostOrLsass(std::string_view path) {
  return UpperEndsWith(path, "SVCHOST.EXE") || UpperEndsWith(path, "LSASS.EXE");
}

}  // namespace

ProtectionLevel ProtectionLevelOf(std::string_view protype) {
  if (protype == "0") return ProtectionLevel::kBasic;
  if (protype == "2") return ProtectionLevel::kExpert;
  return ProtectionLevel::kTotal;
}

std::string HeuristicSampleOf(std::span<const uint8_t> bytes, ProtectionLevel level) {
  if (level == ProtectionLevel::kExpert) return std::string(bytes.begin(), bytes.end());
  // Below Expert the sample is always exactly kChunkSize characters. A 500-byte input gives those
  // 500 bytes followed by 1500 spaces; longer input is cut at 2000.
  std::string sample(kChunkSize, ' ');
  size_t n = std::min(bytes.size(), kChunkSize);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), sample.begin());
  return sample;
}

std::string HeuristicSampleOf(const FileContent& content, ProtectionLevel level) {
  if (!content.readable) return std::string();
  if (level == ProtectionLevel::kExpert) {
    // At Expert a file that is not Searchable gives the empty sample, which IsBlankSample treats
    // as blank.
    return content.Searchable() ? HeuristicSampleOf(content.bytes, level) : std::string();
  }
  return HeuristicSampleOf(content.bytes.first(std::min(content.bytes.size(), kChunkSize)), level);
}

bool SampleNeedsWholeFile(ProtectionLevel level) { return level == ProtectionLevel::kExpert; }

std::string ReadHeuristicSample(const std::string& path, ProtectionLevel level) {
  const HeldFile file(path, SampleNeedsWholeFile(level) ? HeldFile::Extent::kWhole
                                                        : HeldFile::Extent::kHead);
  return HeuristicSampleOf(file.content(), level);
}

bool IsBlankSample(std::string_view sample) {
  return sample.find_first_not_of(' ') == std::string_view::npos;
}

int HeuristicPassCount(std::string_view path, ProtectionLevel level, PassRule rule) {
  if (level != ProtectionLevel::kExpert) return 1;
  switch (rule) {
    case PassRule::kStandard:
      return EndsInSvchostOrLsass(path) ? 1 : 3;
    case PassRule::kShortcutRealTime:
      return EndsInSvchostOrLsass(path) ? 1 : 0;
    case PassRule::kSvchostOnly:
      return UpperEndsWith(path, "SVCHOST.EXE") ? 3 : 1;
  }
  // Reached only for a PassRule value outside the enumerators.
  return 1;
}

UniformSource MakeUniformSource(uint32_t seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  // Copies of the returned function share one engine through the shared_ptr, so they continue one
  // sequence instead of repeating it.
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

UniformSource MakeUniformSource() {
  // The clock is enough: the third pass only needs to move between scans.
  // (std::random_device would pull in imports Windows XP lacks.)
  static std::atomic<uint32_t> calls{0};
  // The call counter times an odd constant changes the seed on every call, so sources made within
  // the same second and clock tick still differ.
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr)) ^ (++calls * 0x9E3779B9u) ^
                  static_cast<uint32_t>(std::clock());
  return MakeUniformSource(seed);
}

size_t ThirdPassStart(size_t length, double r1, double r2) {
  double len = static_cast<double>(length);
  // Example: length 10000, r1 0.3, r2 0.6 gives 5000, inside [1, 8000], so the chunk starts at
  // character 5000. With r1 0.9 and r2 0.1 the result is 90000, so the start falls back to 5000,
  // the middle.
  double s = r2 != 0 ? RoundHalfEven(r1 * len / r2) : std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so a failed division takes the middle.
  if (!(s >= 1 && s <= len - static_cast<double>(kChunkSize))) s = RoundHalfEven(len / 2);
  // Only tiny samples reach this. At length 1, len - 2000 is negative, so the middle is taken;
  // RoundHalfEven(0.5) is 0, which is raised to 1.
  if (s < 1) s = 1;
  return static_cast<size_t>(s);
}

std::string_view PassChunk(std::string_view sample, int pass, const UniformSource& random) {
  switch (pass) {
    case 1:
      return sample.substr(0, kChunkSize);
    case 2:
      // A sample of at most 2000 characters is returned whole, so passes 1 and 2 then give the
      // same chunk.
      return sample.size() <= kChunkSize ? sample : sample.substr(sample.size() - kChunkSize);
    case 3: {
      // Without a source both draws are 0. Then r2 is 0, the division is NaN, and the chunk starts
      // at the middle.
      double r1 = random ? random() : 0;
      double r2 = random ? random() : 0;
      size_t start = ThirdPassStart(sample.size(), r1, r2);
      // With the clamps in ThirdPassStart, this holds only for the empty sample, where the start
      // is 1 and the size 0.
      if (start > sample.size()) return std::string_view();
      // The start is 1-based, hence the minus one. substr shortens the chunk when fewer than 2000
      // characters remain.
      return sample.substr(start - 1, kChunkSize);
    }
    default:
      return std::string_view();
  }
}

}  // namespace karvo
