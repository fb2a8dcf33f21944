// Names in many scripts for the tests of the Windows side, and a tree of
// files and folders built from them at test time: Latin with accents,
// Cyrillic, Greek, CJK, a mix, and an emoji (a surrogate pair in UTF-16).
// The names are UTF-8, as the program keeps every name.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace karvo::test {

struct ScriptName {
  const char* script;  // for messages: "cyrillic", "emoji", ...
  std::string text;
};

// Bare names ("вирус"), without an extension.
const std::vector<ScriptName>& ScriptNames();

// Readable forms of a few of them, for tests that need one in particular.
extern const char kCyrillicName[];  // вирус
extern const char kGreekName[];     // ιός
extern const char kCjkName[];       // 病毒
extern const char kEmojiName[];     // smile 😀
extern const char kProgramsFolderName[];  // Программы

// The attribute sets the tree's files take in turn: none, read-only,
// hidden, read-only and hidden.
inline constexpr DWORD kTreeAttributeSets[] = {
    0, FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN,
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN};

struct ScriptTree {
  std::string root;
  std::vector<std::string> files;    // every file made
  std::vector<std::string> folders;  // every folder below the root, parents first
  std::vector<std::string> long_files;  // the files whose path is past MAX_PATH
};

// Builds, under `root` (made when missing):
//   root\<name>.exe                 a file per script name
//   root\<name>\<name>.dat          a folder per script name with one file
//   root\<deep chain>\<name>.exe    folders in Cyrillic nested until the
//                                   path is past 300 characters, with a
//                                   file per script name at the bottom
// Files take kTreeAttributeSets in turn; every other folder is hidden. A
// part that cannot be made is reported as a test failure.
ScriptTree MakeScriptTree(const std::string& root);

// True when something exists at `path` (any length, any script).
bool PathExists(const std::string& path);

}  // namespace karvo::test
