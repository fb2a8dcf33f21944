// Every engine's verdict on one file's content, the file given whole or in
// consecutive pieces read front to back (each byte read once). This is the
// engine path the console scanner and the folder walkers share.
//
// API:
//   ContentScanner::ScanWhole(name, bytes, out)   a file held whole
//   ContentScanner::Begin / Feed / Finish         a file read in pieces
//   EngineName(engine)                            "patterns", "crclist", ...
//
// Each engine gives at most one finding per file:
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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"
#include "detect/byte_pattern_stream.h"
#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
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

// The engine's name in reports and on the command line.
std::string_view EngineName(Engine engine);

// Threat names of the heuristic engine.
inline constexpr std::string_view kShortcutExploitAName = "Exploit.Shortcut.A";
inline constexpr std::string_view kShortcutExploitBName = "Exploit.Shortcut.B";
inline constexpr std::string_view kWordThreatName = "Suspected.CopyFile";

struct ContentFinding {
  std::string threat;
  Engine engine = kEnginePatterns;
  std::string detail;  // the engine's own words on the finding
};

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

// Scans the content of one file after another; keeps its scratch space
// between files. Not shared between threads.
class ContentScanner {
 public:
  explicit ContentScanner(const ContentScanData& data);

  // The engines that run: those asked for that have their data.
  unsigned engines() const { return data_.engines; }

  // `name` is the file's path (the heuristics look at its extension).
  void ScanWhole(std::string_view name, std::span<const uint8_t> bytes,
                 std::vector<ContentFinding>& out);

  // A file read in consecutive pieces. `whole` reads the whole file for the
  // icon test of an executable; without one that test is left out.
  void Begin(std::string_view name);
  void Feed(std::span<const uint8_t> piece);
  void Finish(const ByteReader* whole, std::vector<ContentFinding>& out);

 private:
  void Absorb(std::span<const uint8_t> piece);
  // `whole` reads the whole file; null when only `head` is at hand.
  void Collect(std::span<const uint8_t> head, const ByteReader* whole,
               std::vector<ContentFinding>& out);

  ContentScanData data_;
  std::string name_;
  uint64_t size_ = 0;
  BytePatternStream patterns_;
  uint32_t crc_register_ = 0xFFFFFFFFu;
  std::vector<uint8_t> head_;  // pieces: the first kContentHeadBytes
};

}  // namespace karvo
