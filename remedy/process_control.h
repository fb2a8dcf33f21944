// Process inventory and termination: the executable behind a process, its
// owner, and ending, suspending and resuming processes by identifier, by
// file title, by executable path and by image name.
//
// Processes are ended through the API, never through a command line: a
// name or path taken from a running process is never handed to a command
// interpreter. Every ending and suspending goes through
// remedy/guarded_process.h, so no routine here touches a process the
// critical-process deny list spares (Windows' session processes in the
// system folder, the program and its launcher in the program's folder, the
// caller itself); a program that only borrows one of those names is ended
// like any other. Ending several processes waits once for all of them,
// about a second at most, however many there are.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "detect/own_files.h"
#include "remedy/process_rules.h"

namespace karvo {

// Enables SeDebugPrivilege in the process token. Failures are ignored.
void EnableDebugPrivilege();

// The executable of the process (its first module), or "SYSTEM" when it
// cannot be read (access denied, PID 0, process gone).
std::string ProcessPathById(uint32_t pid);

// Running-process list: every process whose executable file exists, in the
// order EnumProcesses gives, with its normalised path.
struct RunningProcess {
  std::string path;
  uint32_t pid = 0;
};
std::vector<RunningProcess> RefreshRunningList();

// True when a fresh running list holds the PID.
bool IsPidRunning(uint32_t pid);

// Enables the debug privilege, then terminates the process with exit code
// 0. True on success (false for a process the deny list spares, and for
// one whose image cannot be read).
bool EndProcessById(uint32_t pid);

// The same for a process that a check of its file `checked_file` named:
// when its image cannot be read, the checked file stands for it.
bool EndCheckedProcess(uint32_t pid, const std::string& checked_file);

// Terminates the process when it can be opened for that (the debug
// privilege is enabled only then).
void EndProcessHard(uint32_t pid);

// The account name (no domain) the process runs as: "SYSTEM",
// "LOCAL SERVICE", "NETWORK SERVICE" or a user name; "" when unknown. The
// service accounts are recognised by their well-known identifiers, so they
// read the same on every language of Windows.
std::string ProcessOwner(uint32_t pid);

// The "username" environment variable.
std::string CurrentUserName();

// The file title as the user sees it (with or without the extension,
// following the Explorer setting); "" when the system cannot make one.
std::string FileTitleOf(const std::string& path);

// Every process whose executable has the same file title as `path_or_name`
// (a full path and its bare file name give the same title) is terminated
// with exit code 0, or has all its threads suspended.
void EndProcessesByTitle(const std::string& path_or_name);
void SuspendProcessesByTitle(const std::string& path_or_name);

// Every process whose executable is the file `path` (compared upper-cased)
// is terminated. Unlike the title match it never touches a program that
// only shares the file's name.
void EndProcessesRunningFile(const std::string& path);

// The system's threads in snapshot order, at most kMaxListedThreads.
struct ThreadEntry {
  uint32_t thread_id = 0;
  uint32_t owner_pid = 0;
  int32_t base_priority = 0;
};
std::vector<ThreadEntry> ListThreads();

// Suspends / resumes every thread of the process once. All of its threads
// are visited, however many threads the system runs. A process on the deny
// list is never suspended.
void SuspendProcessThreads(uint32_t pid);
void ResumeProcessThreads(uint32_t pid);

// Records a command interpreter that this program started, so that
// EndCommandShells may end it. (The program's own routines call the API
// directly and start none today.)
void RememberCommandShell(uint32_t pid);

// Ends the running command interpreters (executable name ending in
// "CMD.EXE") that this program started, handing each process's path to
// `show_process_path` as it walks (the shield shows it in its process path
// line). Interpreters the user opened are never touched. Does nothing while
// `removal_in_progress` (the forced removal's flag) is set.
using ShowProcessPathFn = std::function<void(const std::string& path)>;
void EndCommandShells(bool removal_in_progress, const ShowProcessPathFn& show_process_path = {});

// PID and path of every process in snapshot order; the path is empty when
// it cannot be read or is kernel-style ("\??\...", "\SystemRoot\...").
std::vector<ProcessEntry> RefreshPidPathTable();

// Ends the first process (snapshot order) whose path equals `path` exactly,
// unless the path is one of the program's own files in `program_folder` or
// a boot file.
void EndProcessOfFile(const std::string& path, const std::string& program_folder);

// Ends a process, or its whole tree, as the "opend" option says ("1" alone,
// "0" with its child processes, else nothing). The tree of a process the
// deny list spares is left whole: its children are the system's own
// (winlogon.exe starts the user's shell).
void EndProcessPerOption(uint32_t pid, std::string_view opend);
void EndProcessTree(uint32_t pid);

// Ends every process with the image name `image_name` (compared
// upper-cased, no wildcards) as the "opend" option says.
void EndImagePerOption(std::string_view image_name, std::string_view opend);
void EndImage(std::string_view image_name, EndMode mode);

}  // namespace karvo
