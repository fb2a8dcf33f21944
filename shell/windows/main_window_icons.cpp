/*
 * Gives the result lists file icons and keeps one image per file. Each icon is fetched from the
 * shell, copied into the window's image list and remembered by its upper-cased path. The version
 * reader loads the running module's version resource. It takes the numeric version from the fixed
 * block and the two strings from the first language and code page listed. StartSeed mixes clocks
 * and the process id into one number.
 */
#include "shell/windows/main_window_icons.h"

#include <shellapi.h>

#include <iterator>
#include <vector>

#include "core/path_text.h"
#include "winapi/module_files.h"
#include "winapi/wide_text.h"

namespace karvo {

HICON SmallShellIcon(const std::string& path) {
  SHFILEINFOW info{};
  // A zero return means the shell had no information. With SHGFI_ICON, the handle in hIcon belongs
  // to the caller.
  if (!SHGetFileInfoW(win::WidePath(path).c_str(), 0, &info, sizeof(info),
                      SHGFI_ICON | SHGFI_SMALLICON)) {
    return nullptr;
  }
  return info.hIcon;
}

int ShellIconSource::IconOf(const std::string& path) {
  if (!images_ || path.empty()) return 0;
  // Paths that differ only in letter case share one cache entry and one image.
  std::string key = ToUpperAscii(path);
  if (auto it = known_.find(key); it != known_.end()) return it->second;
  HICON icon = SmallShellIcon(path);
  if (!icon) return 0;  // not remembered: the file may appear later
  int index = ImageList_AddIcon(images_, icon);
  // The image list keeps its own copy, so the handle is freed at once.
  DestroyIcon(icon);
  if (index < 0) return 0;
  // Index 0 becomes image 1, which leaves 0 free to mean "no icon".
  int number = index + 1;
  known_.emplace(std::move(key), number);
  return number;
}

VersionTexts ReadVersionTexts() {
  VersionTexts texts;
  const std::string program = win::ModuleFileName();
  if (program.empty()) return texts;
  const std::wstring module = win::Wide(program);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(module.c_str(), &ignored);
  if (size == 0) return texts;
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(module.c_str(), 0, size, block.data())) return texts;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size) &&
      fixed && fixed_size >= sizeof(VS_FIXEDFILEINFO)) {
    // For example, dwFileVersionMS 0x00040000 gives major 4 and minor 0.
    texts.major = HIWORD(fixed->dwFileVersionMS);
    texts.minor = LOWORD(fixed->dwFileVersionMS);
  }
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  UINT bytes = 0;
  // Only the first language and code page pair is used.
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &bytes) ||
      bytes < sizeof(Translation)) {
    return texts;
  }
  auto query = [&](const wchar_t* name) {
    // "\StringFileInfo\" + language and code page as 8 hexadecimal digits.
    std::wstring key = L"\\StringFileInfo\\";
    // Each WORD becomes four hex digits, high nibble first. Language 0x0409 with code page 0x04B0
    // gives "040904b0".
    for (WORD part : {translation->language, translation->code_page})
      for (int shift = 12; shift >= 0; shift -= 4) key += L"0123456789abcdef"[(part >> shift) & 0xF];
    key += L"\\";
    key += name;
    wchar_t* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars) ||
        !value) {
      return std::string();
    }
    return win::Utf8(value);
  };
  texts.product_name = query(L"ProductName");
  texts.legal_notice = query(L"LegalCopyright");
  return texts;
}

uint32_t StartSeed() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // The shifts move the tick count and process id into higher bits before the XOR.
  return static_cast<uint32_t>(counter.LowPart) ^ now.dwLowDateTime ^ (GetTickCount() << 7) ^
         (GetCurrentProcessId() << 16);
}

}  // namespace karvo
