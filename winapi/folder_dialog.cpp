#include "winapi/folder_dialog.h"

#include <shlobj.h>

#include "winapi/wide_text.h"

namespace karvo::win {

std::optional<std::string> BrowseForFolder(HWND owner, UINT flags) {
  // The dialog's tree asks the shell's COM objects for the folders.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  wchar_t display_name[MAX_PATH + 1] = {};
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pszDisplayName = display_name;
  info.lpszTitle = L"";
  info.ulFlags = flags;
  LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
  std::optional<std::string> path;
  if (chosen) {
    // The shell's path buffer: MAX_PATH characters.
    wchar_t buffer[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListW(chosen, buffer) && buffer[0] != 0) path = Utf8(buffer);
    CoTaskMemFree(chosen);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return path;
}

}  // namespace karvo::win
