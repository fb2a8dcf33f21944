#include "winapi/system_folders.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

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
  if (!ok) return std::string();
  // A folder's path without a trailing backslash, as Windows gives it (Wine
  // gives one for a folder named in the user's shell folder key): callers
  // take the parent of the documents folder as the profile.
  std::wstring path(buffer);
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return Utf8(path);
}

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1) return std::string();
  return Utf8(std::wstring_view(buffer, n));
}

}  // namespace karvo::win
