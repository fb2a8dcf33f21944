// Starting system tools without a command interpreter.
//
// The program is started by its full path with CreateProcess, and every
// argument is quoted by the rules that CommandLineToArgvW and the C runtime
// use to split a command line, so a path found on disk (spaces, "&", "%",
// "^", quotes) reaches the tool as one argument and is never re-parsed as
// commands.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace karvo::win {

// One argument quoted for a command line (only when it needs it).
std::string QuoteArgument(const std::string& arg);

// program followed by the quoted arguments.
std::string BuildCommandLine(const std::string& program, const std::vector<std::string>& args);

// The full path of a tool in the system folder ("attrib.exe" ->
// "C:\WINDOWS\system32\attrib.exe").
std::string SystemToolPath(const std::string& file_name);

struct RunResult {
  bool started = false;
  bool finished = false;   // ended within the wait
  DWORD exit_code = 0;     // valid when finished
};

// Starts `program` (a full path) with `args`, hidden (no window, no
// console). wait_ms 0 returns as soon as it has started (fire and forget);
// otherwise waits up to wait_ms. The child's handles are always closed.
RunResult RunHidden(const std::string& program, const std::vector<std::string>& args,
                    DWORD wait_ms = 0);

}  // namespace karvo::win
