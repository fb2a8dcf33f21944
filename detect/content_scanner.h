// The one way a file is read for a verdict: one open, the file read front to
// back once (in pieces, with the caller's yield between them), every engine
// the caller asks for fed from those bytes, and the bytes themselves held
// for the caller's own tests (detect/file_content.h: the heuristic sample,
// the embedded-pattern search and the labels are cut from them). The
// console scanner, the on-demand scan and the shield read files this way.
//
// API:
//   ContentScanner::ReadFile(path, options)      the one read of a file
//   ContentScanner::content()                    the bytes it holds
//   ContentScanner::ScanWhole(name, bytes, out)  bytes already in memory
//   ContentScanner::Begin / Feed / Finish        bytes given in pieces
//   HeldFile(path, extent)                       a read for the bytes alone
//   ChecksumVerdictOfFile(tables, path)          the checksum engine alone
//   EngineName(engine), FindingDetail(finding)   names and words of a find
//
// Each engine gives at most one finding per file, a value: the engine, the
// threat's name, where in the file it lies (when the engine finds a place)
// and which entry of its data matched. What a finding looks like in a list
// is for the caller to make.
//   patterns   the byte-pattern table, first entry wins (also across seams)
//   crclist    the file's CRC-32 in the checksum list ("KARVO.dll")
//   checksum   sampled checksums, else the icon variant
//   poskey     the positional key in the signature database
//   heuristic  the shortcut check of ".LNK" files, else the word check
//   eicar      the industry's test file
// Engines without their data find nothing (and cost nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"
#include "core/file_system.h"
#include "detect/byte_pattern_stream.h"
#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
#include "detect/file_content.h"
#include "detect/signature_db.h"

namespace karvo {

enum Engine : unsigned {
  kEnginePatterns = 1u << 0,
  kEngineCrcList = 1u << 1,
  kEngineChecksum = 1u << 2,
  kEnginePosKey = 1u << 3,
  kEngineHeuristic = 1u << 4,
  kEngineEicar = 1u << 5,
};
inline constexpr unsigned kAllEngines = (1u << 6) - 1;
inline constexpr Engine kEngineOrder[] = {kEnginePatterns, kEngineCrcList,   kEngineChecksum,
                                          kEnginePosKey,   kEngineHeuristic, kEngineEicar};
// The engines that name a file by a signature of their data (the shield
// runs them on every new or changed file).
inline constexpr unsigned kSignatureEngines =
    kEnginePatterns | kEngineCrcList | kEngineChecksum | kEnginePosKey | kEngineEicar;

// The engine's name in reports and on the command line.
std::string_view EngineName(Engine engine);

// Threat names of the heuristic engine.
inline constexpr std::string_view kShortcutExploitAName = "Exploit.Shortcut.A";
inline constexpr std::string_view kShortcutExploitBName = "Exploit.Shortcut.B";
inline constexpr std::string_view kWordThreatName = "Suspected.CopyFile";

struct ContentFinding {
  Engine engine = kEnginePatterns;
  std::string threat;  // the name the engine gives
  // Where it lies in the file: the first byte of a byte pattern, 0 for the
  // test file; nothing for the engines that judge the file as a whole.
  std::optional<uint64_t> offset;
  // Which entry of the engine's data matched: the byte-pattern set's index
  // (BytePatternMatchOf), the signature database's record.
  size_t rule = 0;
  // The file's key that matched: its CRC-32 text (crclist), its positional
  // key (poskey).
  std::string key;
  bool operator==(const ContentFinding&) const = default;
};

// The engine's own words on a finding (the console scanner prints them):
// "Infected File by <name>" or "Detected" for a byte pattern by the file's
// length, "Detected Virus <name> (CRC-32 <key>)", "sampled checksums" or
// "icon variant", "positional key <key>", "exploit File" or "Str File",
// "test file".
std::string FindingDetail(const ContentFinding& finding, uint64_t file_size);

// What the engines look things up in.
struct ContentScanData {
  unsigned engines = kAllEngines;
  const CrcList* crc_list = nullptr;
  const SignatureDatabase* database = nullptr;
  const ChecksumTables* checksum_tables = nullptr;
};

// Bytes of the start of a file the engines look at besides the byte
// patterns and the checksum: the positional key reaches furthest.
inline constexpr size_t kContentHeadBytes = kPositionalKeyPositions.back();
// The first piece of a read: the head every engine and the heuristic
// sample take from it.
inline constexpr size_t kFirstPieceBytes = size_t{64} << 10;
// The later pieces.
inline constexpr size_t kReadPieceBytes = size_t{1} << 20;

enum class FileReadOutcome {
  kScanned,  // read and judged
  kSkipped,  // a link met in a folder, a device, a FIFO: passed over on purpose
  kFailed,   // missing, unreadable or a read error: no verdict
  kStopped,  // the caller abandoned the read between two pieces: no verdict
};

// What a read does with the rest of a file once its first piece is in.
enum class RestOfFile {
  kNone,  // nothing more: the head is enough
  kRead,  // read it through the engines, one piece at a time
  kHold,  // read it and hold it whole (up to hold_up_to; beyond, as kRead)
};

struct FileReadOptions {
  // The engines of this read (of those the scanner has data for).
  unsigned engines = kAllEngines;
  // kRefuse: the name came from a folder listing, so a link put in its
  // place is not followed.
  ReadOnlyFile::Links links = ReadOnlyFile::Links::kFollow;
  // The longest file held whole.
  uint64_t hold_up_to = 0;
  // A longer file is passed over (kSkipped), unread.
  uint64_t largest = UINT64_MAX;
  // The byte patterns and the checksum list read a file to its end; the
  // other engines need its head only. Asked once the first piece is in
  // (`head`: the first bytes, the file's length in head.size) for what the
  // caller's own tests need besides; the read goes as far as either asks.
  // Unset: the engines decide, and a file they read through is held.
  std::function<RestOfFile(const FileContent& head)> rest;
  // Between two pieces: the caller's yield. False abandons the read.
  std::function<bool()> between_pieces;
};

struct FileRead {
  FileReadOutcome outcome = FileReadOutcome::kFailed;
  std::string message;     // why it was skipped, failed or stopped
  uint64_t bytes_read = 0;
  std::vector<ContentFinding> findings;
};

// Scans the content of one file after another; keeps its buffer between
// files. One read at a time: a caller that may start a read from within
// another's yield (between_pieces) gives the inner read a scanner of its own.
class ContentScanner {
 public:
  explicit ContentScanner(const ContentScanData& data);

  // The engines that run: those asked for that have their data.
  unsigned engines() const { return data_.engines; }

  // The one read of the file at `path` (its name also tells the heuristic
  // engine a ".LNK" file). Findings only for kScanned.
  FileRead ReadFile(const std::string& path, const FileReadOptions& options);
  // The bytes the last read holds; valid until the next read or scan. A
  // read that did not end in kScanned holds nothing (not readable).
  const FileContent& content() const { return content_; }
  // True from the start of a read until it returns (its yields included).
  bool busy() const { return busy_; }

  // Bytes in memory as a whole file; content() views them.
  void ScanWhole(std::string_view name, std::span<const uint8_t> bytes,
                 std::vector<ContentFinding>& out, unsigned engines = kAllEngines);

  // A file given in consecutive pieces. `whole` reads the whole file for
  // the icon test of an executable; without one that test is left out.
  void Begin(std::string_view name, unsigned engines = kAllEngines);
  void Feed(std::span<const uint8_t> piece);
  void Finish(const ByteReader* whole, std::vector<ContentFinding>& out);

 private:
  void Absorb(std::span<const uint8_t> piece);
  // `whole` reads the whole file; null when only `head` is at hand.
  void Collect(std::span<const uint8_t> head, const ByteReader* whole,
               std::vector<ContentFinding>& out);
  // A buffer of at least `size` bytes whose first `keep` bytes are kept.
  uint8_t* Reserve(size_t size, size_t keep);

  ContentScanData data_;
  unsigned active_ = 0;  // the engines of the current file
  std::string name_;
  uint64_t size_ = 0;
  BytePatternStream patterns_;
  uint32_t crc_register_ = 0xFFFFFFFFu;
  std::vector<uint8_t> head_;  // pieces: the first kContentHeadBytes
  bool read_to_end_ = false;   // every byte of the file went through the engines
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  FileContent content_;
  bool busy_ = false;
};

// The one read of a file for a caller that looks only at its bytes (the
// path forms of the heuristics, a single check on its own): no engine; its
// head, or the whole file held up to kMaxHeuristicFileSize (a larger one is
// read through for its CRC-32 and its head kept).
class HeldFile {
 public:
  enum class Extent { kHead, kWhole };
  HeldFile(const std::string& path, Extent extent);

  // Not readable when the file is missing or could not be read.
  const FileContent& content() const { return scanner_.content(); }

 private:
  ContentScanner scanner_;
};

// The sampled-checksum engine alone through the one read (the running
// processes' files, the drive roots' sweep): DetectByChecksum's answer, the
// icon key taken in memory; "" for a clean file or one that cannot be read.
std::string ChecksumVerdictOfFile(const ChecksumTables& tables, const std::string& path);

}  // namespace karvo
