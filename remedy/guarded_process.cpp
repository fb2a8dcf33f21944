#include "remedy/guarded_process.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "remedy/process_rules.h"
#include "winapi/file_api.h"
#include "winapi/module_files.h"
#include "winapi/process_snapshot.h"
#include "winapi/system_folders.h"
#include "winapi/unique_handle.h"
#include "winapi/wow64.h"

namespace karvo {
namespace {

using win::UniqueHandle;

// The places the deny list compares with, as the system gives them; they
// do not change while the program runs.
struct GuardPlaces {
  std::vector<std::string> system_folders;
  std::string program_folder;
  std::string windows_folder;
};

const GuardPlaces& Places() {
  static const GuardPlaces places = [] {
    GuardPlaces p;
    for (const std::string& folder : {win::SystemDirectory(), win::SystemWow64Directory()}) {
      if (!folder.empty()) p.system_folders.push_back(win::LongPath(folder));
    }
    p.program_folder = win::LongPath(win::ProgramFolder());
    p.windows_folder = win::WindowsDirectory();
    return p;
  }();
  return places;
}

// The executable of the process in its long form, kernel-style paths
// ("\SystemRoot\...", "\??\...") resolved; "" when it cannot be read.
std::string ReadImage(uint32_t pid) {
  std::string image;
  UniqueHandle limited(OpenProcess(win::kQueryLimitedInformation, FALSE, pid));
  if (limited) image = win::ProcessImagePath(limited.Get());
  if (image.empty()) {
    UniqueHandle full(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (full) image = win::ProcessImagePath(full.Get());
  }
  if (image.empty()) return {};
  return win::LongPath(NormalizeProcessPath(image, Places().windows_folder));
}

std::optional<bool> ReadCriticalMark(uint32_t pid) {
  for (DWORD access : {DWORD{PROCESS_QUERY_INFORMATION}, win::kQueryLimitedInformation}) {
    UniqueHandle process(OpenProcess(access, FALSE, pid));
    if (!process) continue;
    if (std::optional<bool> mark = win::ProcessMarkedCritical(process.Get())) return mark;
  }
  return std::nullopt;
}

// The snapshot's image name of a PID ("" when it is not listed).
std::string SnapshotName(uint32_t pid) {
  for (win::ProcessRecord& r : win::SnapshotProcesses()) {
    if (r.pid == pid) return std::move(r.exe_name);
  }
  return {};
}

// The facts of a process that the caller holds open (an open handle keeps
// its PID from being given to another process, so what is read is that
// process's own).
ProcessFacts FactsOf(uint32_t pid, const std::string& checked_file) {
  ProcessFacts facts;
  facts.pid = pid;
  facts.self_pid = GetCurrentProcessId();
  facts.system_folders = Places().system_folders;
  facts.program_folder = Places().program_folder;
  if (pid == kIdleProcessId || pid == kSystemProcessId || pid == facts.self_pid) return facts;
  facts.image = ReadImage(pid);
  facts.marked_critical = ReadCriticalMark(pid);
  facts.checked_file = checked_file;
  if (facts.image.empty() && !checked_file.empty()) facts.name = SnapshotName(pid);
  return facts;
}

bool MayTouch(uint32_t pid, const std::string& checked_file = {}) {
  return JudgeProcess(FactsOf(pid, checked_file)) == ProcessVerdict::kMayTouch;
}

// Waits until every handle is signalled or `budget_ms` has passed in all.
// WaitForMultipleObjects takes at most MAXIMUM_WAIT_OBJECTS handles, so
// they are waited for in batches that share the one deadline.
void WaitForAll(const std::vector<HANDLE>& handles, DWORD budget_ms) {
  const DWORD start = GetTickCount();
  for (size_t at = 0; at < handles.size(); at += MAXIMUM_WAIT_OBJECTS) {
    const DWORD spent = GetTickCount() - start;
    const DWORD left = spent >= budget_ms ? 0 : budget_ms - spent;
    const DWORD count =
        static_cast<DWORD>(std::min<size_t>(MAXIMUM_WAIT_OBJECTS, handles.size() - at));
    WaitForMultipleObjects(count, &handles[at], TRUE, left);
  }
}

struct Target {
  uint32_t pid;
  UniqueHandle process;
  bool can_wait;
};

std::optional<Target> OpenForEnding(uint32_t pid) {
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  const bool can_wait = process.Valid();
  if (!can_wait) process.Reset(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  if (!process) return std::nullopt;
  return Target{pid, std::move(process), can_wait};
}

// Ends the open targets the deny list allows (each judged with its checked
// file, "" for a rule's choice) and waits for them once.
std::vector<uint32_t> EndTargets(std::vector<std::pair<Target, std::string>>& targets) {
  std::vector<uint32_t> ended;
  std::vector<HANDLE> going;
  for (const auto& [t, checked_file] : targets) {
    if (!MayTouch(t.pid, checked_file) || !TerminateProcess(t.process.Get(), 0)) continue;
    ended.push_back(t.pid);
    if (t.can_wait) going.push_back(t.process.Get());
  }
  WaitForAll(going, kEndedProcessesWaitMs);
  return ended;
}

}  // namespace

std::vector<uint32_t> TerminateUnlessCritical(std::span<const uint32_t> pids) {
  std::vector<std::pair<Target, std::string>> targets;
  for (uint32_t pid : pids) {
    if (std::any_of(targets.begin(), targets.end(),
                    [pid](const auto& t) { return t.first.pid == pid; }))
      continue;
    if (std::optional<Target> target = OpenForEnding(pid))
      targets.emplace_back(std::move(*target), std::string());
  }
  return EndTargets(targets);
}

bool TerminateUnlessCritical(uint32_t pid) {
  return !TerminateUnlessCritical(std::span<const uint32_t>(&pid, 1)).empty();
}

bool TerminateCheckedProcess(uint32_t pid, const std::string& checked_file) {
  std::vector<std::pair<Target, std::string>> targets;
  if (std::optional<Target> target = OpenForEnding(pid))
    targets.emplace_back(std::move(*target), checked_file);
  return !EndTargets(targets).empty();
}

ProcessVerdict GuardVerdict(uint32_t pid) {
  // Held open for the whole call, so the PID stays this process's.
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) process.Reset(OpenProcess(win::kQueryLimitedInformation, FALSE, pid));
  if (!process) process.Reset(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  return JudgeProcess(FactsOf(pid, {}));
}

bool SuspendThreadsUnlessCritical(uint32_t pid) {
  // Held open for the whole call, so the PID stays this process's.
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) process.Reset(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  if (!process || !MayTouch(pid)) return false;

  std::vector<std::pair<DWORD, UniqueHandle>> threads;
  for (const win::ThreadRecord& t : win::SnapshotThreads()) {
    if (t.owner_pid != pid) continue;
    UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, t.thread_id));
    if (thread) threads.emplace_back(t.thread_id, std::move(thread));
  }
  // A listed thread may have ended and its number gone to a thread of
  // another process before it was opened. The open handles pin the numbers
  // now, so a second snapshot tells which are still this process's.
  std::set<DWORD> still_owned;
  for (const win::ThreadRecord& t : win::SnapshotThreads()) {
    if (t.owner_pid == pid) still_owned.insert(t.thread_id);
  }
  bool suspended = false;
  for (const auto& [id, thread] : threads) {
    if (still_owned.count(id) != 0 && SuspendThread(thread.Get()) != static_cast<DWORD>(-1))
      suspended = true;
  }
  return suspended;
}

}  // namespace karvo
