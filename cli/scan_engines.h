// The engines of the command-line scanner, run on a file's bytes read once.
//
// API:
//   ParseEngineList(list, engines, error)  "patterns,crclist,..." to a set
//   ContentScanner::ScanWhole(name, bytes, out)       a file held whole
//   ContentScanner::Begin / Feed / Finish            a file too large to hold
//
// Each engine gives at most one finding per file. The sampled-checksum/icon
// engine is detect/'s DetectByChecksum over a reader, its icon key taken in
// memory, so scans running at once share no picture file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "detect/byte_patterns.h"
#include "detect/byte_reader.h"
#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
#include "detect/signature_db.h"

namespace karvo::scan {

enum Engine : unsigned {
  kPatterns = 1u << 0,   // byte-pattern signatures
  kCrcList = 1u << 1,    // checksum list ("KARVO.dll")
  kChecksum = 1u << 2,   // sampled checksums and icon variants
  kPosKey = 1u << 3,     // positional keys of the signature database
  kHeuristic = 1u << 4,  // shortcut exploits and the CopyFileA word
  kEicar = 1u << 5,      // the industry's test file
};
inline constexpr unsigned kAllEngines = (1u << 6) - 1;
inline constexpr Engine kEngineOrder[] = {kPatterns, kCrcList, kChecksum,
                                          kPosKey,   kHeuristic, kEicar};

std::string_view EngineName(Engine engine);
// A comma-separated list of engine names, or "all". False (and `error` set)
// for an unknown or empty name.
bool ParseEngineList(std::string_view list, unsigned& engines, std::string& error);
// "patterns,crclist,..." in engine order.
std::string EngineListText(unsigned engines);

// Threat names of the heuristic engine.
inline constexpr std::string_view kShortcutExploitAName = "Exploit.Shortcut.A";
inline constexpr std::string_view kShortcutExploitBName = "Exploit.Shortcut.B";
inline constexpr std::string_view kWordThreatName = "Suspected.CopyFile";
// The word the heuristic engine looks for in a file's first 2000 bytes.
inline constexpr std::string_view kHeuristicWord = "CopyFileA";

struct Finding {
  std::string threat;
  Engine engine = kPatterns;
  std::string detail;  // the engine's own words on the finding
};

// What the engines look things up in; engines without their data find
// nothing (and cost nothing).
struct ScanData {
  unsigned engines = kAllEngines;
  const CrcList* crc_list = nullptr;
  const SignatureDatabase* database = nullptr;
  const ChecksumTables* checksum_tables = nullptr;
};

// Bytes of the start of a file the engines look at besides the byte
// patterns and the checksum: the positional key reaches furthest.
inline constexpr size_t kHeadBytes = kPositionalKeyPositions.back();

// Scans the content of one file after another; keeps its scratch space
// between files. Not shared between threads.
class ContentScanner {
 public:
  explicit ContentScanner(const ScanData& data);

  // `name` is the file's path (the heuristics look at its extension).
  void ScanWhole(std::string_view name, std::span<const uint8_t> bytes,
                 std::vector<Finding>& out);

  // A file read in consecutive pieces. `file` reads the whole file for the
  // icon test of an executable; without one that test is left out.
  void Begin(std::string_view name, uint64_t size);
  void Feed(std::span<const uint8_t> piece);
  void Finish(const ByteReader* file, std::vector<Finding>& out);

 private:
  // `whole` reads the whole file; null when only `head` is at hand.
  void Collect(std::span<const uint8_t> head, const ByteReader* whole,
               std::vector<Finding>& out);
  void NotePatterns(std::span<const uint8_t> data);

  ScanData data_;
  std::string name_;
  uint64_t size_ = 0;
  uint64_t fed_ = 0;
  BytePatternMatch patterns_;
  uint32_t crc_register_ = 0xFFFFFFFFu;
  std::vector<uint8_t> head_;   // streaming: the first kHeadBytes
  std::vector<uint8_t> carry_;  // streaming: the tail of the last piece
  std::vector<uint8_t> seam_;   // streaming: carry + start of the next piece
};

}  // namespace karvo::scan
