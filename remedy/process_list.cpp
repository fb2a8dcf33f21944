/*
 * Builds a list of the running processes the program can open. CheckProcesses opens each
 * enumerated id for query and memory read and stores its module file with the pid. It then hands
 * that path to the check hook. At guards the indexed reads.
 */
#include "remedy/process_list.h"

#include <windows.h>

#include "remedy/process_rules.h"
#include "winapi/module_files.h"
#include "winapi/process_snapshot.h"
#include "winapi/unique_handle.h"

namespace karvo {

ProcessList::ProcessList(ProcessListHooks hooks) : hooks_(std::move(hooks)) { CheckProcesses(); }

void ProcessList::CheckProcesses() {
  // Cleared first so a rebuild keeps nothing from the last one.
  clearProcesses();
  for (DWORD pid : win::EnumerateProcessIds()) {
    if (hooks_.yield) hooks_.yield();
    if (pid == 0) continue;
    win::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process) continue;
    const std::string added = win::ProcessModuleFileName(process.Get());
    if (added.empty()) continue;
    entries_.push_back({pid, added});
    // The checks may end the process; the entry stays, as the list shows
    // what was running when it was built.
    if (hooks_.check) hooks_.check(added);
  }
}

const ProcessList::Entry& ProcessList::At(long index, const char* source) const {
  // Valid indices run from 0 to processCount()-1: with 3 entries, both -1 and 3 throw.
  if (index < 0 || index >= processCount()) {
    throw ProcessListError(1, source, InvalidIndexDescription(index));
  }
  return entries_[static_cast<size_t>(index)];
}

const std::string& ProcessList::ProcessName(long index) const {
  return At(index, "ProcessName").path;
}

uint32_t ProcessList::ProcessHandle(long index) const { return At(index, "ProcessHandle").pid; }

}  // namespace karvo
