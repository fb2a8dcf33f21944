/*
 * Checks a raw byte sample for fixed byte runs and for a search word, each by a plain substring
 * search, so the runs may sit anywhere and in any order. The two verdict functions first gate on
 * the sample's first byte and only then run the substring tests. The chunk tests look only at a
 * chunk's first two bytes.
 */
#include "detect/content_tests.h"

namespace karvo {
namespace {

// The runs as single-byte texts; sizeof - 1 drops the terminator, the
// embedded zero bytes stay.
constexpr char kA1[] = "\x50\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D";
constexpr char kA2[] = "\xEC\x21\xEA\x3A\x69\x10\xA2\xDD";
constexpr char kA3[] = "\x00\x00\x00\x6A";
constexpr char kB1[] = "\xEC\x21\xEA\x3A\x69\x10\xA2\xDD\x08\x00\x2B\x30\x30\x9D";
constexpr char kB2[] = "\x53\x00\x54\x00\x4F\x00\x52\x00\x41\x00\x47\x00\x45";

template <size_t N>
constexpr std::string_view Run(const char (&bytes)[N]) {
  return std::string_view(bytes, N - 1);
}

// These asserts pin each run's byte count, so an edited literal that gains or loses a byte stops
// the build.
static_assert(Run(kA1).size() == 17 && Run(kA2).size() == 8 && Run(kA3).size() == 4);
static_assert(Run(kB1).size() == 14 && Run(kB2).size() == 13);

bool Contains(std::string_view sample, std::string_view run) {
  return sample.find(run) != std::string_view::npos;
}

}  // namespace

bool HasShortcutExploitA(std::string_view sample) {
  return Contains(sample, Run(kA1)) && Contains(sample, Run(kA2)) && Contains(sample, Run(kA3));
}

bool HasShortcutExploitB(std::string_view sample) {
  return Contains(sample, Run(kB1)) && Contains(sample, Run(kB2));
}

bool HasWord(std::string_view sample, std::string_view word) {
  // The empty check is needed because find of an empty view returns 0, which would match every
  // sample.
  return !word.empty() && Contains(sample, word);
}

ShortcutExploit ShortcutCheckVerdict(std::string_view sample) {
  // The 'L' gate comes first, so a sample that holds both sets of runs but starts with another
  // byte is still kNone. An empty sample returns before sample[0] is read.
  if (sample.empty() || sample[0] != 'L') return ShortcutExploit::kNone;
  if (HasShortcutExploitA(sample)) return ShortcutExploit::kA;
  if (HasShortcutExploitB(sample)) return ShortcutExploit::kB;
  return ShortcutExploit::kNone;
}

bool WordCheckFinds(std::string_view sample, std::string_view word) {
  if (sample.empty()) return false;
  // The cast to unsigned char makes byte 184 compare as 184 even where char is signed.
  const auto first = static_cast<unsigned char>(sample[0]);
  return first != 0 && first != 184 && HasWord(sample, word);
}

bool ChunkStartsAsProgram(std::string_view chunk) { return chunk.starts_with("MZ"); }

bool ChunkStartsAsProgramOrArchive(std::string_view chunk) {
  return chunk.starts_with("MZ") || chunk.starts_with("PK");
}

}  // namespace karvo
