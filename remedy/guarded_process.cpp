#include "remedy/guarded_process.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "remedy/critical_processes.h"
#include "winapi/process_snapshot.h"
#include "winapi/unique_handle.h"

namespace karvo {
namespace {

using win::UniqueHandle;

// Image names of the running processes by PID. Taken only once the
// processes in question are open: an open handle keeps its PID from being
// given to another process, so the name found is that process's own.
std::unordered_map<uint32_t, std::string> ImageNamesByPid() {
  std::unordered_map<uint32_t, std::string> names;
  for (win::ProcessRecord& r : win::SnapshotProcesses()) names.emplace(r.pid, std::move(r.exe_name));
  return names;
}

// A PID missing from the snapshot has no name, which the deny list refuses.
bool MayTouch(uint32_t pid, const std::unordered_map<uint32_t, std::string>& names) {
  auto it = names.find(pid);
  const std::string_view image = it == names.end() ? std::string_view() : it->second;
  return !IsCriticalProcess(pid, image, GetCurrentProcessId());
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

}  // namespace

std::vector<uint32_t> TerminateUnlessCritical(std::span<const uint32_t> pids) {
  struct Target {
    uint32_t pid;
    UniqueHandle process;
    bool can_wait;
  };
  std::vector<Target> targets;
  for (uint32_t pid : pids) {
    if (std::any_of(targets.begin(), targets.end(), [pid](const Target& t) { return t.pid == pid; }))
      continue;
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    const bool can_wait = process.Valid();
    if (!can_wait) process.Reset(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
    if (process) targets.push_back({pid, std::move(process), can_wait});
  }
  if (targets.empty()) return {};

  const std::unordered_map<uint32_t, std::string> names = ImageNamesByPid();
  std::vector<uint32_t> ended;
  std::vector<HANDLE> going;
  for (const Target& t : targets) {
    if (!MayTouch(t.pid, names) || !TerminateProcess(t.process.Get(), 0)) continue;
    ended.push_back(t.pid);
    if (t.can_wait) going.push_back(t.process.Get());
  }
  WaitForAll(going, kEndedProcessesWaitMs);
  return ended;
}

bool TerminateUnlessCritical(uint32_t pid) {
  return !TerminateUnlessCritical(std::span<const uint32_t>(&pid, 1)).empty();
}

bool SuspendThreadsUnlessCritical(uint32_t pid) {
  // Held open for the whole call, so the PID stays this process's.
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) process.Reset(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  if (!process || !MayTouch(pid, ImageNamesByPid())) return false;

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
