// Find-first iteration (FindFirstFileW / FindNextFileW) with UTF-8 names.
//
//   FileFinder find(folder + "\\*");
//   for (FoundFile f; find.Next(f);) { if (!f.IsDots()) ... }
//
// Entries come in the file system's listing order, "." and ".." included
// (IsDots tells them); the search handle is closed with the finder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/unique_handle.h"

namespace karvo::win {

struct FoundFile {
  std::string name;  // the long name, UTF-8
  DWORD attributes = 0;
  uint64_t size = 0;
  uint64_t write_time = 0;     // FILETIME as one number
  uint64_t creation_time = 0;
  bool IsDots() const { return name == "." || name == ".."; }
  bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

class FileFinder {
 public:
  // `pattern`: a folder followed by "\*", or a name pattern in a folder.
  explicit FileFinder(std::string_view pattern);
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // False when nothing matched or the folder cannot be listed.
  bool Valid() const { return find_.Valid(); }
  // The next entry; false at the end.
  bool Next(FoundFile& out);

 private:
  WIN32_FIND_DATAW data_ = {};
  UniqueFind find_;
  bool have_data_ = false;
};

// Every entry of `folder` but "." and "..", in listing order, read whole;
// empty when it cannot be listed.
std::vector<FoundFile> FolderEntries(std::string_view folder);

// Every entry a pattern in the wide API form matches (a long-path prefix
// kept as it is), "." and ".." included, as the system gives it: for
// callers that work in that form (the removal routines).
void ForEachFound(const std::wstring& pattern,
                  const std::function<void(const WIN32_FIND_DATAW& found)>& visit);

}  // namespace karvo::win
