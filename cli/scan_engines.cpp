/*
 * Runs the enabled detection engines over one file's content, either held whole (ScanWhole) or
 * read in pieces (Begin, then Feed for each piece in order, then Finish). Streaming keeps a
 * running CRC-32 register, the file's first kHeadBytes, and a carry of the last piece's tail so
 * byte patterns that cross a piece boundary are still found. Both paths end in Collect, which
 * turns the gathered state into at most one Finding per engine. The constructor drops engines
 * whose lookup data is absent, so Collect can use those pointers unchecked; the free functions
 * turn engine sets to and from comma-separated names.
 */
#include "cli/scan_engines.h"

#include <algorithm>

#include "core/checksum_text.h"
#include "detect/checksum_detect.h"
#include "detect/content_tests.h"
#include "detect/crc32.h"
#include "detect/eicar.h"
#include "detect/heuristic_sample.h"

namespace karvo::scan {
namespace {

// A streamed file's head holds every byte the sampled checksums read.
static_assert(kHeadBytes >= kSamplePositionC + kSampleLastIndex);

// One row of the name table that EngineName, ParseEngineList and the error text of ParseEngineList
// all rely on.
struct NamedEngine {
  Engine engine;
  std::string_view name;
};
constexpr NamedEngine kEngineNames[] = {
    {kPatterns, "patterns"}, {kCrcList, "crclist"},     {kChecksum, "checksum"},
    {kPosKey, "poskey"},     {kHeuristic, "heuristic"}, {kEicar, "eicar"},
};

// The longest byte pattern of the table: pieces of a streamed file overlap
// by one byte less, so no occurrence is cut in two.
size_t LongestPattern() {
  // Computed once, on the first call; only the hex text before each entry's ':' is counted, as
  // decoded bytes.
  static const size_t longest = [] {
    size_t n = 0;
    for (std::string_view entry : BytePatternSignatures) {
      n = std::max(n, HexToBytes(entry.substr(0, entry.find(':'))).size());
    }
    return n;
  }();
  return longest;
}

// The positional key every file gives whose 24 sampled bytes are all zero
// (among them every file shorter than 512 bytes). A record with this key
// would name every such file, so it names none.
const std::string& AllZeroPositionalKey() {
  static const std::string key = PositionalKeyOfBytes({});
  return key;
}

// Case-insensitive test for a ".lnk" ending: OR-ing 0x20 lowers an ASCII capital, so "A.LNK" and
// "a.lnk" both pass, while the dot must match exactly.
bool EndsWithLnk(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'l' && (tail[2] | 0x20) == 'n' &&
         (tail[3] | 0x20) == 'k';
}

}  // namespace

// Linear search of the name table; a value that is not a single listed engine, such as two bits
// together, gives "?".
std::string_view EngineName(Engine engine) {
  for (const NamedEngine& e : kEngineNames) {
    if (e.engine == engine) return e.name;
  }
  return "?";
}

// Splits at each comma and ORs in the bits of every word; repeated names are harmless. An empty
// list, a leading or trailing comma or ",," yields an empty word and fails. `engines` is written
// only on success.
bool ParseEngineList(std::string_view list, unsigned& engines, std::string& error) {
  unsigned bits = 0;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string_view word = list.substr(start, comma == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : comma - start);
    bool known = false;
    if (word == "all") {
      bits |= kAllEngines;
      known = true;
    }
    for (const NamedEngine& e : kEngineNames) {
      if (word == e.name) {
        bits |= e.engine;
        known = true;
      }
    }
    if (!known) {
      error = word.empty() ? std::string("empty engine name in \"") + std::string(list) + "\""
                           : "unknown engine \"" + std::string(word) +
                                 "\" (known: patterns, crclist, checksum, poskey, "
                                 "heuristic, eicar, all)";
      return false;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  engines = bits;
  return true;
}

// Walks kEngineOrder rather than the bits, so the output order is fixed; bits outside the six
// engines are ignored and an empty set gives "".
std::string EngineListText(unsigned engines) {
  std::string text;
  for (Engine e : kEngineOrder) {
    if (!(engines & e)) continue;
    if (!text.empty()) text += ',';
    text += EngineName(e);
  }
  return text;
}

// Clearing an engine here is what lets Collect dereference crc_list, database and checksum_tables
// without null checks.
ContentScanner::ContentScanner(const ScanData& data) : data_(data) {
  if (!data_.crc_list) data_.engines &= ~unsigned{kCrcList};
  if (!data_.database || data_.database->records.empty()) data_.engines &= ~unsigned{kPosKey};
  if (!data_.checksum_tables) data_.engines &= ~unsigned{kChecksum};
}

void ContentScanner::ScanWhole(std::string_view name, std::span<const uint8_t> bytes,
                               std::vector<Finding>& out) {
  name_.assign(name);
  size_ = bytes.size();
  patterns_ = {};
  if (data_.engines & kPatterns) patterns_ = MatchBytePatternsInBuffer(bytes);
  // The register starts at all ones and Collect complements it, which gives the usual CRC-32
  // value.
  crc_register_ = 0xFFFFFFFFu;
  if (data_.engines & kCrcList) crc_register_ = Crc32Update(crc_register_, bytes.data(), bytes.size());
  // The reader spans the whole buffer, so the checksum engine also runs its icon test.
  MemoryByteReader whole(bytes);
  Collect(bytes, &whole, out);
}

// Resets all per-file state; seam_ is left alone because Feed reassigns it before each use.
void ContentScanner::Begin(std::string_view name, uint64_t size) {
  name_.assign(name);
  size_ = size;
  fed_ = 0;
  patterns_ = {};
  crc_register_ = 0xFFFFFFFFu;
  head_.clear();
  carry_.clear();
}

// Keeps the match whose table index is lowest over all calls, so the result depends on table
// order, not on where in the file a pattern lies.
void ContentScanner::NotePatterns(std::span<const uint8_t> data) {
  BytePatternMatch m = MatchBytePatternsInBuffer(data);
  if (m.found() && (!patterns_.found() || m.index < patterns_.index)) patterns_ = m;
}

void ContentScanner::Feed(std::span<const uint8_t> piece) {
  if (piece.empty()) return;
  fed_ += piece.size();
  if (head_.size() < kHeadBytes) {
    size_t take = std::min(piece.size(), kHeadBytes - head_.size());
    head_.insert(head_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
  }
  if (data_.engines & kCrcList) {
    crc_register_ = Crc32Update(crc_register_, piece.data(), piece.size());
  }
  // The first table entry cannot be beaten: the search is over.
  if (!(data_.engines & kPatterns) || (patterns_.found() && patterns_.index == 1)) return;
  // A pattern of length L that crosses a boundary has at most L - 1 bytes on either side, so
  // keeping that many covers every crossing occurrence.
  const size_t keep = LongestPattern() - 1;
  if (!carry_.empty()) {
    // Occurrences that straddle the previous piece and this one.
    seam_.assign(carry_.begin(), carry_.end());
    // Occurrences lying wholly inside the carry are found again here; that only repeats an earlier
    // match and cannot change the lowest index.
    size_t from_piece = std::min(keep, piece.size());
    seam_.insert(seam_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(from_piece));
    NotePatterns(seam_);
  }
  NotePatterns(piece);
  // Afterwards carry_ holds the last `keep` bytes of everything fed so far. With keep 5, carry
  // "abcde" and piece "xy", it becomes "abcdexy", trimmed to "cdexy".
  if (piece.size() >= keep) {
    carry_.assign(piece.end() - static_cast<std::ptrdiff_t>(keep), piece.end());
  } else {
    carry_.insert(carry_.end(), piece.begin(), piece.end());
    if (carry_.size() > keep) {
      carry_.erase(carry_.begin(), carry_.end() - static_cast<std::ptrdiff_t>(keep));
    }
  }
}

void ContentScanner::Finish(const ByteReader* file, std::vector<Finding>& out) {
  size_ = fed_;  // what was actually read decides, not the size asked for
  Collect(head_, file, out);
}

void ContentScanner::Collect(std::span<const uint8_t> head, const ByteReader* whole,
                             std::vector<Finding>& out) {
  const unsigned engines = data_.engines;
  if ((engines & kPatterns) && patterns_.found()) {
    out.push_back({patterns_.name, kPatterns, BytePatternThreatText(patterns_, size_)});
  }
  if (engines & kCrcList) {
    // For an empty file the register is never updated, so its complement is 0 and this is the same
    // "0" ChecksumText would give.
    const std::string key = size_ == 0 ? std::string("0") : ChecksumText(~crc_register_);
    std::string listed = data_.crc_list->Lookup(key);
    // An empty file's key "0" would name every empty file: never a finding.
    if (!listed.empty() && size_ > 0) {
      out.push_back({listed, kCrcList, "Detected Virus " + listed + " (CRC-32 " + key + ")"});
    }
  }
  if (engines & kChecksum) {
    // Without the whole file the samples are taken from the head (it reaches
    // past the last sample) and the icon test is left out.
    ChecksumDetectOptions options;
    options.icon_key_way = IconKeyWay::kInMemory;
    // An icon checksum that always yields an empty string.
    if (!whole) options.icon_checksum = [](const std::string&) { return std::string(); };
    const MemoryByteReader head_only(head);
    std::string name =
        DetectByChecksum(*data_.checksum_tables, whole ? *whole : head_only, options, name_);
    if (!name.empty()) {
      // The size test keeps ends_with from being asked about names shorter than the suffix check
      // allows.
      const bool variant = name.size() >= 8 && name.ends_with(kVariantSuffix);
      out.push_back({name, kChecksum, variant ? "icon variant" : "sampled checksums"});
    }
  }
  if (engines & kPosKey) {
    // ScanWhole passes the whole file as head, so the key is cut back to the same kHeadBytes that
    // streaming keeps.
    const std::string key =
        PositionalKeyOfBytes(head.first(std::min(head.size(), kHeadBytes)));
    if (key != AllZeroPositionalKey()) {
      if (std::optional<size_t> i = FindSignatureRecord(*data_.database, key)) {
        out.push_back({data_.database->records[*i].name, kPosKey, "positional key " + key});
      }
    }
  }
  if (engines & kHeuristic) {
    const std::string sample = HeuristicSampleOf(head, ProtectionLevel::kTotal);
    if (!IsBlankSample(sample)) {
      const auto first = static_cast<uint8_t>(sample[0]);
      bool exploit = false;
      // The shortcut tests run only when the sample starts with 'L' and the file name ends in
      // ".lnk".
      if (sample[0] == 'L' && EndsWithLnk(name_)) {
        // A report of kind A uses the sample up, so B is not looked for.
        if (HasShortcutExploitA(sample)) {
          out.push_back({std::string(kShortcutExploitAName), kHeuristic, "exploit File"});
          exploit = true;
        } else if (HasShortcutExploitB(sample)) {
          out.push_back({std::string(kShortcutExploitBName), kHeuristic, "exploit File"});
          exploit = true;
        }
      }
      // The word test is skipped after an exploit finding and when the sample's first byte is 0 or
      // 184.
      if (!exploit && first != 0 && first != 184 && HasWord(sample, kHeuristicWord)) {
        out.push_back({std::string(kWordThreatName), kHeuristic, "Str File"});
      }
    }
  }
  // Runs only when head holds the entire file: always for ScanWhole, but while streaming only for
  // files of at most kHeadBytes, since head_ stops growing there.
  if ((engines & kEicar) && size_ <= kEicarMaxFileSize && head.size() == size_) {
    std::string name = DetectEicarTestFile(head);
    if (!name.empty()) out.push_back({name, kEicar, "test file"});
  }
}

}  // namespace karvo::scan
