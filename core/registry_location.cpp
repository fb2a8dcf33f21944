#include "core/registry_location.h"

namespace karvo {

std::string_view RegistryRootName(uint32_t root) {
  static constexpr std::string_view kNames[] = {
      "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
      "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
  constexpr uint32_t kFirst = 0x80000000u;
  return root >= kFirst && root - kFirst < std::size(kNames) ? kNames[root - kFirst]
                                                             : std::string_view();
}

std::string RegistryLocationText(uint32_t root, std::string_view key_path,
                                 std::string_view value_name) {
  std::string joined(RegistryRootName(root));
  joined.append("\\").append(key_path).append("\\");
  joined.append(value_name.empty() ? std::string_view("(Default)") : value_name);
  std::string text;
  text.reserve(joined.size());
  for (size_t i = 0; i < joined.size(); ++i) {
    text.push_back(joined[i]);
    if (joined[i] == '\\' && i + 1 < joined.size() && joined[i + 1] == '\\') ++i;
  }
  return text;
}

}  // namespace karvo
