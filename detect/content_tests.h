// Content tests of the heuristics on a sample (raw bytes, one character per
// byte).
#pragma once

#include <string_view>

namespace karvo {

// A shortcut whose shell items point through "My Computer" into the Control
// Panel: the three byte runs A1, A2 and A3 occur anywhere, in any order.
bool HasShortcutExploitA(std::string_view sample);

// A shortcut that names the Control Panel's class and the word STORAGE in
// 16-bit characters: the byte runs B1 and B2 occur anywhere.
bool HasShortcutExploitB(std::string_view sample);

// True when the sample contains the word (exact, case-sensitive). An empty
// word matches nothing: with no word to look for, no file is a suspect.
bool HasWord(std::string_view sample, std::string_view word);

}  // namespace karvo
