/*
 * Rewrites paths between the system folder and its alias by a case-blind prefix test on whole path
 * segments, and keeps one process-wide alias that is set at start-up.
 */
#include "core/system_folder_alias.h"

#include <utility>

namespace karvo {
namespace {

char16_t Folded(char16_t c) {
  if (c == u'/') return u'\\';
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// True when `path` is `folder` or lies below it.
bool InFolder(std::u16string_view path, std::u16string_view folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (Folded(path[i]) != Folded(folder[i])) return false;
  }
  // The match must end at a segment boundary: with folder C:\Windows\System32, the path
  // C:\Windows\System32x is not inside it.
  return path.size() == folder.size() || Folded(path[folder.size()]) == u'\\';
}

std::u16string Replaced(std::u16string_view path, std::u16string_view from,
                        std::u16string_view to) {
  // An empty target leaves the path as it is, so an unset alias changes nothing.
  if (to.empty() || !InFolder(path, from)) return std::u16string(path);
  return std::u16string(to) + std::u16string(path.substr(from.size()));
}

SystemFolderAlias& Installed() {
  static SystemFolderAlias alias;
  return alias;
}

}  // namespace

std::u16string ThroughAlias(std::u16string_view path, const SystemFolderAlias& alias) {
  return Replaced(path, alias.system_folder, alias.alias);
}

std::u16string FromAlias(std::u16string_view path, const SystemFolderAlias& alias) {
  // Without a system folder nothing is mapped back, even when an alias is set.
  if (alias.system_folder.empty()) return std::u16string(path);
  return Replaced(path, alias.alias, alias.system_folder);
}

void SetSystemFolderAlias(SystemFolderAlias alias) {
  // A folder given with its trailing separator still names the folder.
  for (std::u16string* folder : {&alias.system_folder, &alias.alias}) {
    while (folder->size() > 3 && (folder->back() == u'\\' || folder->back() == u'/'))
      folder->pop_back();
  }
  Installed() = std::move(alias);
}

const SystemFolderAlias& CurrentSystemFolderAlias() { return Installed(); }

}  // namespace karvo
