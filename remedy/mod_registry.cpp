#include "remedy/mod_registry.h"

#include <vector>

#include "winapi/unique_handle.h"

namespace karvo::ModRegistry {
namespace {

constexpr const char* kRootNames[] = {
    "HKEY_CLASSES_ROOT",      "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

bool KnownRoot(RootCode root) { return root >= kClassesRoot && root <= kDynData; }

LONG OpenKey(RootCode root, const std::string& key_path, REGSAM access, win::UniqueKey& key) {
  HKEY base = RootKey(root);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  return RegOpenKeyExA(base, key_path.c_str(), 0, access, key.Receive());
}

LONG SetValue(HKEY key, const std::string& value_name, DWORD type, const void* data,
              DWORD size) {
  return RegSetValueExA(key, value_name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

LONG SetString(HKEY key, const std::string& value_name, const std::string& text) {
  if (text.size() >= kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  return SetValue(key, value_name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// Reads the whole data of a value. The size is asked first; the value may
// grow between the two calls, so a MORE_DATA answer asks again.
LONG ReadValueData(RootCode root, const std::string& key_path, const std::string& value_name,
                   std::vector<char>& data) {
  data.clear();
  win::UniqueKey key;
  LONG status = OpenKey(root, key_path, kReadAccess, key);
  if (status != ERROR_SUCCESS) return status;
  DWORD size = 0;
  status = RegQueryValueExA(key.Get(), value_name.c_str(), nullptr, nullptr, nullptr, &size);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return status;
    if (size > kMaxValueBytes) return ERROR_NOT_ENOUGH_MEMORY;
    // One spare byte: the ANSI form of a string value may need it for a NUL.
    data.assign(static_cast<size_t>(size) + 1, '\0');
    DWORD got = size + 1;
    status = RegQueryValueExA(key.Get(), value_name.c_str(), nullptr, nullptr,
                              reinterpret_cast<BYTE*>(data.data()), &got);
    if (status == ERROR_SUCCESS) {
      data.resize(got <= size + 1 ? got : size + 1);
      return ERROR_SUCCESS;
    }
    if (status == ERROR_MORE_DATA && got > size) {
      size = got;
    } else if (status == ERROR_MORE_DATA) {
      // No usable size came back (some roots do this): grow it ourselves.
      size = size < 4096 ? 4096 : size * 2;
    }
  }
  data.clear();
  return status == ERROR_SUCCESS ? ERROR_MORE_DATA : status;
}

}  // namespace

std::string UnreadText() { return std::string(kUnreadLength, ' '); }

std::string RootName(RootCode root) {
  return KnownRoot(root) ? kRootNames[root - kClassesRoot] : std::string();
}

HKEY RootKey(RootCode root) {
  if (!KnownRoot(root)) return nullptr;
  // The predefined handles are sign-extended 32-bit values on 64-bit builds.
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(
      static_cast<LONG>(root))));
}

LONG WriteRegStringCreate(RootCode root, const std::string& key_path,
                          const std::string& value_name, const std::string& text) {
  HKEY base = RootKey(root);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  win::UniqueKey key;
  LONG status = RegCreateKeyExA(base, key_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                kWriteAccess, nullptr, key.Receive(), nullptr);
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
  return SetValue(key.Get(), value_name, REG_DWORD, &data, sizeof data);
}

LONG DeleteRegValue(RootCode root, const std::string& key_path, const std::string& value_name) {
  win::UniqueKey key;
  LONG status = OpenKey(root, key_path, kWriteAccess, key);
  if (status != ERROR_SUCCESS) return status;
  return RegDeleteValueA(key.Get(), value_name.c_str());
}

uint32_t ReadRegDword(RootCode root, const std::string& key_path,
                      const std::string& value_name) {
  std::vector<char> data;
  if (ReadValueData(root, key_path, value_name, data) != ERROR_SUCCESS) return 0;
  uint32_t number = 0;
  for (size_t i = 0; i < 4 && i < data.size(); ++i)
    number |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  return number;
}

LONG ReadRegStringEx(RootCode root, const std::string& key_path, const std::string& value_name,
                     std::string& out) {
  out.clear();
  std::vector<char> data;
  LONG status = ReadValueData(root, key_path, value_name, data);
  if (status != ERROR_SUCCESS) return status;
  size_t length = 0;
  while (length < data.size() && data[length] != '\0') ++length;
  out.assign(data.data(), length);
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
  std::string joined = RootName(root);
  joined += '\\';
  joined += key_path;
  joined += '\\';
  joined += value_name.empty() ? std::string_view("(Default)") : value_name;
  // One left-to-right pass, as a plain text replace does: "\\\" gives "\\".
  std::string text;
  text.reserve(joined.size());
  for (size_t i = 0; i < joined.size(); ++i) {
    text.push_back(joined[i]);
    if (joined[i] == '\\' && i + 1 < joined.size() && joined[i + 1] == '\\') ++i;
  }
  return text;
}

}  // namespace karvo::ModRegistry
