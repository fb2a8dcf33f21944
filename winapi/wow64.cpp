/*
 * Answers WOW64 questions with kernel32 and ntdll functions found at run time through Lookup,
 * which yields null where a system lacks one, so each caller falls back or returns no answer.
 * IsWow64, the Sysnative folder and each looked-up pointer are worked out once in function
 * statics. UseRealSystemFolder joins SystemDirectory and SysnativeFolder into the alias that
 * WidePath applies, so it affects only paths converted after it runs.
 */
#include "winapi/wow64.h"

#include "core/system_folder_alias.h"
#include "core/utf8.h"
#include "winapi/file_api.h"
#include "winapi/module_files.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo::win {
namespace {

template <typename Fn>
Fn Lookup(const wchar_t* module, const char* name) {
  // GetModuleHandleW loads nothing: only a module already in the process is searched.
  HMODULE dll = GetModuleHandleW(module);
  return dll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
}

}  // namespace

bool IsWow64() {
  // A fact of the process: asked once.
  static const bool wow64 = [] {
    using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    const Fn is_wow64 = Lookup<Fn>(L"kernel32.dll", "IsWow64Process");
    BOOL result = FALSE;
    // A missing function and a failed call both count as not WOW64.
    return is_wow64 && is_wow64(GetCurrentProcess(), &result) && result;
  }();
  return wow64;
}

// A 64-bit build runs only on 64-bit Windows; a 32-bit one knows it from WOW64.
bool Is64BitWindows() { return sizeof(void*) == 8 || IsWow64(); }

std::string SystemWow64Directory() {
  using Fn = UINT(WINAPI*)(LPWSTR, UINT);
  static const Fn get = Lookup<Fn>(L"kernel32.dll", "GetSystemWow64DirectoryW");
  if (!get) return {};
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT n = get(buffer, MAX_PATH + 1);
  // A result above MAX_PATH is the size the call would need; that is refused rather than cut
  // short.
  if (n == 0 || n > MAX_PATH) return {};
  return Utf8(std::wstring_view(buffer, n));
}

std::string SysnativeFolder() {
  static const std::string folder = [] {
    if (!IsWow64()) return std::string();
    const std::string windows = WindowsDirectory();
    if (windows.empty()) return std::string();
    // "C:\WINDOWS" gives "C:\WINDOWS\Sysnative"; a folder already ending in "\" gets no second
    // one.
    const std::string alias = windows + (windows.back() == '\\' ? "" : "\\") + "Sysnative";
    // Requiring an existing directory tells apart WOW64 systems that lack the alias.
    const DWORD attributes = GetFileAttributesW(Wide(alias).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
               ? alias
               : std::string();
  }();
  return folder;
}

void UseRealSystemFolder() {
  const std::string alias = SysnativeFolder();
  const std::string system = SystemDirectory();
  if (alias.empty() || system.empty()) return;
  SetSystemFolderAlias({Utf8ToUtf16(system), Utf8ToUtf16(alias)});
}

std::string ProcessImagePath(HANDLE process) {
  // A process that has ended (its object kept by a handle) runs nothing.
  DWORD exit_code = 0;
  // Only a known exit code other than STILL_ACTIVE stops the lookup; a failed GetExitCodeProcess
  // does not.
  if (GetExitCodeProcess(process, &exit_code) && exit_code != STILL_ACTIVE) return {};
  using Fn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  static const Fn query = Lookup<Fn>(L"kernel32.dll", "QueryFullProcessImageNameW");
  if (query) {
    // 32768 characters covers the longest path the system allows; size goes in and comes back in
    // characters, without the NUL.
    std::wstring buffer(32768, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (query(process, 0, buffer.data(), &size) && size > 0)
      return Utf8(std::wstring_view(buffer.data(), size));
  }
  // Used when the call is missing, fails or gives an empty name.
  return ProcessModuleFileName(process);
}

std::optional<bool> ProcessMarkedCritical(HANDLE process) {
  using Fn = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  static const Fn query = Lookup<Fn>(L"ntdll.dll", "NtQueryInformationProcess");
  if (!query) return std::nullopt;
  constexpr int kProcessBreakOnTermination = 29;
  ULONG critical = 0;
  // Any nonzero status counts as not knowing.
  if (query(process, kProcessBreakOnTermination, &critical, sizeof critical, nullptr) != 0)
    return std::nullopt;
  return critical != 0;
}

}  // namespace karvo::win
