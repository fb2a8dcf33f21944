/*
 * Builds command lines whose arguments split back exactly as given, and starts programs by their
 * full path through CreateProcessW or through the shell. QuoteArgument and BuildCommandLine feed
 * the private Create helper, which RunHidden and StartProgram share. RunHidden can wait and
 * collects the exit code, while StartProgram only reports why a start failed; both close the
 * child's process and thread handles.
 */
#include "winapi/run_program.h"

#include <shellapi.h>

#include "winapi/system_folders.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::win {

std::string QuoteArgument(const std::string& arg) {
  // An empty argument still gets quotes ("") so it stays a separate argument; one without space,
  // tab, newline, vertical tab or quote passes unchanged.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  // Backslashes are literal except before a quote: double those, and the
  // run before the closing quote.
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // A run of backslashes before a quote is doubled, plus one more to escape the quote: a\"b
      // becomes "a\\\"b", which splits back to a\"b.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

std::string BuildCommandLine(const std::string& program, const std::vector<std::string>& args) {
  // The program is quoted by the same rules, so a path with spaces stays one first token.
  std::string line = QuoteArgument(program);
  for (const std::string& a : args) {
    line.push_back(' ');
    line += QuoteArgument(a);
  }
  return line;
}

std::string SystemToolPath(const std::string& file_name) {
  const std::string dir = SystemDirectory();
  // With no system folder known, this falls back to the bare file name.
  return dir.empty() ? file_name : dir + "\\" + file_name;
}

namespace {

// CreateProcessW of `program` with its quoted arguments; the command line
// is a buffer of its own, as the call may write to it.
bool Create(const std::string& program, const std::vector<std::string>& args,
            const std::string& folder, DWORD flags, WORD show_command, PROCESS_INFORMATION& pi) {
  std::wstring line = Wide(BuildCommandLine(program, args));
  const std::wstring wide_folder = Wide(folder);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = show_command;
  pi = {};
  // The program is given as the application name, so the first token of the line is not searched
  // for; an empty folder passes null so the child starts in the caller's current folder, and no
  // handles are inherited.
  return CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE, flags,
                        nullptr, wide_folder.empty() ? nullptr : wide_folder.c_str(), &si,
                        &pi) != 0;
}

}  // namespace

RunResult RunHidden(const std::string& program, const std::vector<std::string>& args,
                    DWORD wait_ms) {
  RunResult result;
  PROCESS_INFORMATION pi;
  if (!Create(program, args, "", CREATE_NO_WINDOW, SW_HIDE, pi)) return result;
  result.started = true;
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  // A wait of 0 skips waiting; a timeout or failed wait leaves finished false, and both handles
  // close when process and thread leave scope.
  if (wait_ms != 0 && WaitForSingleObject(process.Get(), wait_ms) == WAIT_OBJECT_0) {
    result.finished = GetExitCodeProcess(process.Get(), &result.exit_code) != 0;
  }
  return result;
}

DWORD StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, int show_command) {
  PROCESS_INFORMATION pi;
  if (!Create(program, args, folder, 0, static_cast<WORD>(show_command), pi)) {
    const DWORD error = GetLastError();
    // A failure that leaves no last error is still reported as one, so ERROR_SUCCESS always means
    // a start.
    return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
  }
  // The child is not waited for, so both handles are closed at once; the process keeps running.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ERROR_SUCCESS;
}

bool ShellExecuteVerb(HWND owner, const std::string& verb, const std::string& file,
                      const std::string& parameters, const std::string& folder,
                      int show_command) {
  const std::wstring wide_folder = Wide(folder);
  const HINSTANCE result =
      ShellExecuteW(owner, Wide(verb).c_str(), Wide(file).c_str(), Wide(parameters).c_str(),
                    wide_folder.empty() ? nullptr : wide_folder.c_str(), show_command);
  // Above 32 means started.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace karvo::win
