/*
 * Reads environment variables, expands "%NAME%" text and searches for files, all in UTF-8 through
 * the W functions. Each call goes through TextFromApi, which retries with a buffer of the size the
 * API reports. The `with_nul` flag covers APIs that differ in whether the length they return
 * counts the NUL.
 */
#include "winapi/environment.h"

#include <windows.h>

#include <vector>

#include "winapi/wide_text.h"

namespace karvo::win {
namespace {

// Calls `api(buffer, size)` with a buffer grown to what the API says it
// needs; `with_nul` tells whether the length it returns on success counts
// the NUL (ExpandEnvironmentStrings does).
template <typename Api>
std::optional<std::wstring> TextFromApi(Api api, bool with_nul) {
  // Starts at MAX_PATH + 1 characters and makes at most four calls.
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = api(buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero means failure, or for GetEnvironmentVariableW a value that is set but empty; the caller
    // tells these apart.
    if (n == 0) return std::nullopt;
    // A 300-character value in the 261-character buffer returns 301, the size it needs; the buffer
    // grows to 302 and the next call returns 300. With `with_nul`, n == size still fits, and the
    // length is n - 1.
    if (n <= buffer.size() && (with_nul || n < buffer.size()))
      return std::wstring(buffer.data(), with_nul ? n - 1 : n);
    buffer.resize(n + 1);
  }
  // The text kept growing past each new buffer on all four calls.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> EnvironmentVariable(std::string_view name) {
  const std::wstring wide_name = Wide(name);
  // Cleared so that a return of 0 with no error can be told apart from a variable that is not set,
  // which the API reports through an error.
  SetLastError(ERROR_SUCCESS);
  std::optional<std::wstring> value = TextFromApi(
      [&](wchar_t* buffer, DWORD size) {
        return GetEnvironmentVariableW(wide_name.c_str(), buffer, size);
      },
      false);
  if (value) return Utf8(*value);
  // Set but empty: 0 with no error.
  if (GetLastError() == ERROR_SUCCESS) return std::string();
  return std::nullopt;
}

std::string ExpandEnvironment(std::string_view text) {
  // Empty text gives "" without a call.
  if (text.empty()) return std::string();
  const std::wstring wide = Wide(text);
  std::optional<std::wstring> expanded = TextFromApi(
      [&](wchar_t* buffer, DWORD size) {
        return ExpandEnvironmentStringsW(wide.c_str(), buffer, size);
      },
      true);
  return expanded ? Utf8(*expanded) : std::string();
}

std::string SearchPathFor(std::string_view file_name, std::string_view extension) {
  if (file_name.empty()) return std::string();
  const std::wstring wide_name = Wide(file_name);
  const std::wstring wide_extension = Wide(extension);
  std::optional<std::wstring> found = TextFromApi(
      [&](wchar_t* buffer, DWORD size) {
        // A null search path uses the system order; an empty extension is passed as null.
        return SearchPathW(nullptr, wide_name.c_str(),
                           wide_extension.empty() ? nullptr : wide_extension.c_str(), size,
                           buffer, nullptr);
      },
      false);
  return found ? Utf8(*found) : std::string();
}

}  // namespace karvo::win
