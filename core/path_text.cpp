/*
 * Case-blind tests on path text that fold only ASCII a to z to upper case, plus trimming and
 * taking the last name.
 */
#include "core/path_text.h"

#include <algorithm>

namespace karvo {
namespace {

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string ToUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperChar(c);
  return upper;
}

bool EqualsUpper(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return UpperChar(x) == UpperChar(y); });
}

bool UpperStartsWith(std::string_view text, std::string_view upper_prefix) {
  return text.size() >= upper_prefix.size() &&
         EqualsUpper(text.substr(0, upper_prefix.size()), upper_prefix);
}

bool UpperEndsWith(std::string_view text, std::string_view upper_suffix) {
  return text.size() >= upper_suffix.size() &&
         EqualsUpper(text.substr(text.size() - upper_suffix.size()), upper_suffix);
}

bool UpperContains(std::string_view text, std::string_view upper_part) {
  // Only the text side is folded, so the part must already be upper case: "Windows" contains "WIN"
  // but not "win".
  auto it = std::search(text.begin(), text.end(), upper_part.begin(), upper_part.end(),
                        [](char x, char y) { return UpperChar(x) == y; });
  // An empty part matches at the start, which for an empty text is also its end, hence the extra
  // test.
  return it != text.end() || upper_part.empty();
}

std::string TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For "  a b" followed by CR LF, first is 2 and the last non-blank is at 4, giving "a b".
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::string_view FileNameOf(std::string_view path) {
  // Only a backslash separates, so "C:/x/y" comes back whole.
  size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace karvo
