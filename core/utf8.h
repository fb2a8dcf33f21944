// UTF-8 <-> UTF-16 for text that crosses to the Win32 W functions. Text
// inside the program is UTF-8; Windows names are UTF-16 and may hold lone
// surrogates, which are carried through UTF-8 in the generalized form
// (a surrogate code unit encoded like any other 16-bit code point, as
// WTF-8 does), so every name Windows gives converts back to the same name.
//
// API:
//   Utf8ToUtf16(text)   UTF-8 (or generalized UTF-8) to UTF-16 code units
//   Utf16ToUtf8(text)   UTF-16 to UTF-8; a lone surrogate in generalized form
//   IsValidUtf8(text)   strict UTF-8: no surrogates, no overlongs, <= U+10FFFF
//
// Bytes that form no sequence (a stray continuation byte, an overlong form,
// a sequence cut short, a value above U+10FFFF) each give U+FFFD, one per
// maximal ill-formed part, so any input converts and nothing is dropped
// silently.
#pragma once

#include <string>
#include <string_view>

namespace karvo {

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace karvo
