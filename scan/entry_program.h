// The program a start-up value runs, looked up as Windows would run it, so
// that a value is never called an entry without a file (and deleted) while
// Windows would find its program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace karvo::scan {

// One prefix of a value's data as a file: a path with a drive or a
// backslash in front is tested as it is; a bare name ("RUNDLL32",
// "RTHDCPL.EXE") is looked up in the system's search path (SearchPathW,
// ".exe" added to a name without extension). The full path of the file
// found, or nothing; a folder is no file.
std::optional<std::string> FindEntryPrefixFile(const std::string& prefix);

// The text Windows runs for a value's data: REG_EXPAND_SZ data (type 2)
// with its environment variables expanded; any other data as it is.
std::string EntryCommandText(uint32_t type, const std::string& data);

// The file the value runs (EntryFile over EntryCommandText with
// FindEntryPrefixFile), or nothing.
std::optional<std::string> EntryProgram(uint32_t type, const std::string& data);

// True when the text names an existing file or folder, tested as it is.
bool PathExists(const std::string& path);

}  // namespace karvo::scan
