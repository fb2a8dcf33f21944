#include "remedy/forced_removal.h"

#include <windows.h>

#include <vector>

#include "remedy/tree_removal.h"
#include "winapi/find_files.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string::npos; }

template <typename Char>
Char UpperAscii(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

// "*" any run, "?" one character, ASCII letters in any case.
template <typename Char>
bool Match(std::basic_string_view<Char> name, std::basic_string_view<Char> pattern) {
  // Greedy match with one backtrack point: the last "*" seen.
  size_t n = 0, p = 0, star = std::basic_string_view<Char>::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::basic_string_view<Char>::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Plain delete, then the forced one (attributes cleared), of one file; a
// folder is left alone. The \\?\ form is used where the path allows it,
// so the entry named is the one deleted: the plain form would take
// "name." for "name" and "con" for the console.
void DeleteOneFile(const std::wstring& api_path) {
  if (!removal::Exists(api_path) || removal::IsFolder(api_path)) return;
  if (!DeleteFileW(api_path.c_str())) removal::RemoveFileForced(api_path);
}

// Deletes the files matching the pattern of the last component; true when
// none matches afterwards.
bool DeleteMatchingFiles(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (HasWildcard(folder)) return false;
  const std::wstring pattern =
      win::Wide(path.substr(slash == std::string::npos ? 0 : slash + 1));
  const std::wstring prefix =
      slash == std::string::npos ? std::wstring() : removal::ApiPath(folder) + L"\\";
  // Names come from a listing of the whole folder and are matched by their
  // long names only: the system's own pattern search also matches short
  // 8.3 names, so "*.tmp" would catch "report.tmpl".
  auto matching = [&] {
    std::vector<std::wstring> files;
    win::ForEachFound(prefix + L"*", [&](const WIN32_FIND_DATAW& data) {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
          WildcardMatchWide(data.cFileName, pattern))
        files.push_back(prefix + data.cFileName);
    });
    return files;
  };
  for (const std::wstring& file : matching()) DeleteOneFile(file);
  return matching().empty();
}

// Steps shared by ForceDeleteFile and ForceDeleteFileAnyPath.
bool DeleteFileAtPath(const std::string& path) {
  if (path.empty()) return false;
  size_t slash = path.find_last_of('\\');
  if (HasWildcard(path.substr(slash == std::string::npos ? 0 : slash + 1)))
    return DeleteMatchingFiles(path);
  const std::wstring api_path = removal::ApiPath(path);
  if (removal::IsFolder(api_path)) return false;
  DeleteOneFile(api_path);
  return !removal::Exists(api_path);
}

}  // namespace

std::optional<std::string> CheckedRemovalPath(std::string_view path) {
  if (path.size() < 3 || path[1] != ':') return std::nullopt;
  std::string checked(path);
  if (checked.back() == '\\') checked.pop_back();
  // "X:\" and more: a drive root ("X:" once its "\" is dropped) and a
  // drive-relative "X:name" are refused.
  if (checked.size() < 4 || checked[2] != '\\') return std::nullopt;
  return checked;
}

bool ForceDeleteFile(const std::string& path) {
  std::optional<std::string> checked = CheckedRemovalPath(path);
  if (!checked) return false;
  return DeleteFileAtPath(*checked);
}

bool ForceDeleteFileAnyPath(const std::string& path) { return DeleteFileAtPath(path); }

void DeleteFileOrWarn(const std::string& path, MessageBoxPort& box,
                      const EndProcessesByTitleFn& end_processes_by_title) {
  if (end_processes_by_title) end_processes_by_title(path);
  // A path the forced delete refuses (not a full drive path) is still
  // deleted as given.
  auto remove = [&path] {
    if (!ForceDeleteFile(path)) removal::RemoveFileForced(path);
  };
  remove();
  // A process that was just ended closes its handles as it goes down.
  for (int attempt = 0; attempt < 20 && IsExistingFile(path); ++attempt) {
    Sleep(50);
    remove();
  }
  if (IsExistingFile(path)) box.PesanNew(kFileNotDeletedMessage, 0);
}

bool IsExistingFile(const std::string& path) {
  const std::wstring api_path = removal::ApiPath(path);
  return removal::Exists(api_path) && !removal::IsFolder(api_path);
}

void DeleteFolderFso(const std::string& folder) {
  std::optional<std::string> checked = CheckedRemovalPath(folder);
  if (!checked) return;
  std::wstring api_path = removal::ApiPath(*checked);
  if (removal::IsFolder(api_path)) removal::RemoveTreeForced(api_path);
}

void DeleteFolderShell(const std::string& path) {
  std::optional<std::string> checked = CheckedRemovalPath(path);
  if (!checked) return;
  size_t slash = checked->find_last_of('\\');
  if (HasWildcard(checked->substr(slash + 1))) {
    DeleteMatchingFiles(*checked);
    return;
  }
  std::wstring api_path = removal::ApiPath(*checked);
  if (removal::IsFolder(api_path)) {
    removal::RemoveTreeForced(api_path);
  } else if (removal::Exists(api_path)) {
    removal::RemoveFileForced(api_path);
  }
}

void EraseFolderShell(const std::string& folder, bool is_x86_folder) {
  if (is_x86_folder) return;
  DeleteFolderFso(folder);
}

void DeleteTreeManual(const std::string& folder) { DeleteFolderFso(folder); }

bool WildcardMatch(std::string_view name, std::string_view pattern) {
  return Match<char>(name, pattern == "*.*" ? std::string_view("*") : pattern);
}

bool WildcardMatchWide(std::wstring_view name, std::wstring_view pattern) {
  return Match<wchar_t>(name, pattern == L"*.*" ? std::wstring_view(L"*") : pattern);
}

}  // namespace karvo
