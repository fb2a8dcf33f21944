// Starting programs without a command interpreter.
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

// Starts `program` (a full path) with `args` in `folder` ("" the caller's),
// shown as `show_command` says (SW_SHOWNORMAL, ...), and does not wait.
// ERROR_SUCCESS when it started, else the reason (ERROR_ELEVATION_REQUIRED
// for a program that only the shell can start elevated).
DWORD StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, int show_command);

// The shell's execute function with a verb ("open", "runas", ...): the
// only way to start a program that asks to be elevated. `parameters` is
// handed over as it is. True when the shell started it.
bool ShellExecuteVerb(HWND owner, const std::string& verb, const std::string& file,
                      const std::string& parameters, const std::string& folder,
                      int show_command);

}  // namespace karvo::win
