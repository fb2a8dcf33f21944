/*
 * Lists directory entries with FindFirstFileW and FindNextFileW, one entry ahead. The FileFinder
 * constructor fetches the first entry into data_; each Next() copies that out and fetches the
 * next, so `have_data_` tells whether an entry is waiting. FolderEntries turns a folder into a
 * "\*" pattern and collects the entries other than the dot ones. ForEachFound hands the raw wide
 * data to a callback.
 */
#include "winapi/find_files.h"

#include "winapi/wide_text.h"

namespace karvo::win {

FileFinder::FileFinder(std::string_view pattern)
    : find_(pattern.empty() ? INVALID_HANDLE_VALUE
                            : FindFirstFileW(WidePath(pattern).c_str(), &data_)) {
  // False for an empty pattern or when nothing matched, so the first Next() already returns false.
  have_data_ = find_.Valid();
}

bool FileFinder::Next(FoundFile& out) {
  if (!have_data_) return false;
  out.name = Utf8(data_.cFileName);
  out.attributes = data_.dwFileAttributes;
  out.size = (static_cast<uint64_t>(data_.nFileSizeHigh) << 32) | data_.nFileSizeLow;
  auto time = [](const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  out.write_time = time(data_.ftLastWriteTime);
  out.creation_time = time(data_.ftCreationTime);
  // Any failure of FindNextFileW, including the end of the list, stops the next call.
  have_data_ = FindNextFileW(find_.Get(), &data_) != 0;
  return true;
}

std::vector<FoundFile> FolderEntries(std::string_view folder) {
  std::vector<FoundFile> entries;
  if (folder.empty()) return entries;
  std::string pattern(folder);
  // "C:\dir" becomes "C:\dir\*", while "C:\" becomes "C:\*" without a doubled backslash.
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  FileFinder find(pattern);
  for (FoundFile entry; find.Next(entry);) {
    if (!entry.IsDots()) entries.push_back(entry);
  }
  return entries;
}

void ForEachFound(const std::wstring& pattern,
                  const std::function<void(const WIN32_FIND_DATAW& found)>& visit) {
  WIN32_FIND_DATAW data;
  // The pattern goes to the API as given; no WidePath conversion.
  UniqueFind find(FindFirstFileW(pattern.c_str(), &data));
  if (!find.Valid()) return;
  do {
    visit(data);
  } while (FindNextFileW(find.Get(), &data));
}

}  // namespace karvo::win
