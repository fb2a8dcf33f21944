// Content tests of the heuristics on a sample (raw bytes, one character per
// byte).
#pragma once

#include <string_view>

namespace karvo {

// The word the on-demand search and the sweep look for (their hidden word
// box is set to it at every start): the name of the file-copying call.
inline constexpr std::string_view kSearchWord = "CopyFileA";

// A shortcut whose shell items point through "My Computer" into the Control
// Panel: the three byte runs A1, A2 and A3 occur anywhere, in any order.
bool HasShortcutExploitA(std::string_view sample);

// A shortcut that names the Control Panel's class and the word STORAGE in
// 16-bit characters: the byte runs B1 and B2 occur anywhere.
bool HasShortcutExploitB(std::string_view sample);

// True when the sample contains the word (exact, case-sensitive). An empty
// word matches nothing: with no word to look for, no file is a suspect.
bool HasWord(std::string_view sample, std::string_view word);

// What the shortcut check of a ".LNK" file finds in its sample: nothing
// unless the sample starts with "L"; kind A before kind B, since a report of
// kind A uses the sample up.
enum class ShortcutExploit { kNone, kA, kB };
ShortcutExploit ShortcutCheckVerdict(std::string_view sample);

// The word check's verdict: the sample holds the word and its first byte is
// neither 0 nor 184 (files the word test has been seen to mistake).
bool WordCheckFinds(std::string_view sample, std::string_view word);

// A chunk that starts with "MZ" (a program), and one that starts with "MZ"
// or "PK" (a program or a zip archive): the content checks report nothing
// they find in such a chunk by its embedded pattern.
bool ChunkStartsAsProgram(std::string_view chunk);
bool ChunkStartsAsProgramOrArchive(std::string_view chunk);

}  // namespace karvo
