#include "remedy/tree_removal.h"

#include <windows.h>

#include <vector>

#include "core/system_folder_alias.h"
#include "core/utf8.h"
#include "winapi/find_files.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::removal {
namespace {

struct Entry {
  std::wstring name;
  DWORD attributes = 0;
};

bool IsDots(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The whole listing of a folder, read before anything in it is removed.
std::vector<Entry> ListEntries(const std::wstring& folder) {
  std::vector<Entry> entries;
  win::ForEachFound(folder + L"\\*", [&](const WIN32_FIND_DATAW& data) {
    if (!IsDots(data.cFileName)) entries.push_back({data.cFileName, data.dwFileAttributes});
  });
  return entries;
}

bool IsRealFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// A folder that is empty by now, or a link: attributes cleared (a read-only
// folder refuses removal), then removed.
bool RemoveFolderEntry(const std::wstring& folder) {
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  return RemoveDirectoryW(folder.c_str()) != 0 || !Exists(folder);
}

}  // namespace

std::wstring ExtendedForm(const std::string& path) {
  if (path.size() < 4 || path[1] != ':' || path[2] != '\\') return std::wstring();
  char drive = path[0];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return std::wstring();
  if (path.find('/') != std::string::npos) return std::wstring();
  // No empty, "." or ".." component.
  size_t start = 3;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return std::wstring();
    start = end + 1;
  }
  // The system folder through its alias, as every file call takes it.
  const std::u16string wide = ThroughAlias(Utf8ToUtf16(path), CurrentSystemFolderAlias());
  return L"\\\\?\\" + std::wstring(wide.begin(), wide.end());
}

std::wstring ApiPath(const std::string& path) {
  std::wstring extended = ExtendedForm(path);
  return extended.empty() ? win::WidePath(path) : extended;
}

bool Exists(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
  if (path.empty()) return false;
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RemoveFileForced(const std::wstring& path) {
  if (path.empty() || IsFolder(path)) return false;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str()) != 0 || !Exists(path);
}

bool RemoveFileForced(const std::string& path) { return RemoveFileForced(ApiPath(path)); }

bool RemoveTreeForced(const std::wstring& folder) {
  if (folder.empty()) return false;
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  if (!IsRealFolder(attributes)) return RemoveFolderEntry(folder);

  // Post-order walk with an explicit stack: a folder is removed once its
  // listing has been worked through.
  struct Frame {
    std::wstring path;
    std::vector<Entry> entries;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  // Clear a read-only folder before listing: some file systems refuse to
  // delete entries in it otherwise.
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  stack.push_back({folder, ListEntries(folder), 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.entries.size()) {
      RemoveFolderEntry(top.path);
      stack.pop_back();
      continue;
    }
    const Entry& entry = top.entries[top.next++];
    std::wstring child = top.path + L"\\" + entry.name;
    if (IsRealFolder(entry.attributes)) {
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      std::vector<Entry> entries = ListEntries(child);
      stack.push_back({std::move(child), std::move(entries), 0});  // `top` is stale now
    } else if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      RemoveFolderEntry(child);
    } else {
      RemoveFileForced(child);
    }
  }
  return !Exists(folder);
}

}  // namespace karvo::removal
