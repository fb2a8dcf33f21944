// The start-up scan target named on the program's command line.
#pragma once

#include <string>

#include "shell/models/program_state.h"
#include "shell/models/startup_rules.h"

namespace karvo {

// Paths are UTF-8.
//
// What the path names on disk: a folder, a file, missing, or there but of
// an unreadable type (access denied).
PathKind ProbePathOnDisk(const std::string& path);

// The full path of a relative one (against the working folder).
std::string FullPathOf(const std::string& path);

// The scan target of a whole command line in UTF-8 (program name first, as
// GetCommandLineW gives it): quotes removed, an existing folder or file
// taken as the folder or file list, stored as its full path. The path is
// only tested and stored, never handed to a command interpreter.
ScanTarget ScanTargetOfCommandLine(const std::string& command_line);

// The same for this process's own command line (GetCommandLineW), so a
// path in any script arrives as it was typed.
ScanTarget ScanTargetOfThisProcess();

}  // namespace karvo
