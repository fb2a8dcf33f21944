// The program's file, registry and quarantine work behind the actions'
// ports, for a program folder (no trailing backslash, where the activity
// log, the decoy source and the quarantine folder are): the DELETE and
// CLEAN buttons' removal routines, drive hygiene and registry repair; the
// quarantine store and the shield's auto-delete; the quarantine monitor's
// folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "remedy/quarantine_store.h"
#include "shell/models/quarantine_actions.h"
#include "shell/models/quarantine_window_model.h"
#include "shell/models/result_actions.h"

namespace karvo {

// `is_x86_folder` tells whether the folder decoy goes under "Program Files
// (x86)" (asked when a clean-up writes it).
std::unique_ptr<ResultActionsPort> ResultActionsPortOf(std::string program_folder,
                                                      std::function<bool()> is_x86_folder = {});

// `quarantine`: the store's common step (the program's, which also marks
// the findings of the file); without one, the store's step itself.
using QuarantineStep =
    std::function<QuarantineOutcome(const std::string& path, const std::string& threat)>;
std::unique_ptr<QuarantineActionsPort> QuarantineFilesOf(std::string program_folder,
                                                        QuarantineStep quarantine = {});

// Messages of the folder's deletions go to `box`.
std::unique_ptr<QuarantineFolderPort> QuarantineFolderOf(std::string program_folder,
                                                        MessageBoxPort& box);

}  // namespace karvo
