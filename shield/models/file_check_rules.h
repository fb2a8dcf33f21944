// Which files the shield's per-file check looks at: the cheap tests it
// makes before it reads the file. The directory monitor asks the same
// before it waits for a file that is still being written. Every engine of
// the scanner looks at a file the shield admits (up to 64 MiB, whatever the
// length of its name); the heuristic checks keep the size and name limits
// they were made for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karvo {

// Largest file the per-file check looks at: its length / 1024, rounded to
// two decimals and then to a whole number (halves to even), at most 50;
// 51,717 bytes pass, 51,718 do not.
bool WithinRealTimeSizeLimit(uint64_t length);

// The file name (after the last "\") is shorter than 16 characters
// (UTF-16 units, as Windows counts them).
bool WithinRealTimeNameLimit(std::string_view path);

// The program's own quarantine and Log folders (below `program_folder`):
// what the shield writes there is never checked.
bool InProgramWorkFolders(std::string_view path, std::string_view program_folder);

// The largest file the shield's engines read.
inline constexpr uint64_t kShieldEngineMaxBytes = 64ull * 1024 * 1024;

struct FileCheckAdmission {
  std::string program_folder;   // no trailing "\"
  bool system_process_only = false;  // the "System Process" option
  // The folder of the users' profiles on the running Windows (InWatchedLocation).
  std::string profile_root;
};

// The per-file check's tests before it reads the file: a path, in a watched
// location, at most kShieldEngineMaxBytes long, not one of the program's own
// files (the shield's rule: the boot files by file name) and not in its
// quarantine or Log folder. `length` is the file's length, 0 when it
// cannot be read (a folder, a vanished file).
bool AdmitsRealTimeCheck(std::string_view path, uint64_t length,
                         const FileCheckAdmission& admission);

// Of an admitted file, whether the heuristic checks (shortcut, pattern,
// file and word checks) look at it: within the size and name limits.
bool AdmitsRealTimeHeuristics(std::string_view path, uint64_t length);

}  // namespace karvo
