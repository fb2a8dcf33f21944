#include "remedy/process_control.h"

#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <set>

#include "core/path_text.h"
#include "remedy/file_utils.h"
#include "remedy/guarded_process.h"
#include "winapi/environment.h"
#include "winapi/file_api.h"
#include "winapi/module_files.h"
#include "winapi/process_snapshot.h"
#include "winapi/security.h"
#include "winapi/system_folders.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"
#include "winapi/wow64.h"

namespace karvo {
namespace {

using win::UniqueHandle;

bool IsSelf(uint32_t pid) { return pid == GetCurrentProcessId(); }

// The executable's file, or nothing when it cannot be read. The system's
// own answer first (Vista and later), which also reaches the 64-bit
// processes of 64-bit Windows from this 32-bit program; else the first
// module's file.
std::optional<std::string> ReadProcessPath(uint32_t pid) {
  if (pid == 0) return std::nullopt;
  std::string path;
  UniqueHandle limited(OpenProcess(win::kQueryLimitedInformation, FALSE, pid));
  if (limited) path = win::ProcessImagePath(limited.Get());
  if (path.empty()) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (process) path = win::ProcessImagePath(process.Get());
  }
  if (path.empty()) return std::nullopt;
  return path;
}

uint64_t CreationTime(HANDLE process, bool& known) {
  FILETIME created, exited, kernel, user;
  known = GetProcessTimes(process, &created, &exited, &kernel, &user) != 0;
  if (!known) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The processes as a snapshot shows them, with their parents and image
// names, and their creation times when a tree is to be walked.
struct ProcessForest {
  std::vector<ProcessNode> nodes;
  std::vector<std::string> names;  // by the index of `nodes`

  std::string_view NameOf(uint32_t pid) const {
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].pid == pid) return names[i];
    }
    return {};
  }
};

ProcessForest SnapshotProcessForest(bool with_creation_times) {
  ProcessForest forest;
  for (win::ProcessRecord& r : win::SnapshotProcesses()) {
    ProcessNode node;
    node.pid = r.pid;
    node.parent = r.parent_pid;
    if (with_creation_times) {
      UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, r.pid));
      if (process) node.created = CreationTime(process.Get(), node.created_known);
    }
    forest.nodes.push_back(node);
    forest.names.push_back(std::move(r.exe_name));
  }
  return forest;
}

// Adds the tree of `root` to `pids`; nothing for a root the deny list
// spares, whose children are the system's own (winlogon.exe starts the
// user's shell), nor for one whose image cannot be read.
void AddTree(uint32_t root, const ProcessForest& forest, std::vector<uint32_t>& pids) {
  if (GuardVerdict(root) != ProcessVerdict::kMayTouch) return;
  for (uint32_t pid : ProcessTree(root, forest.nodes)) pids.push_back(pid);
}

// The processes whose executable has the file title of `path_or_name`.
std::vector<uint32_t> ProcessesTitled(const std::string& path_or_name) {
  std::vector<uint32_t> pids;
  std::string title = FileTitleOf(path_or_name);
  if (title.empty()) return pids;
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    if (r.pid == 0 || IsSelf(r.pid)) continue;
    if (SameFileTitle(FileTitleOf(r.exe_name), title)) pids.push_back(r.pid);
  }
  return pids;
}

// The service account of a security identifier ("" for other accounts).
std::string ServiceAccountName(PSID sid) {
  if (!IsValidSid(sid)) return "";
  const SID_IDENTIFIER_AUTHORITY* id = GetSidIdentifierAuthority(sid);
  uint64_t authority = 0;
  for (BYTE b : id->Value) authority = (authority << 8) | b;
  std::vector<uint32_t> subs;
  for (BYTE i = 0; i < *GetSidSubAuthorityCount(sid); ++i) subs.push_back(*GetSidSubAuthority(sid, i));
  return std::string(ServiceAccountOfSid(authority, subs));
}

}  // namespace

void EnableDebugPrivilege() { win::EnablePrivilege("SeDebugPrivilege"); }

std::string ProcessPathById(uint32_t pid) {
  return ReadProcessPath(pid).value_or("SYSTEM");
}

std::vector<RunningProcess> RefreshRunningList() {
  std::vector<RunningProcess> list;
  const std::string windows = win::WindowsDirectory();
  for (DWORD pid : win::EnumerateProcessIds()) {
    // Only paths actually read are tested: the "SYSTEM" placeholder is a
    // relative name and would "exist" whenever the current folder holds
    // something called SYSTEM (as C:\WINDOWS does).
    std::optional<std::string> path = ReadProcessPath(pid);
    if (!path) continue;
    std::string normal = NormalizeProcessPath(*path, windows);
    if (win::Exists(normal)) list.push_back({normal, pid});
  }
  return list;
}

bool IsPidRunning(uint32_t pid) {
  std::vector<RunningProcess> list = RefreshRunningList();
  return std::any_of(list.begin(), list.end(),
                     [pid](const RunningProcess& p) { return p.pid == pid; });
}

bool EndProcessById(uint32_t pid) {
  EnableDebugPrivilege();
  return TerminateUnlessCritical(pid);
}

bool EndCheckedProcess(uint32_t pid, const std::string& checked_file) {
  EnableDebugPrivilege();
  return TerminateCheckedProcess(pid, checked_file);
}

void EndProcessHard(uint32_t pid) {
  // The privilege is asked for only for a process that can be ended at all.
  if (pid == 0 || IsSelf(pid) || !UniqueHandle(OpenProcess(PROCESS_TERMINATE, FALSE, pid))) return;
  EnableDebugPrivilege();
  TerminateUnlessCritical(pid);
}

std::string ProcessOwner(uint32_t pid) {
  if (pid == 0) return "";
  EnableDebugPrivilege();
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  if (!process) return "";
  std::vector<BYTE> sid = win::ProcessUserSid(process.Get());
  if (sid.empty()) return "";
  if (std::string service = ServiceAccountName(sid.data()); !service.empty()) return service;
  std::optional<win::AccountName> account = win::AccountOfSid(sid.data());
  return account ? account->name : "";
}

std::string CurrentUserName() { return win::EnvironmentVariable("username").value_or(""); }

std::string FileTitleOf(const std::string& path) {
  if (path.empty()) return "";
  const std::wstring wide = win::Wide(path);
  // 0 when the title fits, the size it needs when it does not, negative
  // for a name that has no title.
  std::wstring title(256, L'\0');
  short result = GetFileTitleW(wide.c_str(), title.data(), static_cast<WORD>(title.size()));
  if (result > 0) {
    title.assign(static_cast<size_t>(result), L'\0');
    result = GetFileTitleW(wide.c_str(), title.data(), static_cast<WORD>(title.size()));
  }
  if (result != 0) return "";
  return win::Utf8(title.c_str());
}

void EndProcessesByTitle(const std::string& path_or_name) {
  TerminateUnlessCritical(ProcessesTitled(path_or_name));
}

void SuspendProcessesByTitle(const std::string& path_or_name) {
  for (uint32_t pid : ProcessesTitled(path_or_name)) SuspendThreadsUnlessCritical(pid);
}

void EndProcessesRunningFile(const std::string& path) {
  if (path.empty()) return;
  // A process started through a short (8.3) name reports that name.
  const std::string long_path = win::LongPath(path);
  std::vector<uint32_t> running;
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    std::optional<std::string> image = ReadProcessPath(r.pid);
    if (!image) continue;
    if (EqualsUpper(*image, path) || EqualsUpper(win::LongPath(*image), long_path)) {
      running.push_back(r.pid);
    }
  }
  TerminateUnlessCritical(running);
}

std::vector<ThreadEntry> ListThreads() {
  std::vector<ThreadEntry> list;
  for (const win::ThreadRecord& t : win::SnapshotThreads(kMaxListedThreads)) {
    list.push_back({t.thread_id, t.owner_pid, t.base_priority});
  }
  return list;
}

void SuspendProcessThreads(uint32_t pid) { SuspendThreadsUnlessCritical(pid); }

void ResumeProcessThreads(uint32_t pid) {
  if (pid == 0 || IsSelf(pid)) return;
  for (const win::ThreadRecord& t : win::SnapshotThreads()) {
    if (t.owner_pid != pid) continue;
    UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, t.thread_id));
    if (thread) ResumeThread(thread.Get());
  }
}

namespace {

// Interpreters started by this program and not yet ended by it.
std::set<uint32_t>& StartedCommandShells() {
  static std::set<uint32_t> pids;
  return pids;
}

}  // namespace

void RememberCommandShell(uint32_t pid) { StartedCommandShells().insert(pid); }

void EndCommandShells(bool removal_in_progress, const ShowProcessPathFn& show_process_path) {
  if (removal_in_progress) return;
  std::set<uint32_t>& started = StartedCommandShells();
  std::vector<uint32_t> ours;
  std::vector<win::ProcessRecord> processes = win::SnapshotProcesses();
  // The first entry is the idle process.
  for (size_t i = 1; i < processes.size(); ++i) {
    const win::ProcessRecord& r = processes[i];
    if (show_process_path) show_process_path(ReadProcessPath(r.pid).value_or(r.exe_name));
    if (IsCommandShellName(r.exe_name) && started.count(r.pid) != 0) ours.push_back(r.pid);
  }
  const std::vector<uint32_t> ended = TerminateUnlessCritical(ours);
  // Only those still running stay remembered: an id of one that is gone may
  // be given to a process that is not ours.
  std::set<uint32_t> still_running;
  for (uint32_t pid : ours) {
    if (std::find(ended.begin(), ended.end(), pid) == ended.end()) still_running.insert(pid);
  }
  started = std::move(still_running);
}

std::vector<ProcessEntry> RefreshPidPathTable() {
  std::vector<ProcessEntry> table;
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    std::string path = ReadProcessPath(r.pid).value_or("");
    if (IsKernelStylePath(path)) path.clear();
    table.push_back({r.pid, std::move(path)});
  }
  return table;
}

void EndProcessOfFile(const std::string& path, const std::string& program_folder) {
  std::vector<ProcessEntry> table = RefreshPidPathTable();
  if (std::optional<uint32_t> pid = ProcessToEnd(table, path, program_folder))
    TerminateUnlessCritical(*pid);
}

void EndProcessTree(uint32_t pid) {
  EnableDebugPrivilege();
  std::vector<uint32_t> tree;
  AddTree(pid, SnapshotProcessForest(true), tree);
  TerminateUnlessCritical(tree);
}

void EndProcessPerOption(uint32_t pid, std::string_view opend) {
  switch (EndModeFromOption(opend)) {
    case EndMode::kProcessAlone: EndProcessById(pid); break;
    case EndMode::kProcessTree: EndProcessTree(pid); break;
    case EndMode::kNone: break;
  }
}

void EndImagePerOption(std::string_view image_name, std::string_view opend) {
  EndImage(image_name, EndModeFromOption(opend));
}

void EndImage(std::string_view image_name, EndMode mode) {
  if (mode == EndMode::kNone || image_name.empty()) return;
  EnableDebugPrivilege();
  const ProcessForest forest = SnapshotProcessForest(mode == EndMode::kProcessTree);
  std::vector<uint32_t> pids;
  for (size_t i = 0; i < forest.nodes.size(); ++i) {
    if (!EqualsUpper(forest.names[i], image_name)) continue;
    if (mode == EndMode::kProcessTree) {
      AddTree(forest.nodes[i].pid, forest, pids);
    } else {
      pids.push_back(forest.nodes[i].pid);
    }
  }
  TerminateUnlessCritical(pids);
}

}  // namespace karvo
