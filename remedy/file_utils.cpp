#include "remedy/file_utils.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "remedy/tree_removal.h"
#include "winapi/unique_handle.h"

namespace karvo {
namespace {

bool IsDots(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

std::string CutAtNul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

std::string FileNamePart(std::string_view path) {
  size_t slash = path.find_last_of('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderPart(std::string_view path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string SpecialFolderPath(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || list == nullptr)
    return std::string();
  char buffer[MAX_PATH + 1] = {};
  BOOL ok = SHGetPathFromIDListA(list, buffer);
  CoTaskMemFree(list);
  return ok ? CutAtNul(std::string_view(buffer, sizeof buffer)) : std::string();
}

std::string UserFolderNameOf(std::string_view documents_path) {
  std::string parent = FolderPart(documents_path);
  if (parent.empty()) return std::string();
  parent.pop_back();
  return FileNamePart(parent);
}

std::string UserFolderName() { return UserFolderNameOf(SpecialFolderPath(CSIDL_PERSONAL)); }

std::string ExistingDriveRoots() {
  UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::string roots;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char root[] = {letter, ':', '\\', '\0'};
    if (!PathFileExistsA(root)) continue;
    if (!roots.empty()) roots += '|';
    roots += root;
  }
  SetErrorMode(old_mode);
  return roots;
}

bool DeleteFileOrFolderApi(const std::string& path) {
  if (PathFileExistsA(path.c_str()) && !PathIsDirectoryA(path.c_str()))
    return removal::RemoveFileForced(path);
  return RemoveDirectoryA(path.c_str()) != 0;
}

void DoEvents() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave it for the real message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

size_t ListFolder(const std::string& folder, std::vector<std::string>& list, ListMode mode,
                  const std::function<void()>& yield) {
  list.clear();
  std::string prefix = folder;
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  WIN32_FIND_DATAA data;
  win::UniqueFind find(FindFirstFileA((prefix + "*").c_str(), &data));
  if (!find.Valid()) return 0;
  do {
    if (yield) yield();
    if (IsDots(data.cFileName)) continue;
    bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (mode == ListMode::kAll || (mode == ListMode::kFolders) == is_folder)
      list.push_back(prefix + data.cFileName);
  } while (FindNextFileA(find.Get(), &data));
  return list.size();
}

}  // namespace karvo
