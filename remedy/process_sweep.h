// SweepProcesses and SweepTempFolder: the rule-based sweeps over running
// processes and over the user's temporary folders (the decisions are in
// remedy/process_sweep_rules.h).
//
// Processes are ended through the process toolkit, behind the
// critical-process deny list; an executable a rule would erase goes to the
// quarantine (remedy/quarantine_store.h), where the user can restore it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "remedy/process_sweep_rules.h"

namespace karvo {

struct ProcessSweepHooks {
  std::function<void()> yield;
  // Each process path as the sweep walks (the shield's process path line).
  std::function<void(const std::string& path)> show_path;
  // RtpFileCheckSilent on the bare executable name, with the system-area
  // flag set (the real-time checks of the shield).
  std::function<void(const std::string& name)> silent_file_check;
  // Which processes the sweep may act on; all when unset. The decisions
  // are made for every process either way.
  std::function<bool(uint32_t pid)> may_act;
  // Removal in progress (the forced removal's flag): the command shells are
  // left alone.
  bool removal_in_progress = false;
};

struct ProcessSweepResult {
  bool is_x86_folder = false;  // IsX86Folder, set when a path showed "(X86)\"
  int ended = 0;               // processes an ending was started for
  int quarantined = 0;         // executables moved to the quarantine
};

// One pass over the running processes (the idle entry skipped), a yield
// after each; then the command shells this program started are ended.
// `context.is_x86_folder` is the flag as it stands; the result carries it
// on.
ProcessSweepResult SweepProcesses(const SweepContext& context, const std::string& program_folder,
                                  const ProcessSweepHooks& hooks);

// The threat name the activity log gives an executable the sweep moved.
inline constexpr char kProcessSweepThreat[] = "Process sweep rule";

// Deletes the files of `folder` that `type` names (listing taken whole
// first; folders kept), each followed by ending the processes of its image
// name as opend says; with TempFileType::kAll the sub-folders' trees go
// too, the folder itself stays. Returns the number of files deleted.
int SweepTempFolder(const std::string& folder, TempFileType type, const std::string& opend);

// The folder as Windows resolves it (junctions and links followed), with
// no trailing "\"; "" when it does not exist or cannot be resolved.
std::string ResolvedFolder(const std::string& folder);

}  // namespace karvo
