// Harmless test files that each detection engine names, in the spirit of
// the industry's antivirus test file: users and tests can check a scanner
// without handling real malware.
//
// API:
//   WriteTestFiles(folder, files, error)  writes them all, says what each is
//   BytesWithSquareSum(sum, count)        bytes whose squares add up to sum
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/file_bytes.h"

namespace karvo::testfiles {

// The names the test records give in the two data files written beside the
// test files.
inline constexpr const char* kCrcListThreat = "KARVO.Test.CrcList";
inline constexpr const char* kPosKeyThreat = "KARVO.Test.PosKey";
inline constexpr const char* kListFileName = "KARVO.dll";
inline constexpr const char* kDatabaseFileName = "Signature.KVOGuard";

struct TestFile {
  std::string name;    // file name inside the folder
  std::string engine;  // the scanner's engine name; "" for a clean file
  std::string threat;  // the name it gives; "" for a clean file
  std::string detail;  // the engine's words, where the test relies on them
};

// Writes every test file, the checksum list "KARVO.dll" and the signature
// database "Signature.KVOGuard" into `folder`, which must exist. `files`
// lists the test files (not the two data files) with what a scan should
// report. False with `error` set when a file cannot be written or the
// compiled tables hold no sampled-checksum row with all three keys.
bool WriteTestFiles(const std::string& folder, std::vector<TestFile>& files, std::string& error);

// `count` bytes whose squares sum to `sum` (largest values first, zeros
// after), or nothing when no such bytes exist (sum above count * 255^2, or
// not reachable with so few bytes).
std::optional<Bytes> BytesWithSquareSum(uint32_t sum, size_t count);

}  // namespace karvo::testfiles
