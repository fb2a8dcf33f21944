#include "detect/file_threat_row.h"

namespace karvo {

std::string FileSizeKbText(uint64_t length) {
  // length / 1024 in hundredths is length * 25 / 256. Split before
  // multiplying so no length overflows.
  uint64_t whole = length / 256;
  uint64_t rest = length % 256;  // rest * 25 < 6400
  uint64_t hundredths = whole * 25 + rest * 25 / 256;
  uint64_t remainder = rest * 25 % 256;
  if (remainder > 128 || (remainder == 128 && (hundredths & 1) != 0)) ++hundredths;

  std::string text = std::to_string(hundredths / 100);
  uint64_t cents = hundredths % 100;
  if (cents != 0) {
    text += '.';
    text += static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
  }
  return text + " Kb";
}

}  // namespace karvo
