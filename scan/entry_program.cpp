/*
 * Finds the program a start-up value runs. REG_EXPAND_SZ data is expanded first, then EntryFile
 * tries the command's prefixes through FindEntryPrefixFile, which tests a placed path directly and
 * searches the system path for a bare name.
 */
#include "scan/entry_program.h"

#include <windows.h>

#include <vector>

#include "scan/startup_entry_rules.h"
#include "winapi/wide_text.h"

namespace karvo::scan {
namespace {

bool IsFile(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\...", "C:name", "\\server\..." and "\..." name a place of their own;
// anything else is looked for the way a command's program is.
bool HasPlace(const std::string& prefix) {
  // Only called with a non-empty prefix, so front() has a character to read.
  return prefix.find(':') != std::string::npos || prefix.front() == '\\';
}

}  // namespace

std::optional<std::string> FindEntryPrefixFile(const std::string& prefix) {
  if (prefix.empty()) return std::nullopt;
  if (HasPlace(prefix)) {
    if (IsFile(win::WidePath(prefix))) return prefix;
    return std::nullopt;
  }
  const std::wstring name = win::Wide(prefix);
  std::vector<wchar_t> found(MAX_PATH);
  // Two attempts: the first with MAX_PATH, the second with the size SearchPathW asked for; a
  // second shortfall gives nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(found.size()),
                                found.data(), nullptr);
    if (n == 0) return std::nullopt;
    // On success n is the length without the NUL, so it stays below the buffer size; an n at or
    // above that size is the size needed.
    if (n < found.size()) {
      const std::wstring path(found.data(), n);
      if (!IsFile(path)) return std::nullopt;
      return win::Utf8(path);
    }
    found.resize(n + 1);  // the size asked for, with its NUL
  }
  return std::nullopt;
}

std::string EntryCommandText(uint32_t type, const std::string& data) {
  if (type != REG_EXPAND_SZ) return data;
  const std::wstring wide = win::Wide(data);
  // 256 spare characters so that most expansions fit at the first attempt; n counts the NUL, so n
  // - 1 characters are kept.
  std::vector<wchar_t> expanded(wide.size() + 256);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = ExpandEnvironmentStringsW(wide.c_str(), expanded.data(),
                                              static_cast<DWORD>(expanded.size()));
    if (n == 0) return data;
    if (n <= expanded.size()) return win::Utf8(std::wstring_view(expanded.data(), n - 1));
    expanded.resize(n);
  }
  return data;
}

std::optional<std::string> EntryProgram(uint32_t type, const std::string& data) {
  return EntryFile(EntryCommandText(type, data), FindEntryPrefixFile);
}

bool PathExists(const std::string& path) {
  return !path.empty() && GetFileAttributesW(win::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace karvo::scan
