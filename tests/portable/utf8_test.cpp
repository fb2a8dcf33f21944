// UTF-8 <-> UTF-16 at the Win32 boundary, and the long-path form of paths.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "core/long_path.h"

namespace karvo {
namespace {

// Every case has to convert both ways and also count as valid. The cases cover sequences of one to
// four bytes, the highest code point, and an embedded NUL, which is kept because both strings are
// built with an explicit length of 3.
TEST(Utf8Test, WellFormedTextConvertsBothWays) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"plain.exe", u"plain.exe"},
      {"caf\xC3\xA9.exe", u"caf\u00E9.exe"},
      {"\xD0\xB2\xD0\xB8\xD1\x80\xD1\x83\xD1\x81.exe", u"\u0432\u0438\u0440\u0443\u0441.exe"},
      {"\xE7\x97\x85\xE6\xAF\x92.exe", u"\u75C5\u6BD2.exe"},
      {"\xF0\x9F\x98\x80.exe", u"\xD83D\xDE00.exe"},  // a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},          // U+10FFFF, the last
      {"\xEF\xBF\xBF", u"\xFFFF"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    EXPECT_TRUE(IsValidUtf8(c.utf8)) << c.utf8;
  }
}

// Each broken part becomes one U+FFFD. A lead byte that can never start a valid sequence (C0, F5,
// FF, or E0 followed by 80) stands alone, so every byte after it is replaced as well. A sequence
// that is cut short yields a single replacement, whether the text ends or an ASCII byte interrupts
// it.
TEST(Utf8Test, IllFormedBytesGiveOneReplacementPerBrokenPart) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"stray continuation byte", "a\x80" "b", u"a\uFFFDb"},
      {"two stray bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"cut short at the end", "ab\xE7\x97", u"ab\uFFFD"},
      {"cut short by ASCII", "\xE7\x97x", u"\uFFFDx"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead byte F5", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"byte FF", "\xFF", u"\uFFFD"},
      {"code-page byte", "caf\xE9", u"caf\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
    EXPECT_FALSE(IsValidUtf8(c.utf8)) << c.what;
  }
}

// The UTF-8 text produced for a lone surrogate has to come back as the same UTF-16, even though
// IsValidUtf8 rejects it. That holds when a low surrogate comes before a high one and when a high
// surrogate ends the name.
TEST(Utf8Test, LoneSurrogatesOfWindowsNamesSurviveTheRoundTrip) {
  // Windows names are UTF-16 without a check: a name may hold a lone
  // surrogate, and the program must reach the same file again.
  const std::u16string names[] = {
      u"x\xD800y", u"\xDC00", u"a\xDBFF", u"\xDE00\xD83D",  // low before high
      u"\xD83D\xDE00\xD83D",
  };
  for (const std::u16string& name : names) {
    const std::string utf8 = Utf16ToUtf8(name);
    EXPECT_EQ(Utf8ToUtf16(utf8), name);
    EXPECT_FALSE(IsValidUtf8(utf8)) << "a surrogate is no UTF-8";
  }
}

// Only paths that are full from a drive or a server get the prefix: forward slashes become
// backslashes, and "\\server" becomes "\\?\UNC\server". Paths that already carry "\\?\", device
// paths with "\\.\", relative names, drive-relative "C:name" and paths rooted without a drive come
// back unchanged.
TEST(LongPathTest, FullPathsTakeThePrefixOthersStayAsTheyAre) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"C:\\data\\file.exe", u"\\\\?\\C:\\data\\file.exe"},
      {u"d:/data/sub", u"\\\\?\\d:\\data\\sub"},
      {u"\\\\server\\share\\f", u"\\\\?\\UNC\\server\\share\\f"},
      {u"\\\\?\\C:\\already", u"\\\\?\\C:\\already"},
      {u"\\\\.\\PhysicalDrive0", u"\\\\.\\PhysicalDrive0"},
      {u"relative\\name", u"relative\\name"},
      {u"C:name", u"C:name"},
      {u"\\rooted", u"\\rooted"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithLongPathPrefix(c.in), c.out) << Utf16ToUtf8(c.in);
  }
  EXPECT_TRUE(HasLongPathPrefix(u"\\\\?\\C:\\x"));
  EXPECT_FALSE(HasLongPathPrefix(u"C:\\x"));
}

}  // namespace
}  // namespace karvo
