// Rules on names and paths used by the heuristics and the shield.
#pragma once

#include <string_view>

namespace karvo {

// A short random-looking name: fewer than 9 characters, no ".", and at
// least 6 of them upper-case letters "A".."Z" or digits. An eight-digit
// checksum label such as "1A2B3C4D" is one; "Suspected" is not.
bool IsRandomName(std::string_view text);

// Whether the shield looks at files under `path`. The program's own start-up
// files ("\KARVO_START.EXE", "\KARVO_AV.EXE", "\KARVO_AV.LNK" anywhere in the
// path) never pass. Otherwise every path passes unless `system_process_only`
// (the shield's "System Process" flag is "1"), in which case only paths under
// the Windows, Program Files, Documents and Settings and temporary folders
// pass, and paths under `profile_root`: the folder that holds the users'
// profiles on the running Windows ("C:\Documents and Settings" on XP,
// "C:\Users" on 7), compared upper-cased, as a whole folder.
bool InWatchedLocation(std::string_view path, bool system_process_only,
                       std::string_view profile_root = {});

}  // namespace karvo
