/*
 * Connects the scanner's UTF-8 text to the platform. On Windows, arguments come from the wide
 * command line through win::Utf8. Console output goes out as UTF-16 through WriteConsoleW, and
 * redirected output stays raw bytes. On POSIX, arguments and output pass unchanged. Utf8Arguments
 * keeps the converted strings in text_ and builds an argv-style pointer array over them, so code
 * written against main's parameters can use them while the object lives.
 */
#include "cli/console_text.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <io.h>
#include <shellapi.h>

#include "winapi/wide_text.h"
#else
#include <unistd.h>
#endif

namespace karvo::cli {

#ifdef _WIN32

// The argc/argv parameters are ignored here. CommandLineToArgvW re-parses the whole wide command
// line, and starting at index 1 drops the program name. If parsing fails, the result is empty.
std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(win::Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

void WriteText(std::FILE* stream, std::string_view text) {
  HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, so piped or redirected output falls through
  // to the fwrite below.
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    std::fflush(stream);  // keep the order of what went through the stream
    const std::wstring wide = win::Wide(text);
    size_t done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      // Writes at most 8192 UTF-16 units per call. A failed or zero-length write ends the loop
      // instead of retrying forever.
      const DWORD want = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
      if (!WriteConsoleW(handle, wide.data() + done, want, &written, nullptr) || written == 0) break;
      done += written;
    }
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
}

std::string ProgramFolder(const char*) {
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // n equal to the buffer size means the name was cut. Both that case and a failure give ".".
  if (n == 0 || n >= buffer.size()) return ".";
  buffer.resize(n);
  // For example "C:\tools\karvo-scan.exe" is cut at the last backslash, giving "C:\tools".
  const size_t cut = buffer.find_last_of(L"\\/");
  return cut == std::wstring::npos ? "." : win::Utf8(std::wstring_view(buffer).substr(0, cut));
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // Skips argv[0] when there is one. With argc 0 the range is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

std::string ProgramFolder(const char* argv0) {
  std::string path;
  char buffer[4096];
  // readlink does not add a terminator, so n is the byte count and one byte is kept spare. When
  // readlink fails, argv0 is used instead. A bare name with no slash then gives ".".
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) path.assign(buffer, static_cast<size_t>(n));
  if (path.empty() && argv0) path = argv0;
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

#endif

Utf8Arguments::Utf8Arguments(int argc, char** argv)
    : text_(CommandLineArguments(argc, argv)) {
  // The pointers that follow point into the strings of text_, which is filled before this and
  // never changed afterwards. The final null keeps argc() one less than the array size.
  pointers_.push_back(argc > 0 ? argv[0] : nullptr);
  for (std::string& arg : text_) pointers_.push_back(arg.data());
  pointers_.push_back(nullptr);
}

}  // namespace karvo::cli
