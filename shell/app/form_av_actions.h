// The main window's DELETE and CLEAN buttons as the program runs them: the
// result actions of shell/models bound to the removal routines, the drive
// hygiene, the registry layer, the activity log and the message box.
#pragma once

#include <memory>
#include <string>

#include "shell/models/result_actions.h"

namespace karvo {

// The file and registry work of the actions for a program folder (no
// trailing backslash), where the activity log and the decoy source are.
std::unique_ptr<ResultActionsPort> ResultActionsPortOf(std::string program_folder);

// The actions over the program's main window (made at their first use).
ResultActions& TheResultActions();

}  // namespace karvo
