// Registry places as the program shows and logs them, without Windows
// headers: the name of a predefined root by its code, the location text
// "ROOT\key\value" of the result lists and the activity log, and the two
// registry views of 64-bit Windows.
//
// 64-bit Windows keeps two views of parts of the registry (the 32-bit
// programs' under "Wow6432Node"); a 32-bit program sees only its own unless
// it asks for the other with KEY_WOW64_64KEY. A root code may carry the view
// it was read in: the predefined key's code with the view's access flag
// added (0x0100 the 64-bit view, 0x0200 the 32-bit view), so the one code
// goes through the reads, the rows, their repair tags and the repair. A root
// without a view is the process's own, as on 32-bit Windows, and its texts
// are the same as ever.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

inline constexpr uint32_t kRegistryView64 = 0x0100;  // KEY_WOW64_64KEY
inline constexpr uint32_t kRegistryView32 = 0x0200;  // KEY_WOW64_32KEY

// The root code without its view, and the view's access flag (0 for none).
uint32_t RegistryBaseRoot(uint32_t root);
uint32_t RegistryViewFlag(uint32_t root);

// "HKEY_CLASSES_ROOT" ... "HKEY_DYN_DATA" for 0x80000000 ... 0x80000006,
// followed by " (64-bit)" or " (32-bit)" for a root that carries a view;
// "" for any other code.
std::string_view RegistryRootName(uint32_t root);

// Root name \ key path \ value name ("(Default)" for ""), every doubled
// backslash then made single in one left-to-right pass, as a plain text
// replace does ("\\\" gives "\\").
std::string RegistryLocationText(uint32_t root, std::string_view key_path,
                                 std::string_view value_name);

// The registry views of the running system, as far as the walks care.
struct RegistryViews {
  // 64-bit Windows under a 32-bit program: the walks read both views. (A
  // 64-bit program may ask for both too; the program's own 64-bit test
  // build does, to stand in for the other direction.)
  bool both = false;
  // The program itself is a 64-bit one.
  bool process_64bit = false;
};

// The roots a walk reads for `root`: `root` alone with one view; with both,
// `root` in the program's own view first, then in the other.
std::vector<uint32_t> ViewRoots(uint32_t root, const RegistryViews& views);

}  // namespace karvo
