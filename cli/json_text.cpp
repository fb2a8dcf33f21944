#include "cli/json_text.h"

#include <cstdint>
#include <cstdio>

namespace karvo::cli {
namespace {

// Length of the well-formed UTF-8 sequence of at least two bytes at `i`, or 0.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  size_t n;
  uint32_t min;
  uint32_t cp;
  // Lead bytes C0, C1 and F5 to FF are refused at once: C0 and C1 could only start overlong forms,
  // and F5 upward would pass U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, min = 0x80, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, min = 0x800, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused, so the loop below never reads past the
  // string.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below the 0x800 minimum), values above U+10FFFF
  // and UTF-16 surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendEscape(std::string& out, uint8_t c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
  out += buffer;
}

}  // namespace

std::string JsonQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          // DEL (0x7F) is escaped along with the C0 controls, though JSON would allow it raw.
          if (c < 0x20 || c == 0x7F) {
            AppendEscape(out, c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    if (size_t n = Utf8SequenceLength(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // Only the one byte is consumed, so the next byte gets its own check as a possible lead
      // byte.
      AppendEscape(out, c);
      ++i;
    }
  }
  out += '"';
  return out;
}

}  // namespace karvo::cli
