/*
 * Runs the detection engines over one file's bytes, given at once (ScanWhole), in pieces (Begin,
 * Feed, Finish) or read from a path (ReadFile). Begin resets the per-file state. Each piece then
 * goes through Absorb, which keeps the running size, the CRC-32 register and the byte-pattern
 * stream. Engines that need only the start of the file look at a head of at most
 * kContentHeadBytes. Collect runs each active engine once, in a fixed order, and adds at most one
 * finding per engine. ReadFile also decides how far to read and whether to hold the file whole in
 * a reusable buffer, and it leaves a FileContent view for the caller.
 */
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

// A streamed file's head holds every byte the sampled checksums read, and
// the first piece holds the head.
static_assert(kContentHeadBytes >= kSamplePositionC + kSampleLastIndex);
static_assert(kFirstPieceBytes >= kContentHeadBytes && kFirstPieceBytes >= kChunkSize);

struct NamedEngine {
  Engine engine;
  std::string_view name;
};
constexpr NamedEngine kEngineNames[] = {
    {kEnginePatterns, "patterns"}, {kEngineCrcList, "crclist"},
    {kEngineChecksum, "checksum"}, {kEnginePosKey, "poskey"},
    {kEngineHeuristic, "heuristic"}, {kEngineEicar, "eicar"},
};

// The engines that read a file to its end.
constexpr unsigned kWholeFileEngines = kEnginePatterns | kEngineCrcList;

// The positional key every file gives whose 24 sampled bytes are all zero
// (among them every file shorter than 512 bytes). A record with this key
// would name every such file, so it names none.
const std::string& AllZeroPositionalKey() {
  // Computed once, on first use, from no bytes at all.
  static const std::string key = PositionalKeyOfBytes({});
  return key;
}

// Sets a flag for as long as it lives.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  // Runs on every return path of ReadFile, early ones included, so busy() goes back to false.
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::string_view EngineName(Engine engine) {
  for (const NamedEngine& e : kEngineNames) {
    if (e.engine == engine) return e.name;
  }
  // A value that is not listed gives "?", for example two engine bits joined.
  return "?";
}

std::string FindingDetail(const ContentFinding& finding, uint64_t file_size) {
  switch (finding.engine) {
    case kEnginePatterns:
      return BytePatternThreatText(BytePatternMatchOf(finding.rule), file_size);
    case kEngineCrcList:
      return "Detected Virus " + finding.threat + " (CRC-32 " + finding.key + ")";
    case kEngineChecksum:
      // An icon match is told apart from a sample match only by the ".Variant" suffix that
      // DetectByChecksum adds.
      return finding.threat.ends_with(kVariantSuffix) ? "icon variant" : "sampled checksums";
    case kEnginePosKey:
      return "positional key " + finding.key;
    case kEngineHeuristic:
      // Any other heuristic name is one of the two shortcut exploits.
      return finding.threat == kWordThreatName ? "Str File" : "exploit File";
    case kEngineEicar:
      return "test file";
  }
  return std::string();
}

FileContent ContentOfBytes(std::span<const uint8_t> bytes) {
  FileContent content;
  content.readable = true;
  content.size = bytes.size();
  content.bytes = bytes;
  content.whole = true;
  // Marked whole, so every engine can read the span itself.
  content.crc32 = Crc32Of(bytes);
  return content;
}

ContentScanner::ContentScanner(const ContentScanData& data)
    : data_(data), patterns_(BytePatternSignatureSet()) {
  // Drops each engine bit whose data is missing. Later, Begin intersects this mask with the read's
  // own engines, so a read can narrow the set but never widen it.
  data_.engines &= kAllEngines;
  if (!data_.crc_list) data_.engines &= ~unsigned{kEngineCrcList};
  if (!data_.database || data_.database->records.empty()) data_.engines &= ~unsigned{kEnginePosKey};
  if (!data_.checksum_tables) data_.engines &= ~unsigned{kEngineChecksum};
  head_.reserve(kContentHeadBytes);
}

void ContentScanner::Begin(std::string_view name, unsigned engines) {
  name_.assign(name);
  active_ = data_.engines & engines;
  size_ = 0;
  patterns_.Reset();
  // The CRC-32 register starts at all ones and is complemented when it is read out, as in Finish
  // and ReadFile.
  crc_register_ = 0xFFFFFFFFu;
  head_.clear();
  read_to_end_ = false;
  content_ = FileContent{};
}

void ContentScanner::Absorb(std::span<const uint8_t> piece) {
  size_ += piece.size();
  // Every byte goes through the checksum: the heuristics' labels use it too.
  crc_register_ = Crc32Update(crc_register_, piece.data(), piece.size());
  if (active_ & kEnginePatterns) patterns_.Feed(piece);
}

void ContentScanner::Feed(std::span<const uint8_t> piece) {
  if (head_.size() < kContentHeadBytes) {
    // Only the part the head still lacks is copied. For example, a head one byte short takes one
    // byte from a piece of any size.
    const size_t take = std::min(piece.size(), kContentHeadBytes - head_.size());
    head_.insert(head_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
  }
  Absorb(piece);
}

void ContentScanner::Finish(const ByteReader* whole, std::vector<ContentFinding>& out) {
  read_to_end_ = true;
  content_.readable = true;
  content_.size = size_;
  content_.bytes = head_;
  // True only when the whole file fit in the head. Then the engines that need every byte can work
  // from content_.bytes alone.
  content_.whole = head_.size() == size_;
  content_.crc32 = ~crc_register_;
  Collect(head_, whole, out);
}

void ContentScanner::ScanWhole(std::string_view name, std::span<const uint8_t> bytes,
                               std::vector<ContentFinding>& out, unsigned engines) {
  Begin(name, engines);
  Absorb(bytes);  // the bytes are at hand: no copy of the head
  read_to_end_ = true;
  content_.readable = true;
  content_.size = bytes.size();
  content_.bytes = bytes;
  content_.whole = true;
  content_.crc32 = ~crc_register_;
  // The memory reader lets the icon test find the resources anywhere in the bytes.
  const MemoryByteReader whole(bytes);
  Collect(bytes, &whole, out);
}

uint8_t* ContentScanner::Reserve(size_t size, size_t keep) {
  if (size > capacity_ || !buffer_) {
    // Grows only: one allocation serves every smaller file after it. Not
    // zero-filled, as every byte used is read first.
    const size_t grown = std::max(size, capacity_ + capacity_ / 2);
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[grown]);
    // The first keep bytes move to the new buffer before the old one is freed. The held read
    // relies on this to keep what it has already read.
    if (keep > 0) std::copy(buffer_.get(), buffer_.get() + keep, bigger.get());
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  return buffer_.get();
}

FileRead ContentScanner::ReadFile(const std::string& path, const FileReadOptions& options) {
  BusyScope busy(busy_);
  Begin(path, options.engines);
  FileRead result;
  ReadOnlyFile file;
  // Links and non-regular files are skipped on purpose. A missing or unreadable file keeps the
  // default kFailed outcome.
  switch (file.Open(path, options.links)) {
    case ReadOnlyFile::Result::kOk:
      break;
    case ReadOnlyFile::Result::kLink:
    case ReadOnlyFile::Result::kNotRegular:
      result.outcome = FileReadOutcome::kSkipped;
      result.message = file.error();
      return result;
    case ReadOnlyFile::Result::kMissing:
    case ReadOnlyFile::Result::kUnreadable:
      result.message = "cannot open file: " + file.error();
      return result;
  }
  // A read error discards what content_ held, so content() shows nothing after it, and the outcome
  // stays kFailed.
  auto failed = [&] {
    content_ = FileContent{};
    result.message = "read error: " + file.error();
    return result;
  };
  const uint64_t measured = file.size();
  // Checked before any byte is read, against the size measured at the open.
  if (measured > options.largest) {
    result.outcome = FileReadOutcome::kSkipped;
    result.message = "larger than the read takes";
    return result;
  }

  // The first piece: the head every engine and the heuristic sample take.
  uint8_t* buffer = Reserve(kFirstPieceBytes, 0);
  size_t got = file.Read(buffer, kFirstPieceBytes);
  if (file.failed()) return failed();
  Absorb({buffer, got});
  uint64_t done = got;
  // A short first piece means the file ended inside it. For example, a 10 KiB file is read in one
  // piece and judged from the buffer as a whole file.
  bool at_end = got < kFirstPieceBytes;
  bool in_buffer = true;  // the bytes read are all in the buffer

  if (!at_end) {
    const bool engines_read_on = (active_ & kWholeFileEngines) != 0;
    RestOfFile rest = engines_read_on ? RestOfFile::kRead : RestOfFile::kNone;
    if (options.rest) {
      FileContent head;
      head.readable = true;
      head.size = measured;
      head.bytes = std::span<const uint8_t>(buffer, got);
      // RestOfFile is ordered kNone, kRead, kHold, so max takes the further of what the engines
      // and the caller ask for.
      rest = std::max(rest, options.rest(head));
    } else if (engines_read_on) {
      // Without a hook, a file that the patterns or the checksum list read through is held when
      // hold_up_to allows it.
      rest = RestOfFile::kHold;
    }
    // A hold asked for a file longer than hold_up_to becomes a plain read-through.
    const bool hold = rest == RestOfFile::kHold && measured <= options.hold_up_to;
    // In a read-through, each piece reuses the buffer from its start. So the head must be copied
    // out before the next piece overwrites it.
    if (rest != RestOfFile::kNone && !hold) {
      // Read through: only the head stays.
      head_.assign(buffer, buffer + std::min<size_t>(got, kContentHeadBytes));
      in_buffer = false;
    }
    while (rest != RestOfFile::kNone) {
      // A false answer clears content_ and reports kStopped, so no findings come from a partial
      // read.
      if (options.between_pieces && !options.between_pieces()) {
        content_ = FileContent{};
        result.outcome = FileReadOutcome::kStopped;
        result.message = "read abandoned";
        return result;
      }
      size_t want = kReadPieceBytes;
      uint8_t* at;
      if (hold) {
        // Held as measured: one that grew since is judged as it was; one
        // that shrank, as it now is.
        if (done >= measured) {
          at_end = true;
          break;
        }
        // Reads never go past the measured length. For example, with 100 KiB measured and 64 KiB
        // done, the next read asks for 36 KiB.
        want = static_cast<size_t>(std::min<uint64_t>(want, measured - done));
        // Grows the buffer to the measured size while keeping the bytes already read, so the held
        // file lies contiguous from offset 0.
        buffer = Reserve(static_cast<size_t>(measured), static_cast<size_t>(done));
        at = buffer + done;
      } else {
        buffer = Reserve(kReadPieceBytes, 0);
        at = buffer;
      }
      got = file.Read(at, want);
      if (file.failed()) return failed();
      Absorb({at, got});
      done += got;
      // A short read marks the end of the file.
      if (got < want) {
        at_end = true;
        break;
      }
    }
  }

  result.bytes_read = done;
  // Only a file read to its end lets the patterns, the CRC list and the test-file engine judge it.
  read_to_end_ = at_end;
  content_.readable = true;
  content_.whole = at_end && in_buffer;
  // A file that was not read through keeps its measured length as its size.
  content_.size = at_end ? done : measured;
  content_.bytes = in_buffer ? std::span<const uint8_t>(buffer, static_cast<size_t>(done))
                             : std::span<const uint8_t>(head_);
  // The CRC is set only when every byte went through the register.
  if (at_end) content_.crc32 = ~crc_register_;
  if (content_.whole) {
    const MemoryByteReader whole(content_.bytes);
    Collect(content_.bytes, &whole, result.findings);
  } else {
    // The icon test of an executable looks wherever its resources lie: at
    // the open file, after the read (no second open).
    const std::span<const uint8_t> head =
        content_.bytes.first(std::min(content_.bytes.size(), kContentHeadBytes));
    // Only an executable gets the open file as its whole reader, for the icon test; other files
    // get none.
    const bool mz = head.size() >= 2 && head[0] == 'M' && head[1] == 'Z';
    const OpenFileByteReader whole(file);
    Collect(head, mz ? &whole : nullptr, result.findings);
  }
  result.outcome = FileReadOutcome::kScanned;
  return result;
}

void ContentScanner::Collect(std::span<const uint8_t> head, const ByteReader* whole,
                             std::vector<ContentFinding>& out) {
  const unsigned engines = active_;
  const bool read_whole = read_to_end_;
  // The pattern stream keeps its first match across pieces, but that match counts only when the
  // file was read to its end.
  if ((engines & kEnginePatterns) && read_whole) {
    const size_t index = patterns_.first();
    const BytePatternMatch match = BytePatternMatchOf(index);
    if (match.found()) {
      out.push_back({kEnginePatterns, match.name, patterns_.offset(), index, {}});
    }
  }
  if ((engines & kEngineCrcList) && read_whole) {
    // An empty file's key "0" would name every empty file: never a finding.
    if (size_ > 0) {
      std::string key = ChecksumText(~crc_register_);
      const std::string listed = data_.crc_list->Lookup(key);
      if (!listed.empty()) out.push_back({kEngineCrcList, listed, std::nullopt, 0, std::move(key)});
    }
  }
  if (engines & kEngineChecksum) {
    // Without the whole file the samples are taken from the head (it reaches
    // past the last sample) and the icon test is left out.
    ChecksumDetectOptions options;
    // The icon key is taken in memory, so a scan never writes an icon picture file.
    options.icon_key_way = IconKeyWay::kInMemory;
    // Without a whole reader, the hook gives an empty key, and an empty key never matches an icon
    // row.
    if (!whole) options.icon_checksum = [](const std::string&) { return std::string(); };
    const MemoryByteReader head_only(head);
    const std::string name =
        DetectByChecksum(*data_.checksum_tables, whole ? *whole : head_only, options, name_);
    if (!name.empty()) out.push_back({kEngineChecksum, name, std::nullopt, 0, {}});
  }
  if (engines & kEnginePosKey) {
    // The positional key reads only the first kContentHeadBytes, even when head holds the whole
    // file.
    std::string key = PositionalKeyOfBytes(head.first(std::min(head.size(), kContentHeadBytes)));
    if (key != AllZeroPositionalKey()) {
      if (std::optional<size_t> i = FindSignatureRecord(*data_.database, key)) {
        out.push_back({kEnginePosKey, data_.database->records[*i].name, std::nullopt, *i,
                       std::move(key)});
      }
    }
  }
  if (engines & kEngineHeuristic) {
    const std::string sample = HeuristicSampleOf(head, ProtectionLevel::kTotal);
    if (!IsBlankSample(sample)) {
      ShortcutExploit exploit = ShortcutExploit::kNone;
      // Only a name ending in ".LNK" gets the shortcut check. When that check finds neither
      // exploit, the word check still runs.
      if (UpperEndsWith(name_, ".LNK")) exploit = ShortcutCheckVerdict(sample);
      if (exploit == ShortcutExploit::kA) {
        out.push_back({kEngineHeuristic, std::string(kShortcutExploitAName), std::nullopt, 0, {}});
      } else if (exploit == ShortcutExploit::kB) {
        out.push_back({kEngineHeuristic, std::string(kShortcutExploitBName), std::nullopt, 0, {}});
      } else if (WordCheckFinds(sample, kSearchWord)) {
        out.push_back({kEngineHeuristic, std::string(kWordThreatName), std::nullopt, 0, {}});
      }
    }
  }
  // The test file is judged only when head holds every byte of a file no longer than
  // kEicarMaxFileSize.
  if ((engines & kEngineEicar) && read_whole && size_ <= kEicarMaxFileSize &&
      head.size() == size_) {
    std::string name = DetectEicarTestFile(head);
    if (!name.empty()) out.push_back({kEngineEicar, std::move(name), 0, 0, {}});
  }
}

// An engine mask of 0 runs no engine, but the read still fills content() and its CRC-32 as far as
// the file is read. kHead answers kNone, so only the first piece is read. kWhole holds the file up
// to kMaxHeuristicFileSize and reads a larger one through.
HeldFile::HeldFile(const std::string& path, Extent extent) : scanner_(ContentScanData{0}) {
  FileReadOptions options;
  options.engines = 0;
  options.hold_up_to = kMaxHeuristicFileSize;
  options.rest = [extent](const FileContent&) {
    return extent == Extent::kWhole ? RestOfFile::kHold : RestOfFile::kNone;
  };
  scanner_.ReadFile(path, options);
}

std::string ChecksumVerdictOfFile(const ChecksumTables& tables, const std::string& path) {
  ContentScanData data;
  data.engines = kEngineChecksum;
  data.checksum_tables = &tables;
  ContentScanner scanner(data);
  FileReadOptions options;
  options.engines = kEngineChecksum;
  // With only the checksum engine, nothing asks for the rest, so just the first piece is read. A
  // longer executable's icon is read through the file, which is still open.
  const FileRead read = scanner.ReadFile(path, options);
  // Skipped, failed and stopped reads all count as clean.
  if (read.outcome != FileReadOutcome::kScanned) return {};
  for (const ContentFinding& finding : read.findings) {
    if (finding.engine == kEngineChecksum) return finding.threat;
  }
  return {};
}

}  // namespace karvo
