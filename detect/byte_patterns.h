// Byte-pattern signatures: six known malicious files recognised by a short
// run of bytes anywhere in them, plus the hexadecimal conversion and byte
// search that the heuristics share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "detect/byte_pattern_set.h"
#include "detect/file_threat_row.h"

namespace karvo {

// pattern ":" name ":" declared size; the last entry ends the table.
inline constexpr std::array<std::string_view, 7> BytePatternSignatures = {
    "CA68A137541AED769C3F:w32.service.exe:17920",
    "60AA606F4DD82135B73D:w32.Burmecia:100",
    "2C245947F84623478D28:w32.KSpoold:285184",
    "15e01040008d4dc88d55d851526a02:w32.TunggulKawung.C:175104",
    "78b5549268a94cfe224200fa6fa17aef:w32.Service.exe:17920",
    "e8b3b6fbff8945f033d2:w32.spooler:448000",
    "Selesai:Selesai:Selesai",
};

// Hexadecimal text to bytes, two characters at a time from the first. Within
// a pair spaces, tabs and line feeds are skipped; the pair's value is that of
// the hexadecimal digits it starts with (either case), so "1G" gives 01 and a
// pair that starts with a non-digit gives 00. A final single character is a
// pair of its own. The bytes are held one per char.
std::string HexToBytes(std::string_view hex);

// `name` when `bytes` occur anywhere in the file (exact byte compare; an
// empty `bytes` occurs in every readable file), else "". An unreadable file
// gives "". The file is read in bounded pieces, never held whole.
std::string FileContainsBytes(const std::string& path, std::string_view bytes,
                              std::string_view name);
// The same question over bytes already in memory.
bool BufferContainsBytes(std::span<const uint8_t> data, std::string_view bytes);

struct BytePatternMatch {
  std::string name;           // empty: no entry matched
  int64_t declared_size = 0;  // size of the pure malicious file
  size_t index = 0;           // 1-based table index of the matching entry
  bool found() const { return !name.empty(); }
};

// The first table entry whose bytes occur in the file, found in one pass over
// the file; no match for an unreadable file.
BytePatternMatch MatchBytePatterns(const std::string& path);
// The same over bytes already in memory (a scanner that read the file once).
BytePatternMatch MatchBytePatternsInBuffer(std::span<const uint8_t> data);

// The table's patterns that can match, compiled once, in table order, for a
// search of a file read in pieces (detect/byte_pattern_stream.h); its
// answer, a set index, turns into the match with BytePatternMatchOf.
const BytePatternSet& BytePatternSignatureSet();
BytePatternMatch BytePatternMatchOf(size_t set_index);

// "Infected File by " + name when the declared size is smaller than the
// file's actual length (an infected host), else "Detected".
std::string BytePatternThreatText(const BytePatternMatch& match, uint64_t file_length);

// The file threat list row for a match (scanning type "Variant").
FileThreatRow BytePatternRow(const std::string& path, uint64_t file_length,
                             const BytePatternMatch& match);

// Runs the table walk on a file and, on a match, builds its row from the
// file's current length. The caller still applies the own-file exclusion.
std::optional<FileThreatRow> CheckBytePatterns(const std::string& path);

// The kind of a file by the last four characters of its name ("Application",
// "Screen Saver", ..., "Tak diketahui." for anything unknown).
std::string_view FileKindText(std::string_view file_name);

// Runs the whole file through `set` in bounded pieces; the lowest index of a
// pattern present, or BytePatternSet::kNone (also for an unreadable file).
size_t FirstPatternInFile(const std::string& path, const BytePatternSet& set);

}  // namespace karvo
