#include "remedy/mod_registry.h"

#include <vector>

#include "core/registry_location.h"
#include "winapi/registry.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::ModRegistry {
namespace {

bool KnownRoot(RootCode root) { return !RegistryRootName(root).empty(); }

LONG OpenKey(RootCode root, const std::string& key_path, REGSAM access, win::UniqueKey& key) {
  HKEY base = RootKey(root);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  return win::OpenRegistryKey(base, key_path, access | ViewAccess(root), key);
}

LONG SetString(HKEY key, const std::string& value_name, const std::string& text) {
  // Stored in UTF-16, at most two bytes per byte of UTF-8, with its NUL: a
  // text a read would refuse is not written.
  if (text.size() >= kMaxValueBytes / 2 - 1) return ERROR_INVALID_PARAMETER;
  return win::SetRegistryText(key, value_name, text);
}

LONG ReadValue(RootCode root, const std::string& key_path, const std::string& value_name,
               win::RegistryValue& value) {
  win::UniqueKey key;
  LONG status = OpenKey(root, key_path, kReadAccess, key);
  if (status != ERROR_SUCCESS) return status;
  return win::QueryRegistryValue(key.Get(), value_name, value, kMaxValueBytes);
}

// The value's data as the text it holds: a string value's characters; the
// bytes of any other type as text in the ANSI code page, as the system's
// own string reads show them. Cut at the first NUL.
std::string ValueText(const win::RegistryValue& value) {
  if (value.IsText()) return win::RegistryValueText(value);
  std::string_view bytes(reinterpret_cast<const char*>(value.data.data()), value.data.size());
  return win::AnsiToUtf8(bytes.substr(0, bytes.find('\0')));
}

}  // namespace

std::string UnreadText() { return std::string(kUnreadLength, ' '); }

std::string RootName(RootCode root) { return std::string(RegistryRootName(root)); }

HKEY RootKey(RootCode root) {
  if (!KnownRoot(root)) return nullptr;
  // The predefined handles are sign-extended 32-bit values on 64-bit builds.
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(
      static_cast<LONG>(RegistryBaseRoot(root)))));
}

REGSAM ViewAccess(RootCode root) { return RegistryViewFlag(root); }

LONG WriteRegStringCreate(RootCode root, const std::string& key_path,
                          const std::string& value_name, const std::string& text) {
  HKEY base = RootKey(root);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  win::UniqueKey key;
  LONG status = win::CreateRegistryKey(base, key_path, kWriteAccess | ViewAccess(root), key);
  if (status != ERROR_SUCCESS) return status;
  return SetString(key.Get(), value_name, text);
}

LONG WriteRegString(RootCode root, const std::string& key_path, const std::string& value_name,
                    const std::string& text) {
  win::UniqueKey key;
  LONG status = OpenKey(root, key_path, kWriteAccess, key);
  if (status != ERROR_SUCCESS) return status;
  return SetString(key.Get(), value_name, text);
}

LONG WriteRegDword(RootCode root, const std::string& key_path, const std::string& value_name,
                   uint32_t number) {
  win::UniqueKey key;
  LONG status = OpenKey(root, key_path, kWriteAccess, key);
  if (status != ERROR_SUCCESS) return status;
  DWORD data = number;
  return win::SetRegistryValue(key.Get(), value_name, REG_DWORD, &data, sizeof data);
}

LONG DeleteRegValue(RootCode root, const std::string& key_path, const std::string& value_name) {
  win::UniqueKey key;
  LONG status = OpenKey(root, key_path, kWriteAccess, key);
  if (status != ERROR_SUCCESS) return status;
  return win::DeleteRegistryValue(key.Get(), value_name);
}

uint32_t ReadRegDword(RootCode root, const std::string& key_path,
                      const std::string& value_name) {
  win::RegistryValue value;
  if (ReadValue(root, key_path, value_name, value) != ERROR_SUCCESS) return 0;
  // A string value counts by its text in the ANSI code page, as the
  // system's own byte reads give it.
  std::string bytes;
  if (value.IsText()) {
    bytes = win::Utf8ToAnsi(win::RegistryValueText(value));
  } else {
    bytes.assign(value.data.begin(), value.data.end());
  }
  uint32_t number = 0;
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
    number |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return number;
}

LONG ReadRegStringEx(RootCode root, const std::string& key_path, const std::string& value_name,
                     std::string& out) {
  out.clear();
  win::RegistryValue value;
  LONG status = ReadValue(root, key_path, value_name, value);
  if (status != ERROR_SUCCESS) return status;
  out = ValueText(value);
  return ERROR_SUCCESS;
}

std::string ReadRegString(RootCode root, const std::string& key_path,
                          const std::string& value_name) {
  std::string text;
  if (ReadRegStringEx(root, key_path, value_name, text) != ERROR_SUCCESS) return UnreadText();
  return text;
}

std::string RegLocationText(RootCode root, std::string_view key_path,
                            std::string_view value_name) {
  return RegistryLocationText(root, key_path, value_name);
}

}  // namespace karvo::ModRegistry
