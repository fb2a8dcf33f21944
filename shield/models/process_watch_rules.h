// The decisions of the process watchers, without the system: what a new
// process snapshot says against the previous one (programs started and
// ended), which new program is a second instance to hold until its file is
// checked, what then happens to it, which loaded modules the module sweep
// reads, what one tick of the process watcher runs, and what the Explorer
// location watcher does with the folder it read.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

// One running process as a snapshot lists it (the executable's name as the
// system gives it).
struct ProcessSnapshotEntry {
  uint32_t pid = 0;
  std::string name;
};

// The process table holds the first 150 processes of a snapshot.
inline constexpr size_t kProcessTableSlots = 150;

// A process is new when its identifier, with the same name, was not in the
// previous snapshot; it has ended when its identifier is gone (or now runs
// another program). Names are compared upper-cased. Both lists keep
// snapshot order.
struct ProcessListChanges {
  std::vector<ProcessSnapshotEntry> started;
  std::vector<ProcessSnapshotEntry> ended;
};
ProcessListChanges CompareProcessLists(const std::vector<ProcessSnapshotEntry>& previous,
                                       const std::vector<ProcessSnapshotEntry>& current);

// The number of processes of the table other than `pid` that run a program
// of the same name (upper-cased).
int CountOtherInstances(const std::vector<ProcessSnapshotEntry>& table, std::string_view name,
                        uint32_t pid);

// The table slot of the last process named `name` (upper-cased), or none.
std::optional<size_t> LastInstanceIndex(const std::vector<ProcessSnapshotEntry>& table,
                                        std::string_view name);

// Programs the second-instance rule never holds: the session's own that
// run many instances (Windows' and Wine's), besides the program itself.
// Windows' session and security processes are not among them: a second
// csrss.exe is held like any program, and the deny list spares the real one
// (by where its image lies) when it would be suspended.
bool IsSessionProcessName(std::string_view name);

// What a comparison that saw changes does.
struct NewProcessPlan {
  // The shield's full check on a new process runs (a program other than
  // svchost.exe started).
  bool full_check = false;
  // The auto quarantine runs (when its box is checked): once per started
  // or ended program.
  int quarantine_runs = 0;
  // The module sweep runs (a program other than svchost.exe ended, or a
  // second instance is held).
  bool sweep_modules = false;
  // Second instances to suspend and check, in snapshot order.
  std::vector<ProcessSnapshotEntry> hold;
  // The hidden process list is refilled on the next tick.
  bool list_processes_once = false;
};
// `self_pid`: the program's own process. A started program is a second
// instance when another process of the table runs the same name; it is
// held unless it is svchost.exe, a session process that runs many
// instances, the program itself, or PID 0 or 4.
NewProcessPlan PlanNewProcesses(const ProcessListChanges& changes,
                                const std::vector<ProcessSnapshotEntry>& table, uint32_t self_pid);

// The end of a held second instance: resumed unless its file was read and
// found to be a threat. A check that could not finish resumes it.
enum class HeldInstanceOutcome { kResume, kEnd };
enum class InstanceCheck { kFileMissing, kCheckFailed, kClean, kThreat };
HeldInstanceOutcome DecideHeldInstance(InstanceCheck check);

// The module sweep: of the module paths the processes load (executables
// and modules, in enumeration order), the ones not yet read: each distinct
// path (upper-cased, trimmed; blanks skipped) once, and never again while
// it stays in `seen`, which this updates.
std::vector<std::string> ModulesToRead(const std::vector<std::string>& loaded,
                                       std::set<std::string>& seen);

// One tick of the process watcher, as far as it decides.
struct ProcRefState {
  bool auto_quarantine_box = false;  // "Auto Quarantine on running"
  std::string autoqua;               // the auto-delete option ("1": delete)
  bool startup_phase = false;
  int beep_played = 0;  // non-zero: a detection alert sounded since the last warning popup
};
struct ProcRefPlan {
  bool quarantine_rows = false;
  bool delete_detections = false;
  bool end_startup_phase = false;  // and start the Explorer watcher and the directory monitor
  bool startup_delete_detections = false;
  bool warning_popup = false;  // "Warning !!" with its three lines; clears the beep flag
};
ProcRefPlan PlanProcRefTick(const ProcRefState& state);

// The status popup's warning texts.
inline constexpr char kWarningHeading[] = "Warning !!";
inline constexpr const char* kWarningLines[3] = {"Some threats happen", "KARVO Guard will protect",
                                                 "your computer from threats"};

// The Explorer location watcher's reading: the address text up to its
// first NUL. Windows 7's address bar shows the folder as a tool bar's text
// after a label ("Address: C:\Data"); the folder is what follows the
// label's ": " when it is a drive path.
std::string ShownPath(std::string_view address_text);
std::string FolderFromBreadcrumb(std::string_view toolbar_text);

// What a tick of the Explorer watcher does with the shown path.
struct ExplorerTickInput {
  bool shield_active = false;
  std::string path;                  // the shown path ("" when no Explorer is in front)
  std::string last_checked;          // the folder the last check covered
  bool fixed_drive = true;           // the path's drive is fixed
  bool watched = true;               // InWatchedLocation
  bool size_ok = true;               // the size test of the per-file check
  bool own_or_boot = false;          // one of the program's own files or a boot file
};
struct ExplorerTickPlan {
  bool read = false;          // the shield is on: the position box shows the path
  bool housekeeping = false;  // the Explorer pass of the drive housekeeping
  bool check_folder = false;  // the folder checks
};
ExplorerTickPlan PlanExplorerTick(const ExplorerTickInput& in);

}  // namespace karvo
