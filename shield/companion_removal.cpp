/*
 * Moves files found around an autorun file into quarantine through ShieldHost, one file, a folder
 * tree or the shortcuts of one folder at a time.
 */
#include "shield/companion_removal.h"

#include <windows.h>

#include <vector>

#include "core/path_text.h"
#include "remedy/hygiene_rules.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"

namespace karvo {

bool AutorunPresent(const std::string& drive) {
  std::optional<win::AttributeData> data = win::AttributeDataOf(DriveDecoyPath(drive));
  // True only for a file, not a folder, at the decoy path whose size IsCleanedAutorunSize accepts;
  // a missing path gives false.
  return data && !(data->attributes & FILE_ATTRIBUTE_DIRECTORY) && IsCleanedAutorunSize(data->size);
}

bool QuarantineCompanion(ShieldHost& host, const std::string& path, const std::string& reason) {
  // A missing path or a folder is left alone and reported as not removed.
  const DWORD attributes = win::Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Read-only, hidden and system attributes are cleared first so the quarantine can move the file.
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  return host.QuarantineFile(path, reason).removed;
}

void QuarantineFolderTree(ShieldHost& host, const std::string& folder, const std::string& reason) {
  if (!win::IsFolder(folder)) return;
  // Breadth first: the folders in the order found, so the reverse order
  // removes the deepest first.
  std::vector<std::string> folders = {WithTrailingBackslash(folder)};
  size_t files = 0;
  // kMaxCompanionFiles caps both the files quarantined and the folders listed; the walk stops once
  // the file count reaches it.
  for (size_t i = 0; i < folders.size() && files < kMaxCompanionFiles; ++i) {
    for (const win::FoundFile& entry : win::FolderEntries(folders[i])) {
      // Links lead out of the folder: left alone.
      if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      const std::string path = folders[i] + entry.name;
      if (entry.IsFolder()) {
        if (folders.size() < kMaxCompanionFiles) folders.push_back(path + "\\");
      } else if (files++ < kMaxCompanionFiles) {
        QuarantineCompanion(host, path, reason);
        host.YieldOnce();
      }
    }
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    std::string path = *it;
    // Drops the trailing backslash added when the folder was listed; the starting folder is the
    // last one tried.
    path.pop_back();
    win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    win::RemoveFolderAt(path);  // an empty folder only
  }
}

void QuarantineShortcutsIn(ShieldHost& host, const std::string& folder) {
  const std::string base = WithTrailingBackslash(folder);
  for (const win::FoundFile& entry : win::FolderEntries(base)) {
    // Only files directly in the folder whose names end in .LNK; subfolders are not searched.
    if (entry.IsFolder() || !UpperEndsWith(entry.name, ".LNK")) continue;
    QuarantineCompanion(host, base + entry.name, "Shortcut beside autorun.inf");
  }
}

}  // namespace karvo
