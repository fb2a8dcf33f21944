// UTF-8 <-> UTF-16 on arbitrary bytes: any input converts without a crash,
// every UTF-16 text (lone surrogates too) survives the trip through UTF-8,
// and well-formed UTF-8 comes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/long_path.h"
#include "core/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // As UTF-8 text.
  const std::u16string wide = karvo::Utf8ToUtf16(bytes);
  const std::string back = karvo::Utf16ToUtf8(wide);
  if (karvo::IsValidUtf8(bytes) && back != bytes) std::abort();
  if (karvo::Utf8ToUtf16(back) != wide) std::abort();
  if (wide.size() > bytes.size()) std::abort();  // never more units than bytes
  karvo::WithLongPathPrefix(wide);

  // As UTF-16 code units (little-endian pairs), as Windows names are.
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const std::string utf8 = karvo::Utf16ToUtf8(units);
  if (karvo::Utf8ToUtf16(utf8) != units) std::abort();
  return 0;
}
