/*
 * Lists one folder with FindFirstFileW and FindNextFileW, and describes entries and root paths
 * from the attributes, sizes and write times Windows reports, with names turned into UTF-8 and
 * times into whole seconds since 1970. Open makes the first find call and keeps its result as a
 * pending entry, which Next gives out before asking for another. At the end, or on an error, the
 * handle is closed, so every later Next returns false. A folder's identity comes from two kernel
 * information queries when the path has a drive or share root, with the volume serial cached per
 * root, and otherwise from GetFileInformationByHandle.
 */
#include <windows.h>

#include <cctype>
#include <map>

#include "scan/folder_listing.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::scan {
namespace {

// High 1 and low 5 give 4294967301.
uint64_t SizeOf(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// Whole seconds since 1970, as the C runtime's stat gives them.
WriteTime WrittenOf(const FILETIME& time) {
  constexpr int64_t kTicksPerSecond = 10000000;
  constexpr int64_t k1601To1970Seconds = 11644473600;
  const int64_t ticks = static_cast<int64_t>(SizeOf(time.dwHighDateTime, time.dwLowDateTime));
  // Integer division drops the sub-second ticks: 11644473601 seconds' worth of ticks plus half a
  // second gives 1 second and 0 nanoseconds.
  return {ticks / kTicksPerSecond - k1601To1970Seconds, 0};
}

EntryKind KindOf(DWORD attributes) {
  // The reparse test comes first, so a junction or a linked directory is reported as kLink, not
  // kFolder.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kLink;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::kOther;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kFolder;
  return EntryKind::kFile;
}

}  // namespace

char PathSeparator() { return '\\'; }

namespace {

// The few kernel calls that tell a folder's index without asking for its
// volume's information (which, under Wine, asks the mount manager each
// time: about ten times the cost of the rest).
struct StatusBlock {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
struct StandardInformation {
  LARGE_INTEGER allocation_size;
  LARGE_INTEGER end_of_file;
  ULONG links;
  BOOLEAN delete_pending;
  BOOLEAN directory;
};
constexpr ULONG kStandardInformationClass = 5;
constexpr ULONG kInternalInformationClass = 6;
using QueryInformationFile = LONG(WINAPI*)(HANDLE, StatusBlock*, void*, ULONG, ULONG);

QueryInformationFile QueryFunction() {
  // The lookup runs once, on first use; a null result sends IdentifyFolder straight to
  // GetFileInformationByHandle.
  static const auto query = reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  return query;
}

// "X:\" or "\\server\share\" of a path; "" for any other form.
std::string VolumeRootOf(const std::string& path) {
  // "C:\x" gives "C:\", and both "\\srv\share\x" and "\\srv\share" give "\\srv\share\"; "\\srv"
  // and any "\\?\" path give "", which makes IdentifyFolder take its fallback.
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + "\\";
  if (path.rfind("\\\\", 0) == 0 && path.rfind("\\\\?\\", 0) != 0) {
    const size_t server_end = path.find('\\', 2);
    const size_t share_end = server_end == std::string::npos ? server_end : path.find('\\', server_end + 1);
    if (server_end != std::string::npos) {
      return (share_end == std::string::npos ? path : path.substr(0, share_end)) + "\\";
    }
  }
  return std::string();
}

// The volume serial of a root, asked of the system once per root.
std::optional<DWORD> VolumeSerialOf(const std::string& root) {
  static std::map<std::string, DWORD> serials;
  std::string key = root;
  // Uppercasing makes "c:\" and "C:\" share one entry; a failed lookup is not stored, so it is
  // asked again on the next call.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (auto known = serials.find(key); known != serials.end()) return known->second;
  DWORD serial = 0;
  if (!GetVolumeInformationW(win::Wide(root).c_str(), nullptr, 0, &serial, nullptr, nullptr,
                             nullptr, 0)) {
    return std::nullopt;
  }
  serials.emplace(key, serial);
  return serial;
}

}  // namespace

std::optional<FolderId> IdentifyFolder(const std::string& path) {
  // Access 0 together with FILE_FLAG_BACKUP_SEMANTICS opens a folder only to read its information,
  // and the share flags let others keep reading, writing or deleting in it.
  win::UniqueHandle folder(CreateFileW(win::WidePath(path).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                       nullptr));
  if (!folder) return std::nullopt;
  // The index from the folder itself, the volume from its root (a folder a
  // walk reaches lies on its root's volume: mount points are reparse
  // points, never followed).
  const QueryInformationFile query = QueryFunction();
  const std::string root = VolumeRootOf(path);
  if (query && !root.empty()) {
    StatusBlock io{};
    StandardInformation standard{};
    LARGE_INTEGER index{};
    // A path that opens but is no directory gets nothing here, without trying the fallback.
    if (query(folder.Get(), &io, &standard, sizeof standard, kStandardInformationClass) < 0 ||
        !standard.directory) {
      return std::nullopt;
    }
    // When the index query or the serial lookup fails, control falls through to
    // GetFileInformationByHandle below.
    if (query(folder.Get(), &io, &index, sizeof index, kInternalInformationClass) >= 0) {
      if (const std::optional<DWORD> serial = VolumeSerialOf(root)) {
        return FolderId{*serial, static_cast<uint64_t>(index.QuadPart)};
      }
    }
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder.Get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return FolderId{info.dwVolumeSerialNumber, SizeOf(info.nFileIndexHigh, info.nFileIndexLow)};
}

std::optional<RootInfo> ExamineRoot(const std::string& path, std::string& error) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(win::WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    error = win::SystemMessage(GetLastError());
    return std::nullopt;
  }
  RootInfo info;
  info.attributes = data.dwFileAttributes;
  // A root given by the caller is followed, link or not.
  const DWORD followed = data.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_REPARSE_POINT};
  // KindOf on the attributes without the reparse bit classes a linked root as a folder or a file,
  // while info.attributes still keeps the bit.
  info.kind = KindOf(followed);
  if (info.kind == EntryKind::kFile) info.size = SizeOf(data.nFileSizeHigh, data.nFileSizeLow);
  info.written = WrittenOf(data.ftLastWriteTime);
  // When identification fails, a folder root is still returned, with an empty id.
  if (info.kind == EntryKind::kFolder) info.id = IdentifyFolder(path);
  return info;
}

struct FolderListing::Impl {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool have_entry = false;  // `data` holds an entry not yet given out
  void Close() {
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    find = INVALID_HANDLE_VALUE;
  }
  ~Impl() { Close(); }
};

FolderListing::FolderListing() : impl_(std::make_unique<Impl>()) {}
FolderListing::~FolderListing() = default;

bool FolderListing::Open(const std::string& folder) {
  impl_ = std::make_unique<Impl>();
  error_.clear();
  std::string pattern = folder;
  // "C:\x" and "C:\x\" both become "C:\x\*".
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
  pattern += '*';
  impl_->find = FindFirstFileW(win::WidePath(pattern).c_str(), &impl_->data);
  if (impl_->find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // An empty drive root has not even "." and "..".
    if (code == ERROR_FILE_NOT_FOUND) return true;
    error_ = "cannot open folder: " + win::SystemMessage(code);
    return false;
  }
  // FindFirstFileW has already filled data with the first entry, which Next must give out before
  // calling FindNextFileW.
  impl_->have_entry = true;
  return true;
}

bool FolderListing::Next(ListedEntry& entry) {
  for (;;) {
    if (impl_->find == INVALID_HANDLE_VALUE) return false;
    if (!impl_->have_entry) {
      if (!FindNextFileW(impl_->find, &impl_->data)) {
        const DWORD code = GetLastError();
        if (code != ERROR_NO_MORE_FILES) error_ = "cannot list folder: " + win::SystemMessage(code);
        impl_->Close();
        return false;
      }
    }
    // Clearing the flag before the "." and ".." test makes a skipped pending entry lead to
    // FindNextFileW on the next turn of the loop.
    impl_->have_entry = false;
    const wchar_t* name = impl_->data.cFileName;
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
    entry = ListedEntry{};
    // A listed entry here never gets an id or a problem; a folder's identity is left to
    // IdentifyFolder.
    entry.name = win::Utf8(name);
    entry.attributes = impl_->data.dwFileAttributes;
    entry.kind = KindOf(entry.attributes);
    if (entry.kind == EntryKind::kFile) {
      entry.size = SizeOf(impl_->data.nFileSizeHigh, impl_->data.nFileSizeLow);
      entry.written = WrittenOf(impl_->data.ftLastWriteTime);
    }
    return true;
  }
}

}  // namespace karvo::scan
