#include "remedy/process_control.h"

#include <commdlg.h>
#include <psapi.h>

#include <algorithm>
#include <optional>
#include <set>

#include "core/path_text.h"
#include "remedy/file_utils.h"
#include "winapi/process_snapshot.h"
#include "winapi/unique_handle.h"

namespace karvo {
namespace {

using win::UniqueHandle;

// Text of a fixed buffer up to its first NUL.
std::string UpToNul(const char* buffer, size_t size) {
  return std::string(buffer, std::find(buffer, buffer + size, '\0'));
}

bool IsSelf(uint32_t pid) { return pid == GetCurrentProcessId(); }

// How long an ended process is given to go away: until it has, its
// executable stays locked, and callers delete that file next.
constexpr DWORD kExitWaitMs = 2000;

// Terminates with exit code 0 and waits (bounded) until the process is
// gone. The program never ends itself, and PID 0 is the idle process.
bool TerminatePid(uint32_t pid) {
  if (pid == 0 || IsSelf(pid)) return false;
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  const bool can_wait = process.Valid();
  if (!can_wait) process.Reset(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  if (!process || !TerminateProcess(process.Get(), 0)) return false;
  if (can_wait) WaitForSingleObject(process.Get(), kExitWaitMs);
  return true;
}

// The first module's file name, or nothing when any step fails.
std::optional<std::string> ReadProcessPath(uint32_t pid) {
  if (pid == 0) return std::nullopt;
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) return std::nullopt;
  HMODULE modules[50];
  DWORD needed = 0;
  if (!EnumProcessModules(process.Get(), modules, sizeof modules, &needed) ||
      needed < sizeof(HMODULE))
    return std::nullopt;
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameExA(process.Get(), modules[0], path, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return std::nullopt;
  return std::string(path, n);
}

std::string LongPathOf(const std::string& path) {
  char buffer[MAX_PATH + 1];
  DWORD n = GetLongPathNameA(path.c_str(), buffer, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return path;
  return std::string(buffer, n);
}


bool ExistsOnDisk(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

uint64_t CreationTime(HANDLE process, bool& known) {
  FILETIME created, exited, kernel, user;
  known = GetProcessTimes(process, &created, &exited, &kernel, &user) != 0;
  if (!known) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::vector<ProcessNode> SnapshotProcessNodes() {
  std::vector<ProcessNode> nodes;
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    ProcessNode node;
    node.pid = r.pid;
    node.parent = r.parent_pid;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, r.pid));
    if (process) node.created = CreationTime(process.Get(), node.created_known);
    nodes.push_back(node);
  }
  return nodes;
}

void EndTreeIn(uint32_t root, const std::vector<ProcessNode>& nodes) {
  for (uint32_t pid : ProcessTree(root, nodes)) TerminatePid(pid);
}

// Visits each process whose executable has the file title of `path_or_name`.
template <typename Action>
void ForEachProcessTitled(const std::string& path_or_name, Action action) {
  std::string title = FileTitleOf(path_or_name);
  if (title.empty()) return;
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    if (r.pid == 0 || IsSelf(r.pid)) continue;
    if (SameFileTitle(FileTitleOf(r.exe_name), title)) action(r.pid);
  }
}

template <typename ThreadAction>
void ForEachThreadOf(uint32_t pid, ThreadAction action) {
  if (pid == 0 || IsSelf(pid)) return;
  for (const win::ThreadRecord& t : win::SnapshotThreads()) {
    if (t.owner_pid != pid) continue;
    UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, t.thread_id));
    if (thread) action(thread.Get());
  }
}

}  // namespace

void EnableDebugPrivilege() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return;
  UniqueHandle token(raw);
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid)) return;
  AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof privileges, nullptr, nullptr);
}

std::string ProcessPathById(uint32_t pid) {
  return ReadProcessPath(pid).value_or("SYSTEM");
}

std::vector<RunningProcess> RefreshRunningList() {
  std::vector<RunningProcess> list;
  const std::string windows = WindowsDirectory();
  for (DWORD pid : win::EnumerateProcessIds()) {
    // Only paths actually read are tested: the "SYSTEM" placeholder is a
    // relative name and would "exist" whenever the current folder holds
    // something called SYSTEM (as C:\WINDOWS does).
    std::optional<std::string> path = ReadProcessPath(pid);
    if (!path) continue;
    std::string normal = NormalizeProcessPath(*path, windows);
    if (ExistsOnDisk(normal)) list.push_back({normal, pid});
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
  return TerminatePid(pid);
}

void EndProcessHard(uint32_t pid) {
  // The privilege is asked for only for a process that can be ended at all.
  if (pid == 0 || IsSelf(pid) || !UniqueHandle(OpenProcess(PROCESS_TERMINATE, FALSE, pid))) return;
  EnableDebugPrivilege();
  TerminatePid(pid);
}

std::string ProcessOwner(uint32_t pid) {
  if (pid == 0) return "";
  EnableDebugPrivilege();
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  if (!process) return "";
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process.Get(), TOKEN_QUERY, &raw)) return "";
  UniqueHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0 || size > 4096) return "";
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return "";
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  char name[256], domain[256];
  DWORD name_size = sizeof name, domain_size = sizeof domain;
  SID_NAME_USE use;
  if (!LookupAccountSidA(nullptr, sid, name, &name_size, domain, &domain_size, &use)) return "";
  return UpToNul(name, sizeof name);
}

std::string CurrentUserName() {
  char buffer[256];
  DWORD n = GetEnvironmentVariableA("username", buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return "";
  return std::string(buffer, n);
}

std::string FileTitleOf(const std::string& path) {
  if (path.empty()) return "";
  char title[256] = {};
  if (GetFileTitleA(path.c_str(), title, 255) != 0) return "";
  return UpToNul(title, 255);
}

void EndProcessesByTitle(const std::string& path_or_name) {
  ForEachProcessTitled(path_or_name, [](uint32_t pid) { TerminatePid(pid); });
}

void SuspendProcessesByTitle(const std::string& path_or_name) {
  ForEachProcessTitled(path_or_name, [](uint32_t pid) { SuspendProcessThreads(pid); });
}

void EndProcessesRunningFile(const std::string& path) {
  if (path.empty()) return;
  // A process started through a short (8.3) name reports that name.
  const std::string long_path = LongPathOf(path);
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    std::optional<std::string> image = ReadProcessPath(r.pid);
    if (!image) continue;
    if (EqualsUpper(*image, path) || EqualsUpper(LongPathOf(*image), long_path)) {
      TerminatePid(r.pid);
    }
  }
}

std::vector<ThreadEntry> ListThreads() {
  std::vector<ThreadEntry> list;
  for (const win::ThreadRecord& t : win::SnapshotThreads(kMaxListedThreads)) {
    list.push_back({t.thread_id, t.owner_pid, t.base_priority});
  }
  return list;
}

void SuspendProcessThreads(uint32_t pid) {
  ForEachThreadOf(pid, [](HANDLE thread) { SuspendThread(thread); });
}

void ResumeProcessThreads(uint32_t pid) {
  ForEachThreadOf(pid, [](HANDLE thread) { ResumeThread(thread); });
}

namespace {

// Interpreters started by this program and not yet ended by it.
std::set<uint32_t>& StartedCommandShells() {
  static std::set<uint32_t> pids;
  return pids;
}

}  // namespace

void RememberCommandShell(uint32_t pid) { StartedCommandShells().insert(pid); }

void EndCommandShells(bool removal_in_progress, ShieldModel& shield) {
  if (removal_in_progress) return;
  std::set<uint32_t>& started = StartedCommandShells();
  std::set<uint32_t> still_running;
  std::vector<win::ProcessRecord> processes = win::SnapshotProcesses();
  // The first entry is the idle process.
  for (size_t i = 1; i < processes.size(); ++i) {
    const win::ProcessRecord& r = processes[i];
    std::optional<std::string> path = ReadProcessPath(r.pid);
    shield.process_path = path.value_or(r.exe_name);
    if (!IsCommandShellName(r.exe_name) || started.count(r.pid) == 0) continue;
    TerminatePid(r.pid);
    if (IsPidRunning(r.pid)) still_running.insert(r.pid);
  }
  // Forget ended ones, so a later process reusing an id is never taken
  // for ours.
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
  if (std::optional<uint32_t> pid = ProcessToEnd(table, path, program_folder)) TerminatePid(*pid);
}

void EndProcessTree(uint32_t pid) {
  EnableDebugPrivilege();
  EndTreeIn(pid, SnapshotProcessNodes());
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
  std::vector<ProcessNode> nodes;
  if (mode == EndMode::kProcessTree) nodes = SnapshotProcessNodes();
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    if (!EqualsUpper(r.exe_name, image_name)) continue;
    if (mode == EndMode::kProcessTree) {
      EndTreeIn(r.pid, nodes);
    } else {
      TerminatePid(r.pid);
    }
  }
}

}  // namespace karvo
