/*
 * Writes hex digits from the lowest nibble into the buffer, then copies them back reversed.
 */
#include "core/checksum_text.h"

namespace karvo {

std::string ChecksumText(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Eight digits cover every 32-bit value.
  char buffer[8];
  int n = 0;
  // do-while writes one digit even for zero, giving "0"; 0x1F gives "1F".
  do {
    buffer[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  std::string text;
  text.reserve(static_cast<size_t>(n));
  while (n > 0) text.push_back(buffer[--n]);
  return text;
}

}  // namespace karvo
