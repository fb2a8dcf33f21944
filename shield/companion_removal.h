// Taking away the usual companions of removable-drive malware that no
// engine named: a dropper-sized "autorun.inf", the "Recycler" folder,
// shortcuts beside an autorun.inf in a drive root, "Watermark.exe" and its
// folder. None of them is erased: each file goes to the quarantine (it
// stays where it is when it cannot be stored), and a folder goes only once
// it is empty.
#pragma once

#include <string>

#include "shield/shield_host.h"

namespace karvo {

// drive + "\autorun.inf" is a file of 1 to 32767 bytes (a guard file, far
// longer, never is; a folder of that name never is).
bool AutorunPresent(const std::string& drive);

// The file's attributes made normal, then the file into the quarantine.
// True when it is gone from its place.
bool QuarantineCompanion(ShieldHost& host, const std::string& path, const std::string& reason);

// Every file below `folder` (at most kMaxCompanionFiles of them) into the
// quarantine, then every folder left empty removed, deepest first.
inline constexpr size_t kMaxCompanionFiles = 2000;
void QuarantineFolderTree(ShieldHost& host, const std::string& folder, const std::string& reason);

// The "*.LNK" files directly in `folder` into the quarantine.
void QuarantineShortcutsIn(ShieldHost& host, const std::string& folder);

}  // namespace karvo
