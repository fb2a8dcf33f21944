// The real system folder of 64-bit Windows, for a 32-bit program.
//
// Windows shows a 32-bit program its 32-bit system folder (SysWOW64) under
// the real one's name (System32), and lets it reach the real one through
// the alias "Sysnative" (Vista and later). A program that judges the
// system's files must see the real ones: the walks of the system folder,
// the files start-up values name and the images of 64-bit processes all
// lie there. Once the program has set the alias (at start-up, from the
// system: winapi/wow64.h), every path its file calls hand to the system is
// passed through it, while the paths the program keeps and shows stay the
// real names. Without an alias (32-bit Windows, a 64-bit program) nothing
// changes.
#pragma once

#include <string>
#include <string_view>

namespace karvo {

struct SystemFolderAlias {
  std::u16string system_folder;  // "C:\Windows\System32", no trailing "\"
  std::u16string alias;          // "C:\Windows\Sysnative"; empty: no alias
};

// `path` as the system must be given it: a path in the system folder (the
// folder itself or anything below it, the folder compared without regard
// to ASCII case, "/" taken as "\") with that folder replaced by the alias;
// any other path, and every path when there is no alias, as it is.
std::u16string ThroughAlias(std::u16string_view path, const SystemFolderAlias& alias);
// The other way: a path the system gave back through the alias, with the
// alias replaced by the system folder (the name the program shows).
std::u16string FromAlias(std::u16string_view path, const SystemFolderAlias& alias);

// The alias the program's file calls use: none until it is set, once, at
// start-up (a process-wide fact of the system, like the system folder).
void SetSystemFolderAlias(SystemFolderAlias alias);
const SystemFolderAlias& CurrentSystemFolderAlias();

}  // namespace karvo
