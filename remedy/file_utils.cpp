/*
 * Small path and folder helpers: splitting a path at its last backslash, naming the user folder,
 * listing existing drive roots, deleting a file or an empty folder, and listing a folder while the
 * message loop keeps running.
 */
#include "remedy/file_utils.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "remedy/forced_removal.h"
#include "remedy/tree_removal.h"
#include "ui/message_loop.h"
#include "winapi/find_files.h"
#include "winapi/system_folders.h"

namespace karvo {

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

std::string SpecialFolderPath(int csidl) { return win::SpecialFolder(csidl); }

std::string UserFolderNameOf(std::string_view documents_path) {
  std::string parent = FolderPart(documents_path);
  if (parent.empty()) return std::string();
  // FolderPart keeps the trailing backslash; dropping it lets FileNamePart return the parent's own
  // name, so "D:\Users\bo\Docs" gives "D:\Users\bo" and then "bo".
  parent.pop_back();
  return FileNamePart(parent);
}

std::string UserFolderName() { return UserFolderNameOf(SpecialFolderPath(CSIDL_PERSONAL)); }

std::string ExistingDriveRoots() {
  // Error boxes stay off only during the probe; the previous mode is restored before returning.
  UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::string roots;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    if (!PathFileExistsW(root)) continue;
    if (!roots.empty()) roots += '|';
    roots += {letter, ':', '\\'};
  }
  SetErrorMode(old_mode);
  return roots;
}

bool DeleteFileOrFolderApi(const std::string& path) {
  // Any path that is not a file, a missing one included, reaches RemoveDirectoryW, which fails on
  // a non-empty folder.
  if (IsExistingFile(path)) return removal::RemoveFileForced(path);
  return RemoveDirectoryW(removal::ApiPath(path).c_str()) != 0;
}

void DoEvents() {
  // The program's one loop, without waiting: its timers and windows, and
  // its directory monitor when that is due. A quit request is left for
  // the outermost loop.
  ui::PumpMessages(false);
}

size_t ListFolder(const std::string& folder, std::vector<std::string>& list, ListMode mode,
                  const std::function<void()>& yield) {
  list.clear();
  std::string prefix = folder;
  // A separator is added only when missing, so "C:\" does not become "C:\\".
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  win::FileFinder find(prefix + "*");
  for (win::FoundFile entry; find.Next(entry);) {
    // yield runs for every entry found, including "." and ".." and entries the mode drops.
    if (yield) yield();
    if (entry.IsDots()) continue;
    // For kFiles and kFolders the entry is kept when its folder flag matches whether the mode is
    // kFolders.
    if (mode == ListMode::kAll || (mode == ListMode::kFolders) == entry.IsFolder())
      list.push_back(prefix + entry.name);
  }
  return list.size();
}

}  // namespace karvo
