/*
 * Thin UTF-8 wrappers over single file-system calls. Most reject an empty path before calling and
 * otherwise pass the API's own result straight back. The paths go through WidePath, except in
 * FullPath, DriveTypeOf and TempFileIn, which use Wide. GrowingText serves the two calls that
 * return either the length they wrote or the size they need.
 */
#include "winapi/file_api.h"

#include <iterator>
#include <vector>

#include "core/system_folder_alias.h"
#include "winapi/wide_text.h"

namespace karvo::win {
namespace {

// Calls `api(buffer, size)` with a buffer grown until the text fits; the
// API returns the length written, or the size needed when it did not fit.
template <typename Api>
std::wstring GrowingText(Api api) {
  // A result below the buffer size is the length without the NUL; anything else is the size
  // needed. For example, a 400-character path first returns 401 against 261, then 400 from a
  // 402-character buffer.
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = api(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::wstring();
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(static_cast<size_t>(n) + 1);
  }
  return std::wstring();
}

}  // namespace

DWORD Attributes(std::string_view path) {
  // No call is made for an empty path, so Exists and IsFolder are false for it.
  if (path.empty()) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(WidePath(path).c_str());
}

bool SetAttributes(std::string_view path, DWORD attributes) {
  return !path.empty() && SetFileAttributesW(WidePath(path).c_str(), attributes) != 0;
}

bool Exists(std::string_view path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(std::string_view path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<AttributeData> AttributeDataOf(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  AttributeData out;
  out.attributes = data.dwFileAttributes;
  // Only files carry a size; a folder keeps 0.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    out.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return out;
}

bool DeleteFileAt(std::string_view path) {
  return !path.empty() && DeleteFileW(WidePath(path).c_str()) != 0;
}

bool CreateFolderAt(std::string_view path) {
  return !path.empty() && CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0;
}

bool RemoveFolderAt(std::string_view path) {
  return !path.empty() && RemoveDirectoryW(WidePath(path).c_str()) != 0;
}

bool CopyFileTo(std::string_view source, std::string_view target, bool fail_if_exists) {
  return CopyFileW(WidePath(source).c_str(), WidePath(target).c_str(), fail_if_exists) != 0;
}

bool MoveFileTo(std::string_view source, std::string_view target, DWORD flags) {
  return MoveFileExW(WidePath(source).c_str(), WidePath(target).c_str(), flags) != 0;
}

std::string FullPath(std::string_view path) {
  if (path.empty()) return std::string();
  // Wide rather than WidePath, so no "\\?\" prefix reaches GetFullPathNameW.
  const std::wstring wide = Wide(path);
  return Utf8(GrowingText([&](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
  }));
}

std::string LongPath(std::string_view path) {
  if (path.empty()) return std::string();
  const std::wstring api_path = WidePath(path);
  std::wstring long_path = GrowingText([&](wchar_t* buffer, DWORD size) {
    return GetLongPathNameW(api_path.c_str(), buffer, size);
  });
  // On failure the caller's own text comes back unchanged.
  if (long_path.empty()) return std::string(path);
  // The "\\?\" form that WidePath gave a long path is not the caller's.
  if (api_path != Wide(path) && long_path.compare(0, 4, L"\\\\?\\") == 0) {
    long_path = long_path.compare(0, 8, L"\\\\?\\UNC\\") == 0 ? L"\\" + long_path.substr(7)
                                                                : long_path.substr(4);
  }
  // The system folder by its own name, not the alias the call went through.
  const std::u16string shown =
      FromAlias(std::u16string(long_path.begin(), long_path.end()), CurrentSystemFolderAlias());
  return Utf8(std::wstring(shown.begin(), shown.end()));
}

UINT DriveTypeOf(std::string_view root) { return GetDriveTypeW(Wide(root).c_str()); }

std::string TempFileIn(std::string_view folder, std::string_view prefix) {
  // A unique value of 0 makes the API choose the name and create the file.
  wchar_t name[MAX_PATH + 1] = {};
  if (GetTempFileNameW(Wide(folder).c_str(), Wide(prefix).c_str(), 0, name) == 0)
    return std::string();
  return Utf8(name);
}

std::string FileDateText(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return {};
  FILETIME local;
  SYSTEMTIME time;
  // The last-write time is in UTC; it is turned into local time, then into calendar fields for
  // formatting.
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &time)) {
    return {};
  }
  // Each buffer holds 80 characters; a formatted text longer than that fails the call and gives
  // "".
  wchar_t date[80], clock[80];
  if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date,
                      static_cast<int>(std::size(date))) ||
      !GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock,
                      static_cast<int>(std::size(clock)))) {
    return {};
  }
  // The date and the time are joined by one space.
  return Utf8(date) + " " + Utf8(clock);
}

}  // namespace karvo::win
