#include "winapi/system_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "winapi/wide_text.h"

namespace karvo::win {
namespace {

std::string FolderFromApi(UINT(WINAPI* get)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH + 1];
  const UINT n = get(buffer, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return std::string();
  return Utf8(std::wstring_view(buffer, n));
}

}  // namespace

std::string WindowsDirectory() { return FolderFromApi(GetWindowsDirectoryW); }

std::string SystemDirectory() { return FolderFromApi(GetSystemDirectoryW); }

std::string SpecialFolder(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || list == nullptr)
    return std::string();
  // The shell's path buffer: MAX_PATH characters.
  wchar_t buffer[MAX_PATH + 1] = {};
  const BOOL ok = SHGetPathFromIDListW(list, buffer);
  CoTaskMemFree(list);
  return ok ? Utf8(buffer) : std::string();
}

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1) return std::string();
  return Utf8(std::wstring_view(buffer, n));
}

}  // namespace karvo::win
