#include "winapi/module_files.h"

#include <psapi.h>

#include <algorithm>

#include "winapi/wide_text.h"

namespace karvo::win {
namespace {

// The longest path Windows has.
constexpr DWORD kMaxPathChars = 32768;

// Both calls fill the buffer and return its size when the name was cut
// (XP leaves it without a NUL), so a full buffer means "try a larger one".
template <typename Api>
std::string NameOfModule(Api api) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = api(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size() - 1) return Utf8(std::wstring_view(buffer.data(), n));
    if (buffer.size() >= kMaxPathChars) return std::string();
    buffer.assign(buffer.size() * 4 > kMaxPathChars ? kMaxPathChars : buffer.size() * 4, L'\0');
  }
}

}  // namespace

std::string ModuleFileName(HMODULE module) {
  return NameOfModule([module](wchar_t* buffer, DWORD size) {
    return GetModuleFileNameW(module, buffer, size);
  });
}

std::string ProgramFolder() {
  const std::string path = ModuleFileName();
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<HMODULE> ProcessModules(HANDLE process, size_t room) {
  std::vector<HMODULE> modules(room);
  DWORD needed = 0;
  const DWORD size = static_cast<DWORD>(room * sizeof(HMODULE));
  if (room == 0 || !EnumProcessModules(process, modules.data(), size, &needed)) return {};
  modules.resize(std::min<size_t>(needed / sizeof(HMODULE), room));
  return modules;
}

std::string ProcessModuleFileName(HANDLE process, HMODULE module) {
  return NameOfModule([process, module](wchar_t* buffer, DWORD size) {
    return GetModuleFileNameExW(process, module, buffer, size);
  });
}

}  // namespace karvo::win
