#include "winapi/system_folders.h"

#include <windows.h>

namespace karvo::win {
namespace {

std::string FolderFromApi(UINT(WINAPI* get)(LPSTR, UINT)) {
  char buffer[MAX_PATH + 1];
  const UINT n = get(buffer, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return std::string();
  return std::string(buffer, n);
}

}  // namespace

std::string WindowsDirectory() { return FolderFromApi(GetWindowsDirectoryA); }

std::string SystemDirectory() { return FolderFromApi(GetSystemDirectoryA); }

}  // namespace karvo::win
