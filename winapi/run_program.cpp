#include "winapi/run_program.h"

#include "winapi/unique_handle.h"

namespace karvo::win {

std::string QuoteArgument(const std::string& arg) {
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
  std::string line = QuoteArgument(program);
  for (const std::string& a : args) {
    line.push_back(' ');
    line += QuoteArgument(a);
  }
  return line;
}

std::string SystemToolPath(const std::string& file_name) {
  char dir[MAX_PATH + 1];
  UINT n = GetSystemDirectoryA(dir, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return file_name;
  return std::string(dir, n) + "\\" + file_name;
}

RunResult RunHidden(const std::string& program, const std::vector<std::string>& args,
                    DWORD wait_ms) {
  RunResult result;
  std::string line = BuildCommandLine(program, args);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &si, &pi))
    return result;
  result.started = true;
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  if (wait_ms != 0 && WaitForSingleObject(process.Get(), wait_ms) == WAIT_OBJECT_0) {
    result.finished = GetExitCodeProcess(process.Get(), &result.exit_code) != 0;
  }
  return result;
}

}  // namespace karvo::win
