#include "detect/content_scanner.h"

#include <algorithm>

#include "core/checksum_text.h"
#include "core/path_text.h"
#include "detect/byte_patterns.h"
#include "detect/checksum_detect.h"
#include "detect/content_tests.h"
#include "detect/crc32.h"
#include "detect/eicar.h"
#include "detect/heuristic_sample.h"

namespace karvo {
namespace {

// A streamed file's head holds every byte the sampled checksums read.
static_assert(kContentHeadBytes >= kSamplePositionC + kSampleLastIndex);

struct NamedEngine {
  Engine engine;
  std::string_view name;
};
constexpr NamedEngine kEngineNames[] = {
    {kEnginePatterns, "patterns"}, {kEngineCrcList, "crclist"},
    {kEngineChecksum, "checksum"}, {kEnginePosKey, "poskey"},
    {kEngineHeuristic, "heuristic"}, {kEngineEicar, "eicar"},
};

// The positional key every file gives whose 24 sampled bytes are all zero
// (among them every file shorter than 512 bytes). A record with this key
// would name every such file, so it names none.
const std::string& AllZeroPositionalKey() {
  static const std::string key = PositionalKeyOfBytes({});
  return key;
}

}  // namespace

std::string_view EngineName(Engine engine) {
  for (const NamedEngine& e : kEngineNames) {
    if (e.engine == engine) return e.name;
  }
  return "?";
}

ContentScanner::ContentScanner(const ContentScanData& data)
    : data_(data), patterns_(BytePatternSignatureSet()) {
  data_.engines &= kAllEngines;
  if (!data_.crc_list) data_.engines &= ~unsigned{kEngineCrcList};
  if (!data_.database || data_.database->records.empty()) data_.engines &= ~unsigned{kEnginePosKey};
  if (!data_.checksum_tables) data_.engines &= ~unsigned{kEngineChecksum};
  head_.reserve(kContentHeadBytes);
}

void ContentScanner::Begin(std::string_view name) {
  name_.assign(name);
  size_ = 0;
  patterns_.Reset();
  crc_register_ = 0xFFFFFFFFu;
  head_.clear();
}

void ContentScanner::Absorb(std::span<const uint8_t> piece) {
  size_ += piece.size();
  if (data_.engines & kEngineCrcList) {
    crc_register_ = Crc32Update(crc_register_, piece.data(), piece.size());
  }
  if (data_.engines & kEnginePatterns) patterns_.Feed(piece);
}

void ContentScanner::Feed(std::span<const uint8_t> piece) {
  if (head_.size() < kContentHeadBytes) {
    const size_t take = std::min(piece.size(), kContentHeadBytes - head_.size());
    head_.insert(head_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
  }
  Absorb(piece);
}

void ContentScanner::Finish(const ByteReader* whole, std::vector<ContentFinding>& out) {
  Collect(head_, whole, out);
}

void ContentScanner::ScanWhole(std::string_view name, std::span<const uint8_t> bytes,
                               std::vector<ContentFinding>& out) {
  Begin(name);
  Absorb(bytes);  // the bytes are at hand: no copy of the head
  const MemoryByteReader whole(bytes);
  Collect(bytes, &whole, out);
}

void ContentScanner::Collect(std::span<const uint8_t> head, const ByteReader* whole,
                             std::vector<ContentFinding>& out) {
  const unsigned engines = data_.engines;
  if (engines & kEnginePatterns) {
    const BytePatternMatch match = BytePatternMatchOf(patterns_.first());
    if (match.found()) {
      out.push_back({match.name, kEnginePatterns, BytePatternThreatText(match, size_)});
    }
  }
  if (engines & kEngineCrcList) {
    // An empty file's key "0" would name every empty file: never a finding.
    if (size_ > 0) {
      const std::string key = ChecksumText(~crc_register_);
      const std::string listed = data_.crc_list->Lookup(key);
      if (!listed.empty()) {
        out.push_back({listed, kEngineCrcList, "Detected Virus " + listed + " (CRC-32 " + key + ")"});
      }
    }
  }
  if (engines & kEngineChecksum) {
    // Without the whole file the samples are taken from the head (it reaches
    // past the last sample) and the icon test is left out.
    ChecksumDetectOptions options;
    options.icon_key_way = IconKeyWay::kInMemory;
    if (!whole) options.icon_checksum = [](const std::string&) { return std::string(); };
    const MemoryByteReader head_only(head);
    const std::string name =
        DetectByChecksum(*data_.checksum_tables, whole ? *whole : head_only, options, name_);
    if (!name.empty()) {
      const bool variant = name.ends_with(kVariantSuffix);
      out.push_back({name, kEngineChecksum, variant ? "icon variant" : "sampled checksums"});
    }
  }
  if (engines & kEnginePosKey) {
    const std::string key = PositionalKeyOfBytes(head.first(std::min(head.size(), kContentHeadBytes)));
    if (key != AllZeroPositionalKey()) {
      if (std::optional<size_t> i = FindSignatureRecord(*data_.database, key)) {
        out.push_back({data_.database->records[*i].name, kEnginePosKey, "positional key " + key});
      }
    }
  }
  if (engines & kEngineHeuristic) {
    const std::string sample = HeuristicSampleOf(head, ProtectionLevel::kTotal);
    if (!IsBlankSample(sample)) {
      ShortcutExploit exploit = ShortcutExploit::kNone;
      if (UpperEndsWith(name_, ".LNK")) exploit = ShortcutCheckVerdict(sample);
      if (exploit == ShortcutExploit::kA) {
        out.push_back({std::string(kShortcutExploitAName), kEngineHeuristic, "exploit File"});
      } else if (exploit == ShortcutExploit::kB) {
        out.push_back({std::string(kShortcutExploitBName), kEngineHeuristic, "exploit File"});
      } else if (WordCheckFinds(sample, kSearchWord)) {
        out.push_back({std::string(kWordThreatName), kEngineHeuristic, "Str File"});
      }
    }
  }
  if ((engines & kEngineEicar) && size_ <= kEicarMaxFileSize && head.size() == size_) {
    std::string name = DetectEicarTestFile(head);
    if (!name.empty()) out.push_back({std::move(name), kEngineEicar, "test file"});
  }
}

}  // namespace karvo
