/*
 * Builds the two delimiter lists of the embedded-pattern test and the conversion slots they carry.
 * Each conversion starts from ParseDecimalText, which splits the text into significant digits and
 * a decimal-point position without going through a double. NumericValueOf turns that into a
 * double; WholeValueOf rounds it half to even into the signed 32-bit range, and the hex, octal,
 * byte and whole-number slots write that integer. DecimalOfText rounds the parsed digits
 * themselves, so its output keeps the text's own digits. A conversion that fails leaves its slot
 * empty.
 */
#include "detect/delimiter_lists.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/checksum_text.h"
#include "core/path_text.h"
#include "detect/round_half_even.h"

namespace karvo {
namespace {

// The static_assert holds this at 29 characters so that the header's slot numbers (punctuation at
// 2..30, digits from 31) stay in step with the list.
constexpr std::string_view kFullPunctuation = "^~!@#$%&*()-+={}[]\\`:|?<>,?./";
static_assert(kFullPunctuation.size() == 29);

// An all-blank text gives an empty view, which then parses as no number.
std::string_view TrimSpaces(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view();
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number in decimal notation: its significant digits (no leading zeros;
// empty for zero) and where the decimal point falls among them (0: before
// the first digit; may be negative or beyond the digits).
struct DecimalText {
  bool negative = false;
  std::string digits;
  long long point = 0;
};

// Worked example: "0.0123" skips the zero before the point, lowers point to -1 for the zero after
// it, and gives digits "123" with point -1, which is 0.123 × 10^-1. "12.5e2" gives "125" with
// point 2 + 2 = 4, which is 1250.
std::optional<DecimalText> ParseDecimalText(std::string_view text) {
  std::string_view t = TrimSpaces(text);
  DecimalText out;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out.negative = t[i++] == '-';
  size_t mantissa_digits = 0;
  bool seen_point = false;
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) {
      ++mantissa_digits;
      if (out.digits.empty() && t[i] == '0') {
        if (seen_point) --out.point;  // a leading zero after the point
        continue;
      }
      out.digits += t[i];
      if (!seen_point) ++out.point;
    } else if (t[i] == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  // A sign or a point alone, such as "-" or ".", holds no digit and is no number.
  if (mantissa_digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    ++i;
    bool negative_exponent = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative_exponent = t[i++] == '-';
    size_t exponent_digits = 0;
    long long exponent = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i, ++exponent_digits) {
      // Far beyond any double already; stop growing so it cannot overflow.
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
    }
    // An exponent marker with no digits after it, such as "1e", rejects the whole text.
    if (exponent_digits == 0) return std::nullopt;
    out.point += negative_exponent ? -exponent : exponent;
  }
  // Any trailing text other than the trimmed blanks, such as "12abc", rejects it.
  if (i != t.size()) return std::nullopt;
  // For zero, leading zeros and the exponent may have moved point; it is reset so that every zero
  // reads the same.
  if (out.digits.empty()) out.point = 0;
  return out;
}

// The value rounded to a signed 32-bit whole number, if it fits.
std::optional<int32_t> WholeValueOf(std::string_view text) {
  std::optional<double> value = NumericValueOf(text);
  if (!value) return std::nullopt;
  double rounded = RoundHalfEven(*value);
  // Checked after rounding, so 2147483647.4 fits while 2147483647.5 rounds to 2147483648 and
  // fails.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

// A failed conversion becomes an empty slot, and the test skips empty slots.
std::string SlotOrEmpty(const std::optional<std::string>& slot) { return slot ? *slot : std::string(); }

}  // namespace

std::optional<double> NumericValueOf(std::string_view text) {
  std::optional<DecimalText> decimal = ParseDecimalText(text);
  if (!decimal) return std::nullopt;
  if (decimal->digits.empty()) return 0.0;
  // digits * 10^(point - digit count), read by the library's exact parser.
  std::string plain = decimal->digits + "e" +
                      std::to_string(decimal->point - static_cast<long long>(decimal->digits.size()));
  double value = 0;
  auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Underflow with a negative exponent reads as zero. Overflow, which the next check catches,
  // rejects the text.
  if (error == std::errc::result_out_of_range && decimal->point < 0) return 0.0;  // too small
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) {
    return std::nullopt;  // too large for a double
  }
  return decimal->negative ? -value : value;
}

std::optional<std::string> HexOfText(std::string_view text) {
  std::optional<int32_t> whole = WholeValueOf(text);
  if (!whole) return std::nullopt;
  return ChecksumText(static_cast<uint32_t>(*whole));
}

std::optional<std::string> OctalOfText(std::string_view text) {
  std::optional<int32_t> whole = WholeValueOf(text);
  if (!whole) return std::nullopt;
  // The cast gives negatives their two's-complement bits. The do-while writes "0" for zero, and 8
  // gives "10".
  uint32_t value = static_cast<uint32_t>(*whole);
  std::string octal;
  do {
    octal.insert(octal.begin(), static_cast<char>('0' + (value & 7)));
    value >>= 3;
  } while (value != 0);
  return octal;
}

std::optional<std::string> ByteOfText(std::string_view text) {
  std::optional<int32_t> whole = WholeValueOf(text);
  // Halves round to even first, so 255.5 becomes 256 and is refused.
  if (!whole || *whole < 0 || *whole > 255) return std::nullopt;
  return std::to_string(*whole);
}

std::optional<std::string> TruthOfText(std::string_view text) {
  // A number takes precedence over the words: "0" gives "False" and "2.5" gives "True".
  if (std::optional<double> value = NumericValueOf(text)) {
    return std::string(*value != 0 ? "True" : "False");
  }
  std::string_view t = TrimSpaces(text);
  if (EqualsUpper(t, "TRUE")) return std::string("True");
  if (EqualsUpper(t, "FALSE")) return std::string("False");
  return std::nullopt;
}

std::optional<std::string> WholeNumberOfText(std::string_view text) {
  std::optional<int32_t> whole = WholeValueOf(text);
  if (!whole) return std::nullopt;
  return std::to_string(*whole);
}

std::optional<std::string> DecimalOfText(std::string_view text) {
  std::optional<double> value = NumericValueOf(text);
  if (!value || std::fabs(*value) >= 7.9228162514264337593543950335e28) return std::nullopt;
  // Cannot fail here, because NumericValueOf has already parsed the same text.
  DecimalText decimal = *ParseDecimalText(text);
  std::string& digits = decimal.digits;
  long long& point = decimal.point;
  // At most 28 decimals, halves to even.
  const long long keep = point + 28;
  if (keep < static_cast<long long>(digits.size())) {
    if (keep < 0) return std::string("0");
    const size_t k = static_cast<size_t>(keep);
    const bool rest_beyond_half = digits.find_first_not_of('0', k + 1) != std::string::npos;
    const bool last_odd = k > 0 && (digits[k - 1] - '0') % 2 == 1;
    // Halves go to even: "125" cut at 2 digits stays "12", while "135" becomes "14". Any non-zero
    // digit after the 5 rounds up.
    const bool up = digits[k] > '5' || (digits[k] == '5' && (rest_beyond_half || last_odd));
    digits.resize(k);
    if (up) {
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      // Every kept digit was 9: for "995" at 2 digits the result is "1", and point grows by one.
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) return std::string("0");
  std::string out = decimal.negative ? "-" : "";
  const long long count = static_cast<long long>(digits.size());
  // Three layouts: digits "5" with point -1 give "0.05", "12" with point 4 give "1200", and "125"
  // with point 2 give "12.5".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<size_t>(point - count), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point));
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  }
  return out;
}

DelimiterList BasicDelimiterList(std::string_view text) {
  return DelimiterList{":", "X", SlotOrEmpty(HexOfText(text)), "^", "6", "R", "4"};
}

DelimiterList FullDelimiterList(std::string_view text) {
  DelimiterList list;
  list.reserve(kFullListSlots);
  list.emplace_back(";");
  std::string hex = SlotOrEmpty(HexOfText(text));
  list.push_back(hex);
  // One slot per character in the string's order. Slots 31..92 then follow as digits, lower-case
  // letters and upper-case letters.
  for (char c : kFullPunctuation) list.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) list.emplace_back(1, c);
  for (char c = 'a'; c <= 'z'; ++c) list.emplace_back(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) list.emplace_back(1, c);
  list.push_back(hex);
  list.push_back(SlotOrEmpty(ByteOfText(text)));
  list.push_back(SlotOrEmpty(TruthOfText(text)));
  list.push_back(SlotOrEmpty(WholeNumberOfText(text)));
  list.push_back(SlotOrEmpty(OctalOfText(text)));
  list.push_back(SlotOrEmpty(DecimalOfText(text)));
  // Each of these slots is a single byte, one for each value from 128 to 255.
  for (int byte = 128; byte <= 255; ++byte) list.emplace_back(1, static_cast<char>(byte));
  // Pads with empty slots up to kFullListSlots, which the test skips.
  list.resize(kFullListSlots);
  return list;
}

}  // namespace karvo
