// The delimiter lists of the embedded-pattern test. A list is an ordered row
// of slots; the test tries them in order and skips empty ones. Most slots are
// fixed characters; the conversion slots hold the text's own value written in
// another form, and are empty unless the text reads as a number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

using DelimiterList = std::vector<std::string>;

inline constexpr size_t kBasicListSlots = 7;
inline constexpr size_t kFullListSlots = 355;

// Basic (Basic protection): ":", "X", the text's value in hexadecimal, "^",
// "6", "R", "4".
DelimiterList BasicDelimiterList(std::string_view text);

// Full (Total and Expert): 0 ";"; 1 the text's value in hexadecimal; 2..30
// punctuation; 31..40 "0".."9"; 41..66 "a".."z"; 67..92 "A".."Z"; 93..98 the
// text's value in hexadecimal, as a byte, as a truth value, as a whole
// number, in octal and as a decimal; 99..226 the bytes 128..255; 227..354
// empty.
DelimiterList FullDelimiterList(std::string_view text);

// The text read as a number: decimal notation (sign, digits with an optional
// decimal point, an optional exponent with "E" or "D"), surrounding spaces
// and tabs ignored, as the space-padded sample of a short file has them.
std::optional<double> NumericValueOf(std::string_view text);

// The conversion slots. Whole-number forms round halves to even.
// Hexadecimal and octal: upper-case digits without leading zeros, of a value
// in the signed 32-bit range (negative values in two's complement).
std::optional<std::string> HexOfText(std::string_view text);
std::optional<std::string> OctalOfText(std::string_view text);
// 0..255 in decimal.
std::optional<std::string> ByteOfText(std::string_view text);
// "True" or "False": a number (non-zero is true), or the words themselves in
// any case.
std::optional<std::string> TruthOfText(std::string_view text);
// A signed 32-bit whole number in decimal.
std::optional<std::string> WholeNumberOfText(std::string_view text);
// Plain decimal notation (no exponent, no needless zeros) of a value below
// 7.9E+28 in size, from the text's own digits, rounded to at most 28
// decimals.
std::optional<std::string> DecimalOfText(std::string_view text);

}  // namespace karvo
