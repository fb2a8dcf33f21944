/*
 * Recognises and adds the Windows long-path prefix by text alone, for drive paths and server
 * shares.
 */
#include "core/long_path.h"

namespace karvo {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::u16string Backslashed(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

}  // namespace

bool HasLongPathPrefix(std::u16string_view path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         (path[2] == u'?' || path[2] == u'.') && IsSeparator(path[3]);
}

std::u16string WithLongPathPrefix(std::u16string_view full) {
  if (HasLongPathPrefix(full)) return std::u16string(full);
  // C:/a/b becomes \\?\C:\a\b, and \\srv\share\x becomes \\?\UNC\srv\share\x with its two leading
  // separators dropped.
  if (full.size() >= 3 && IsDriveLetter(full[0]) && full[1] == u':' && IsSeparator(full[2])) {
    return u"\\\\?\\" + Backslashed(full);
  }
  // Three leading separators or a relative path fall through unchanged.
  if (full.size() >= 3 && IsSeparator(full[0]) && IsSeparator(full[1]) && !IsSeparator(full[2])) {
    return u"\\\\?\\UNC\\" + Backslashed(full.substr(2));
  }
  return std::u16string(full);
}

}  // namespace karvo
