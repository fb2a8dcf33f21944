// The industry's antivirus test file: a 68-character printable string that
// every scanner names, so that users can check a scanner works without
// handling real malware. It is no signature of this program's own tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace karvo {

inline constexpr std::string_view kEicarThreatName = "EICAR-Test-File";
inline constexpr size_t kEicarStringLength = 68;
// The test file is the string, optionally followed by white space, up to
// this many bytes in all.
inline constexpr size_t kEicarMaxFileSize = 128;

// The 68-character test string. It is kept reversed in the program and put
// together at run time, so that no scanner flags this program's own files.
std::string EicarTestString();

// kEicarThreatName when `bytes` (a whole file) begin with the test string
// and hold nothing after it but spaces, tabs, CRs and LFs, at most
// kEicarMaxFileSize bytes in all; otherwise "".
std::string DetectEicarTestFile(std::span<const uint8_t> bytes);

}  // namespace karvo
