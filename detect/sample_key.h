// Sample keys: the sum of the squares of the byte values of a stretch of a
// file, in the program's checksum text form (upper-case hexadecimal without
// leading zeros; a sum of 1,010,591 is "F6B9F", a sum of 0 is "0").
//
// API:
//   SampleSquareSum(path, n, p)   key of the n + 1 bytes from position p
//   SampleSquareSum(input, n, p)  the same over a file or memory reader
//   HasMzHeader(path | input)     the file begins with "MZ"
#pragma once

#include <cstdint>
#include <string>

#include "core/byte_reader.h"

namespace karvo {

// Positions count the first byte of the file as 1, so position 4000 is file
// offset 3999; position 0 also starts at the first byte. Bytes beyond the end
// of the file count as 0, so a short file is no error. Gives "" when the file
// cannot be opened or read, when n or p is negative, or when the sum leaves
// the signed 32-bit range (more than 33,025 bytes of FF).
std::string SampleSquareSum(const ByteReader& input, int64_t last_index, int64_t position);
std::string SampleSquareSum(const std::string& path, int64_t last_index,
                            int64_t position);

// Case-sensitive; an unreadable or one-byte file is not "MZ".
bool HasMzHeader(const ByteReader& input);
bool HasMzHeader(const std::string& path);

}  // namespace karvo
