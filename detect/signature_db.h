// The signature database "\Signature.KVOGuard": named records keyed by the
// positional key of a known file, read once at start-up.
//
// Layout (little-endian): int32 record count N, 8-byte floating-point date
// (day number, day 0 = 30 December 1899), then N records of five text
// fields, each a uint16 length followed by that many single-byte characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_bytes.h"

namespace karvo {

struct SignatureRecord {
  std::string name;            // field 1: threat name shown on a match
  std::string second_text;     // field 2: carried, unused by any check
  std::string positional_key;  // field 3: PositionalKey of the known file
  std::string field4;          // not used
  std::string field5;          // not used
  bool operator==(const SignatureRecord&) const = default;
};

struct SignatureDatabase {
  std::vector<SignatureRecord> records;
  double date = 0.0;  // SignatureDate
};

// Error numbers a load can end with, and their descriptions.
enum SignatureLoadError : int {
  kSigOk = 0,
  kSigOutOfMemory = 7,        // "Out of memory": file beyond kSignatureDatabaseMaxBytes
  kSigBadRecordCount = 9,     // "Subscript out of range": negative record count
  kSigFileNotFound = 53,      // "File not found"
  kSigPastEndOfFile = 62,     // "Input past end of file": truncated header or record
  kSigFileAccessError = 75,   // "Path/File access error": cannot be opened or read
};

struct SignatureLoadResult {
  SignatureDatabase database;  // the records read before any damage
  int error_number = kSigOk;
  std::string error_description;
  bool ok() const { return error_number == kSigOk; }
  // "Error 62 (Input past end of file) in procedure GetData From Database";
  // "" when the file was read in full.
  std::string ErrorMessage() const;
};

// Larger database files are refused whole (error 7) rather than read.
inline constexpr size_t kSignatureDatabaseMaxBytes = size_t{64} << 20;

// Reads the records in file order; on damage keeps every record read in full
// before it and reports the error. Bytes after the N-th record are ignored.
SignatureLoadResult ParseSignatureDatabase(std::span<const uint8_t> bytes);
SignatureLoadResult LoadSignatureDatabase(const std::string& path);

// The file image of a database; nothing when it cannot be written in this
// layout (a text longer than 65535 bytes, more than 2^31 - 1 records).
std::optional<Bytes> SerializeSignatureDatabase(const SignatureDatabase& database);
// kWriteFailed also when the database cannot be written in this layout.
FileStatus SaveSignatureDatabase(const std::string& path,
                                 const SignatureDatabase& database);

// Byte positions (the first byte of a file is position 1) whose values make
// up the positional key.
inline constexpr std::array<uint32_t, 24> kPositionalKeyPositions = {
    512,   1024,  2048,  3000,  4096,  5000,  6000,  7000,
    8192,  9000,  10000, 11000, 12288, 13000, 14000, 15000,
    16384, 17000, 18000, 19000, 20480, 21000, 22000, 23000};

// The CRC-32 text of the 24 byte values written in decimal and joined. A
// position past the end of the file, or unreadable, counts as 0.
std::string PositionalKey(const std::string& path);
// The same from the first bytes of a file already in memory.
std::string PositionalKeyOfBytes(std::span<const uint8_t> head);

// Index of the first record whose positional key equals `key` exactly.
std::optional<size_t> FindSignatureRecord(const SignatureDatabase& database,
                                          std::string_view key);

}  // namespace karvo
