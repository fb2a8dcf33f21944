#include "detect/embedded_pattern.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "detect/byte_patterns.h"
#include "detect/content_scanner.h"
#include "detect/heuristic_sample.h"

namespace karvo {
namespace {

// Whether the bytes occur in the file held in memory.
bool FileContains(std::span<const uint8_t> file, std::string_view bytes) {
  std::string_view haystack(reinterpret_cast<const char*>(file.data()), file.size());
  // Short runs: the library's memchr/memcmp search. Long ones (a prefix can
  // give up to 1000 bytes) use Boyer-Moore, whose time stays linear in the
  // file however the file and the run are built.
  if (bytes.size() <= 16) return haystack.find(bytes) != std::string_view::npos;
  std::boyer_moore_searcher searcher(bytes.begin(), bytes.end());
  return std::search(haystack.begin(), haystack.end(), searcher) != haystack.end();
}

// Whether the bytes written before a delimiter occur in the file, for the
// slots of one text. The bytes of a prefix of an even number of characters
// begin every longer prefix's bytes, so once such a run is missing from the
// file no longer prefix needs a search.
class PrefixSearch {
 public:
  PrefixSearch(std::span<const uint8_t> file, std::string_view text) : file_(file), text_(text) {}

  bool Occurs(size_t prefix_chars) {
    const size_t whole_pairs = prefix_chars / 2;
    if (whole_pairs >= missing_from_) return false;
    if (FileContains(file_, HexToBytes(text_.substr(0, prefix_chars)))) return true;
    if (prefix_chars % 2 == 0) missing_from_ = whole_pairs;
    return false;
  }

 private:
  std::span<const uint8_t> file_;
  std::string_view text_;
  size_t missing_from_ = SIZE_MAX;  // byte length of a run known to be missing
};

std::string NameForSlot(PrefixSearch& search, std::string_view text, std::string_view delimiter) {
  if (delimiter.empty()) return std::string();
  size_t first = text.find(delimiter);
  if (first == std::string_view::npos) return std::string();
  size_t name_start = first + delimiter.size();
  size_t second = text.find(delimiter, name_start);
  // An empty name decides the result whatever the file holds, so the file
  // is searched only for a slot that can yield one.
  if (second == std::string_view::npos || second == name_start) return std::string();
  if (!search.Occurs(first)) return std::string();
  return std::string(text.substr(name_start, second - name_start));
}

}  // namespace

std::string EmbeddedNameForSlot(std::span<const uint8_t> file, std::string_view text,
                                std::string_view delimiter) {
  PrefixSearch search(file, text);
  return NameForSlot(search, text, delimiter);
}

std::string FindEmbeddedPatternIn(std::span<const uint8_t> file, std::string_view text,
                                  const DelimiterList& slots) {
  PrefixSearch search(file, text);
  for (const std::string& delimiter : slots) {
    std::string name = NameForSlot(search, text, delimiter);
    if (!name.empty()) return name;
  }
  return std::string();
}

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool MayHoldHexByteRun(std::string_view text) {
  const size_t needed = 2 * kMinEmbeddedPatternBytes;
  if (text.size() <= needed) return false;  // a delimiter must follow the run
  for (size_t i = 0; i < needed; ++i) {
    if (!IsHexDigit(text[i])) return false;
  }
  return true;
}

bool IsHexByteRun(std::string_view text) {
  if (text.size() < 2 * kMinEmbeddedPatternBytes || text.size() % 2 != 0) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

namespace {

// The slots of `text` whose prefix is a byte run, in slot order: the name
// and the bytes the file must hold.
struct HexCandidate {
  std::string name;
  std::string bytes;
};

std::vector<HexCandidate> HexCandidates(std::string_view text, const DelimiterList& slots) {
  std::vector<HexCandidate> candidates;
  for (const std::string& delimiter : slots) {
    if (delimiter.empty()) continue;
    const size_t first = text.find(delimiter);
    if (first == std::string_view::npos) continue;
    const size_t name_start = first + delimiter.size();
    const size_t second = text.find(delimiter, name_start);
    if (second == std::string_view::npos || second == name_start) continue;
    if (!IsHexByteRun(text.substr(0, first))) continue;
    candidates.push_back({std::string(text.substr(name_start, second - name_start)),
                          HexToBytes(text.substr(0, first))});
  }
  return candidates;
}

std::string FirstHeld(std::span<const uint8_t> file, const std::vector<HexCandidate>& candidates) {
  for (const HexCandidate& candidate : candidates) {
    if (FileContains(file, candidate.bytes)) return candidate.name;
  }
  return std::string();
}

}  // namespace

std::string FindEmbeddedHexPatternIn(std::span<const uint8_t> file, std::string_view text,
                                     const DelimiterList& slots) {
  return FirstHeld(file, HexCandidates(text, slots));
}

std::string FindEmbeddedHexPatternIn(const FileContent& file, std::string_view text,
                                     const DelimiterList& slots) {
  if (!file.Searchable()) return std::string();
  return FirstHeld(file.bytes, HexCandidates(text, slots));
}

bool HasEmbeddedHexCandidate(std::string_view text, const DelimiterList& slots) {
  return !HexCandidates(text, slots).empty();
}

std::string FindEmbeddedHexPattern(const std::string& path, std::string_view text,
                                   const DelimiterList& slots) {
  const std::vector<HexCandidate> candidates = HexCandidates(text, slots);
  if (candidates.empty()) return std::string();
  const HeldFile file(path, HeldFile::Extent::kWhole);
  if (!file.content().Searchable()) return std::string();
  return FirstHeld(file.content().bytes, candidates);
}

std::string FindEmbeddedPatternIn(const FileContent& file, std::string_view text,
                                  const DelimiterList& slots) {
  if (!file.Searchable()) return std::string();
  return FindEmbeddedPatternIn(file.bytes, text, slots);
}

std::string FindEmbeddedPattern(const std::string& path, std::string_view text,
                                const DelimiterList& slots) {
  const HeldFile file(path, HeldFile::Extent::kWhole);
  return FindEmbeddedPatternIn(file.content(), text, slots);
}

}  // namespace karvo
