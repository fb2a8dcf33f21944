// Reading start-up and class keys for the registry routines of the scan:
// the names of a key's values and sub-keys, and one string value with its
// type, bounded in size; and which registry views a walk reads. A root that
// carries a view (core/registry_location.h) is read in that view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/registry_location.h"

namespace karvo::scan {

// Longest value or key name (in UTF-16 units, without its NUL) the
// routines read; longer ones are left out.
inline constexpr size_t kMaxRegistryName = 255;

struct KeyListing {
  std::vector<std::string> values;
  std::vector<std::string> subkeys;
};

// The names of the key's values and sub-keys, in index order. Nothing when
// the key cannot be opened.
std::optional<KeyListing> ListRegistryKey(uint32_t root, const std::string& path);

// A REG_SZ or REG_EXPAND_SZ value's type and text (up to its first NUL).
// False for a value that is missing, unreadable, longer than `max_bytes`
// or of another type.
bool ReadRegistryText(uint32_t root, const std::string& path, const std::string& name,
                      size_t max_bytes, uint32_t& type, std::string& data);

// Any value's type and raw bytes (at most `max_bytes`). The status of the
// read: 0 when `data` holds the value, 2 (ERROR_FILE_NOT_FOUND) when the
// key or the value is missing, 234 (ERROR_MORE_DATA) when it is longer.
long ReadRegistryRaw(uint32_t root, const std::string& path, const std::string& name,
                     size_t max_bytes, uint32_t& type, std::vector<uint8_t>& data);

// The registry views of the running system: both when this program is a
// 32-bit one on 64-bit Windows, else one.
RegistryViews SystemRegistryViews();

// The roots a walk of `path` reads: `root` alone with one view; with both,
// each view root (ViewRoots) whose key exists, less those that reach the
// same key as an earlier one (the keys 64-bit Windows shares between its
// views are walked once, in the program's own view).
std::vector<uint32_t> WalkedViewRoots(uint32_t root, const std::string& path,
                                      const RegistryViews& views);

}  // namespace karvo::scan
