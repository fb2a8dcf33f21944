#include "shell/windows/form_control_win.h"

#include <shellapi.h>

#include <vector>

#include "core/path_text.h"

namespace karvo {

// The caller must free the returned icon with DestroyIcon, as IconOf does right after copying it
// into the image list.
HICON SmallShellIcon(const std::string& path) {
  SHFILEINFOA info{};
  if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON)) {
    return nullptr;
  }
  return info.hIcon;
}

// Returns the image-list index plus one, so 0 means no icon: the first icon added lands at index 0
// and is returned as 1. Keys are upper-cased, so paths that differ only in ASCII case share one
// entry.
int ShellIconSource::IconOf(const std::string& path) {
  if (!images_ || path.empty()) return 0;
  std::string key = ToUpperAscii(path);
  if (auto it = known_.find(key); it != known_.end()) return it->second;
  HICON icon = SmallShellIcon(path);
  if (!icon) return 0;  // not remembered: the file may appear later
  int index = ImageList_AddIcon(images_, icon);
  DestroyIcon(icon);
  if (index < 0) return 0;
  int number = index + 1;
  known_.emplace(std::move(key), number);
  return number;
}

std::string FileDateText(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  FILETIME local;
  SYSTEMTIME time;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &time)) {
    return {};
  }
  char date[80], clock[80];
  if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, sizeof(date)) ||
      !GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock, sizeof(clock))) {
    return {};
  }
  return std::string(date) + " " + clock;
}

VersionTexts ReadVersionTexts() {
  VersionTexts texts;
  char module[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
  // A length of MAX_PATH means the module path was cut short.
  if (length == 0 || length >= MAX_PATH) return texts;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(module, &ignored);
  if (size == 0) return texts;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(module, 0, size, block.data())) return texts;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  if (VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size) &&
      fixed && fixed_size >= sizeof(VS_FIXEDFILEINFO)) {
    // The major number is the high word of dwFileVersionMS and the minor number is its low word.
    texts.major = HIWORD(fixed->dwFileVersionMS);
    texts.minor = LOWORD(fixed->dwFileVersionMS);
  }
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  UINT bytes = 0;
  // Only the first translation entry is used; without one, the version numbers are kept and both
  // strings stay empty.
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &bytes) ||
      bytes < sizeof(Translation)) {
    return texts;
  }
  auto query = [&](const char* name) {
    char key[96];
    // Builds a key such as \StringFileInfo\<language><code page>\ProductName, with each id as four
    // hex digits.
    wsprintfA(key, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
              translation->code_page, name);
    char* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueA(block.data(), key, reinterpret_cast<void**>(&value), &chars) || !value) {
      return std::string();
    }
    return std::string(value);
  };
  texts.product_name = query("ProductName");
  texts.legal_notice = query("LegalCopyright");
  return texts;
}

uint32_t StartSeed() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // The shifts move the tick count and process id into higher bits before they are XORed with the
  // low counter and clock words.
  return static_cast<uint32_t>(counter.LowPart) ^ now.dwLowDateTime ^ (GetTickCount() << 7) ^
         (GetCurrentProcessId() << 16);
}

}  // namespace karvo
