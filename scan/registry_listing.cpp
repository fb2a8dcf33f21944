/*
 * Reads the registry through the Win32 wide-character API for the scan's start-up and class
 * routines. Each key is opened under the base handle and view flags that ModRegistry gives for a
 * root code. Names and texts come back as UTF-8 converted from UTF-16. WalkedViewRoots opens one
 * path in each view and passes the key names to DistinctViewRoots, so a key shared by both views
 * is walked once.
 */
#include "scan/registry_listing.h"

#include <windows.h>

#include <cstring>
#include <iterator>

#include "remedy/mod_registry.h"
#include "scan/registry_repair_rules.h"
#include "winapi/registry.h"
#include "winapi/wow64.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::scan {
namespace {

bool OpenKey(uint32_t root, const std::string& path, REGSAM access, win::UniqueKey& key) {
  HKEY base = ModRegistry::RootKey(root);
  // An unknown root gives a null base and fails without a call. The root's view access is OR-ed in
  // so a root carrying a view opens the key in that view.
  return base && RegOpenKeyExW(base, win::Wide(path).c_str(), 0,
                               access | ModRegistry::ViewAccess(root),
                               key.Receive()) == ERROR_SUCCESS;
}

}  // namespace

std::optional<KeyListing> ListRegistryKey(uint32_t root, const std::string& path) {
  win::UniqueKey key;
  if (!OpenKey(root, path, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, key)) return std::nullopt;
  KeyListing listing;
  // One unit more than kMaxRegistryName leaves room for the NUL the enumeration writes.
  wchar_t name[kMaxRegistryName + 1];
  for (DWORD index = 0;; ++index) {
    // The length is reset on each pass because the call overwrites it with the name's length.
    DWORD length = static_cast<DWORD>(std::size(name));
    const LONG status =
        RegEnumValueW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is skipped without ending the walk. Any other status, such as
    // ERROR_NO_MORE_ITEMS, ends it.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    listing.values.push_back(win::Utf8(std::wstring_view(name, length)));
  }
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(std::size(name));
    const LONG status =
        RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    listing.subkeys.push_back(win::Utf8(std::wstring_view(name, length)));
  }
  return listing;
}

long ReadRegistryRaw(uint32_t root, const std::string& path, const std::string& name,
                     size_t max_bytes, uint32_t& type, std::vector<uint8_t>& data) {
  data.clear();
  HKEY base = ModRegistry::RootKey(root);
  if (!base) return ERROR_FILE_NOT_FOUND;
  win::UniqueKey key;
  const LONG opened = RegOpenKeyExW(base, win::Wide(path).c_str(), 0,
                                    KEY_QUERY_VALUE | ModRegistry::ViewAccess(root), key.Receive());
  if (opened != ERROR_SUCCESS) return opened;
  // The buffer is max_bytes long, and `size` tells the call its room. On success `size` holds the
  // value's length: 10 bytes read into a 512-byte buffer leave `data` 10 bytes long. `type`
  // changes only on success.
  data.assign(max_bytes, 0);
  DWORD size = static_cast<DWORD>(max_bytes);
  DWORD value_type = REG_NONE;
  const LONG status = RegQueryValueExW(key.Get(), win::Wide(name).c_str(), nullptr, &value_type,
                                       data.empty() ? nullptr : data.data(), &size);
  if (status != ERROR_SUCCESS) {
    data.clear();
    return status;
  }
  data.resize(size);
  type = value_type;
  return ERROR_SUCCESS;
}

bool ReadRegistryText(uint32_t root, const std::string& path, const std::string& name,
                      size_t max_bytes, uint32_t& type, std::string& data) {
  uint32_t value_type = REG_NONE;
  std::vector<uint8_t> bytes;
  if (ReadRegistryRaw(root, path, name, max_bytes, value_type, bytes) != ERROR_SUCCESS) {
    return false;
  }
  if (value_type != REG_SZ && value_type != REG_EXPAND_SZ) return false;
  // The bytes are read as UTF-16 units, with an odd last byte dropped, and cut at the first NUL:
  // the 8 bytes of "abc\0" give "abc".
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  const size_t nul = text.find(L'\0');
  if (nul != std::wstring::npos) text.resize(nul);
  type = value_type;
  data = win::Utf8(text);
  return true;
}

RegistryViews SystemRegistryViews() { return {win::IsWow64(), sizeof(void*) == 8}; }

std::vector<uint32_t> WalkedViewRoots(uint32_t root, const std::string& path,
                                      const RegistryViews& views) {
  const std::vector<uint32_t> roots = ViewRoots(root, views);
  // With fewer than two view roots, nothing is opened.
  if (roots.size() < 2) return roots;
  std::vector<ViewedKey> keys;
  for (uint32_t view_root : roots) {
    win::UniqueKey key;
    ViewedKey viewed{view_root, std::nullopt};
    if (OpenKey(view_root, path, KEY_QUERY_VALUE, key))
      viewed.identity = win::RegistryKeyName(key.Get());
    keys.push_back(std::move(viewed));
  }
  return DistinctViewRoots(keys);
}

}  // namespace karvo::scan
