// The program's text form of a 32-bit checksum: upper-case hexadecimal
// without leading zeros ("0" for zero). Sample keys, CRC-32 values and
// positional keys are all written this way.
#pragma once

#include <cstdint>
#include <string>

namespace karvo {

std::string ChecksumText(uint32_t value);

}  // namespace karvo
