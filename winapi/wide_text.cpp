/*
 * Converts between the program's UTF-8 and the UTF-16 of the W functions by copying core/utf8.h's
 * char16_t strings into wchar_t ones, which the static_assert makes the same width. WidePath adds
 * two path rules on top: the system folder alias, and for long paths a full path with the
 * long-path prefix. The ANSI conversions pass through UTF-16, and SystemMessage trims the system's
 * text.
 */
#include "winapi/wide_text.h"

#include <vector>

#include "core/long_path.h"
#include "core/system_folder_alias.h"
#include "core/utf8.h"

namespace karvo::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Wide(std::string_view utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string Utf8(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::wstring WidePath(std::string_view utf8) {
  // The system folder through its alias (a 32-bit program on 64-bit
  // Windows reaches the real one so).
  const std::u16string aliased = ThroughAlias(Utf8ToUtf16(utf8), CurrentSystemFolderAlias());
  std::wstring wide(aliased.begin(), aliased.end());
  // Shorter paths go out as they are, relative parts included.
  if (wide.size() < kLongPathFrom) return wide;
  const std::u16string as16(wide.begin(), wide.end());
  // An already prefixed path is left alone, so it never gets the prefix twice.
  if (HasLongPathPrefix(as16)) return wide;
  // The prefix turns off the system's parsing: resolve ".", ".." and
  // relative parts first.
  DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (need > 0) {
    std::vector<wchar_t> full(need + 1);
    DWORD got = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // Only a result that fit replaces the path; otherwise the unresolved path is prefixed as it
    // is.
    if (got > 0 && got < full.size()) wide.assign(full.data(), got);
  }
  const std::u16string prefixed = WithLongPathPrefix(std::u16string(wide.begin(), wide.end()));
  return std::wstring(prefixed.begin(), prefixed.end());
}

std::string AnsiToUtf8(std::string_view ansi) {
  // Empty input returns empty before either conversion call.
  if (ansi.empty()) return std::string();
  const int size = static_cast<int>(ansi.size());
  // First call only measures; the second fills a buffer of exactly n characters.
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  if (n <= 0) return std::string();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), n);
  return Utf8(wide);
}

std::string Utf8ToAnsi(std::string_view utf8) {
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), n, nullptr, nullptr);
  return ansi;
}

std::string SystemMessage(DWORD code) {
  wchar_t buffer[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, buffer, sizeof buffer / sizeof buffer[0], nullptr);
  // Trailing CR, LF, spaces and periods are trimmed: "The system cannot find the file
  // specified.\r\n" becomes "The system cannot find the file specified".
  while (n > 0 && (buffer[n - 1] == L'\r' || buffer[n - 1] == L'\n' || buffer[n - 1] == L' ' ||
                   buffer[n - 1] == L'.')) {
    --n;
  }
  // No message, or one made only of those characters, falls back to the number.
  if (n == 0) return "system error " + std::to_string(code);
  return Utf8(std::wstring_view(buffer, n));
}

}  // namespace karvo::win
