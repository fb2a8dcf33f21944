// Registry places as the program shows and logs them, without Windows
// headers: the name of a predefined root by its code and the location text
// "ROOT\key\value" of the result lists and the activity log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karvo {

// "HKEY_CLASSES_ROOT" ... "HKEY_DYN_DATA" for 0x80000000 ... 0x80000006; ""
// for any other code.
std::string_view RegistryRootName(uint32_t root);

// Root name \ key path \ value name ("(Default)" for ""), every doubled
// backslash then made single in one left-to-right pass, as a plain text
// replace does ("\\\" gives "\\").
std::string RegistryLocationText(uint32_t root, std::string_view key_path,
                                 std::string_view value_name);

}  // namespace karvo
