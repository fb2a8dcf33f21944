/*
 * Registry access in UTF-8 that returns the W functions' status codes. Keys go into a UniqueKey;
 * values are read as type plus bytes and turned into text by RegistryValueText. QueryRegistryValue
 * first asks for the size, then reads, and retries while the value keeps growing. The enumeration
 * helpers use buffers of the registry's maximum name lengths. RegistryKeyName asks ntdll for the
 * full name of an open key.
 */
#include "winapi/registry.h"

#include <cstring>

#include "winapi/wide_text.h"

namespace karvo::win {
namespace {

// Longest value name and key name the registry allows, with the NUL.
constexpr DWORD kMaxValueNameChars = 16384;
// That is 255 characters plus the NUL.
constexpr DWORD kMaxKeyNameChars = 256;

}  // namespace

LONG OpenRegistryKey(HKEY root, std::string_view path, REGSAM access, UniqueKey& key) {
  return RegOpenKeyExW(root, Wide(path).c_str(), 0, access, key.Receive());
}

LONG CreateRegistryKey(HKEY root, std::string_view path, REGSAM access, UniqueKey& key) {
  return RegCreateKeyExW(root, Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                         nullptr, key.Receive(), nullptr);
}

LONG QueryRegistryValue(HKEY key, std::string_view name, RegistryValue& out, DWORD max_bytes) {
  // Cleared first, so every early return leaves empty data.
  out = RegistryValue();
  const std::wstring wide_name = Wide(name);
  DWORD size = 0;
  // A null buffer asks only for the type and the size in bytes.
  LONG status = RegQueryValueExW(key, wide_name.c_str(), nullptr, &out.type, nullptr, &size);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return status;
    // For example, with max_bytes 1024, a value of 2000 bytes is refused without being read.
    if (size > max_bytes) return ERROR_NOT_ENOUGH_MEMORY;
    // Room for one more character: a string stored without its NUL.
    out.data.assign(static_cast<size_t>(size) + sizeof(wchar_t), 0);
    DWORD got = static_cast<DWORD>(out.data.size());
    status = RegQueryValueExW(key, wide_name.c_str(), nullptr, &out.type, out.data.data(), &got);
    if (status == ERROR_SUCCESS) {
      // `got` is the count of bytes actually written, so the extra room is trimmed away.
      out.data.resize(got <= out.data.size() ? got : out.data.size());
      return ERROR_SUCCESS;
    }
    // A value that grew since its size was asked: ask with the new size,
    // or grow it ourselves when none came back (some roots do this).
    size = status == ERROR_MORE_DATA && got > size ? got : (size < 4096 ? 4096 : size * 2);
  }
  out.data.clear();
  // All four reads fell short; a value never read whole is reported as ERROR_MORE_DATA.
  return status == ERROR_SUCCESS ? ERROR_MORE_DATA : status;
}

std::string RegistryValueText(const RegistryValue& value) {
  // An odd trailing byte is dropped. The text stops at the first NUL, so a multi-string yields
  // only its first string.
  std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), value.data.data(), text.size() * sizeof(wchar_t));
  const size_t nul = text.find(L'\0');
  if (nul != std::wstring::npos) text.resize(nul);
  return Utf8(text);
}

LONG SetRegistryValue(HKEY key, std::string_view name, DWORD type, const void* data, DWORD size) {
  return RegSetValueExW(key, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

LONG SetRegistryText(HKEY key, std::string_view name, std::string_view text, DWORD type) {
  const std::wstring wide = Wide(text);
  // The NUL is counted: "ab" is stored as 6 bytes.
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  // The size must fit the DWORD that RegSetValueExW takes.
  if (bytes > 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
  return SetRegistryValue(key, name, type, wide.c_str(), static_cast<DWORD>(bytes));
}

LONG DeleteRegistryValue(HKEY key, std::string_view name) {
  return RegDeleteValueW(key, Wide(name).c_str());
}

LONG DeleteRegistryKey(HKEY key, std::string_view sub_key) {
  return RegDeleteKeyW(key, Wide(sub_key).c_str());
}

LONG RegistryValueNameAt(HKEY key, DWORD index, std::string& name) {
  name.clear();
  // On the heap because of its size; on success `chars` becomes the length without the NUL.
  std::wstring buffer(kMaxValueNameChars, L'\0');
  DWORD chars = kMaxValueNameChars;
  const LONG status =
      RegEnumValueW(key, index, buffer.data(), &chars, nullptr, nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS) name = Utf8(std::wstring_view(buffer.data(), chars));
  return status;
}

LONG RegistrySubKeyNameAt(HKEY key, DWORD index, std::string& name) {
  name.clear();
  wchar_t buffer[kMaxKeyNameChars] = {};
  DWORD chars = kMaxKeyNameChars;
  const LONG status =
      RegEnumKeyExW(key, index, buffer, &chars, nullptr, nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS) name = Utf8(std::wstring_view(buffer, chars));
  return status;
}

std::string RegistryKeyName(HKEY key) {
  using Fn = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  // Looked up once per process; with no export the key name is "".
  static const Fn query = reinterpret_cast<Fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
  if (!query) return {};
  constexpr int kKeyNameInformation = 3;
  // A ULONG length in bytes, then the name (not NUL-terminated).
  std::vector<uint8_t> buffer(4096);
  ULONG got = 0;
  // Any nonzero status gives "".
  if (query(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &got) != 0)
    return {};
  ULONG length = 0;
  std::memcpy(&length, buffer.data(), sizeof length);
  // The length in the header must fit in the 4092 bytes after it.
  if (length > buffer.size() - sizeof length) return {};
  // A length of 20 bytes gives 10 characters.
  std::wstring name(length / sizeof(wchar_t), L'\0');
  if (!name.empty())
    std::memcpy(name.data(), buffer.data() + sizeof length, name.size() * sizeof(wchar_t));
  return Utf8(name);
}

}  // namespace karvo::win
