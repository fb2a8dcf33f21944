/*
 * Splits a registry root code into its predefined key and view flag, names it, builds the location
 * text shown to the user and lists the views a walk reads.
 */
#include "core/registry_location.h"

#include <iterator>

namespace karvo {
namespace {

constexpr uint32_t kFirstRoot = 0x80000000u;
constexpr uint32_t kViewFlags = kRegistryView64 | kRegistryView32;

}  // namespace

uint32_t RegistryBaseRoot(uint32_t root) { return root & ~kViewFlags; }

uint32_t RegistryViewFlag(uint32_t root) {
  const uint32_t flag = root & kViewFlags;
  // A code that carries both view flags has no single view and reports 0.
  return flag == kViewFlags ? 0 : flag;
}

std::string_view RegistryRootName(uint32_t root) {
  static constexpr std::string_view kNames[] = {
      "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
      "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
  static constexpr std::string_view kNames64[] = {
      "HKEY_CLASSES_ROOT (64-bit)",     "HKEY_CURRENT_USER (64-bit)",
      "HKEY_LOCAL_MACHINE (64-bit)",    "HKEY_USERS (64-bit)",
      "HKEY_PERFORMANCE_DATA (64-bit)", "HKEY_CURRENT_CONFIG (64-bit)",
      "HKEY_DYN_DATA (64-bit)"};
  static constexpr std::string_view kNames32[] = {
      "HKEY_CLASSES_ROOT (32-bit)",     "HKEY_CURRENT_USER (32-bit)",
      "HKEY_LOCAL_MACHINE (32-bit)",    "HKEY_USERS (32-bit)",
      "HKEY_PERFORMANCE_DATA (32-bit)", "HKEY_CURRENT_CONFIG (32-bit)",
      "HKEY_DYN_DATA (32-bit)"};
  const uint32_t base = RegistryBaseRoot(root);
  const uint32_t view = root & kViewFlags;
  // Codes below the first root, past the seven names or with both view flags set get an empty
  // name.
  if (base < kFirstRoot || base - kFirstRoot >= std::size(kNames) || view == kViewFlags)
    return std::string_view();
  const size_t at = base - kFirstRoot;
  // 0x80000102 is base 0x80000002 with the 64-bit flag, so index 2 gives "HKEY_LOCAL_MACHINE
  // (64-bit)".
  if (view == kRegistryView64) return kNames64[at];
  return view == kRegistryView32 ? kNames32[at] : kNames[at];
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
    // A key path that ends in a backslash meets the joining backslash as a pair, which is written
    // once; an empty name from an unknown root leaves a leading backslash.
    if (joined[i] == '\\' && i + 1 < joined.size() && joined[i + 1] == '\\') ++i;
  }
  return text;
}

std::vector<uint32_t> ViewRoots(uint32_t root, const RegistryViews& views) {
  // With one view the code is returned as given, view flag and all.
  if (!views.both) return {root};
  // A view flag already on root is dropped first: a 32-bit program given 0x80000002 gets the
  // 32-bit code, then the 64-bit one.
  const uint32_t base = RegistryBaseRoot(root);
  const uint32_t own = views.process_64bit ? kRegistryView64 : kRegistryView32;
  const uint32_t other = views.process_64bit ? kRegistryView32 : kRegistryView64;
  return {base | own, base | other};
}

}  // namespace karvo
