// Upper-case text tests on paths and names. Paths are compared upper-cased;
// the upper-casing is single-byte ASCII ("a".."z" only), so bytes of the
// ANSI code page above 127 compare as they are.
#pragma once

#include <string>
#include <string_view>

namespace karvo {

std::string ToUpperAscii(std::string_view text);
bool EqualsUpper(std::string_view a, std::string_view b);

// `upper_suffix` / `upper_part` are fixed texts already in upper case.
bool UpperStartsWith(std::string_view text, std::string_view upper_prefix);
bool UpperEndsWith(std::string_view text, std::string_view upper_suffix);
bool UpperContains(std::string_view text, std::string_view upper_part);

// The text without its leading and trailing blanks (space, tab, CR, LF).
std::string TrimBlanks(std::string_view text);

// The text after the last "\" (the whole text when it has none).
std::string_view FileNameOf(std::string_view path);

}  // namespace karvo
