// The registry through the W functions, with UTF-8 key paths, value names
// and string data. Each function is the one call it names and returns its
// status (ERROR_SUCCESS or the error); keys are held in UniqueKey.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/unique_handle.h"

namespace karvo::win {

// RegOpenKeyEx / RegCreateKeyEx (missing keys above it are created too).
LONG OpenRegistryKey(HKEY root, std::string_view path, REGSAM access, UniqueKey& key);
LONG CreateRegistryKey(HKEY root, std::string_view path, REGSAM access, UniqueKey& key);

// A value as the W form of RegQueryValueEx gives it: string types
// (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) in UTF-16, any other type as its
// raw bytes.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
  bool IsText() const { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }
};

// Reads a whole value; data larger than `max_bytes` is refused
// (ERROR_NOT_ENOUGH_MEMORY), so a damaged or hostile value cannot demand an
// unbounded buffer. The value may change between asking its size and
// reading it; the read is retried a few times.
LONG QueryRegistryValue(HKEY key, std::string_view name, RegistryValue& out, DWORD max_bytes);

// The text of a string value in UTF-8, up to its first NUL (a value stored
// without its NUL is read whole).
std::string RegistryValueText(const RegistryValue& value);

// RegSetValueEx with the bytes as they are, and a REG_SZ or REG_EXPAND_SZ
// value written as the UTF-16 of `text` with its terminating NUL.
LONG SetRegistryValue(HKEY key, std::string_view name, DWORD type, const void* data, DWORD size);
LONG SetRegistryText(HKEY key, std::string_view name, std::string_view text, DWORD type = REG_SZ);

LONG DeleteRegistryValue(HKEY key, std::string_view name);
// RegDeleteKey: a key without sub-keys.
LONG DeleteRegistryKey(HKEY key, std::string_view sub_key);

// The name of the value or sub-key at `index` (RegEnumValue /
// RegEnumKeyEx); ERROR_NO_MORE_ITEMS past the last.
LONG RegistryValueNameAt(HKEY key, DWORD index, std::string& name);
LONG RegistrySubKeyNameAt(HKEY key, DWORD index, std::string& name);

// The key's full name as the kernel keeps it ("\REGISTRY\MACHINE\SOFTWARE
// \Wow6432Node\..."; NtQueryKey, looked up at run time): two handles name
// the same key exactly when their names are equal, whichever view opened
// them. "" when the system does not say.
std::string RegistryKeyName(HKEY key);

}  // namespace karvo::win
