#include "remedy/memory_booster.h"

#include <windows.h>

#include <limits>
#include <vector>

#include "winapi/process_snapshot.h"

namespace karvo {

void Malloc(int32_t amount) {
  const SIZE_T bytes = static_cast<SIZE_T>(amount < 0 ? 0 : amount) + 4;
  HGLOBAL block = GlobalAlloc(GMEM_DISCARDABLE, bytes);  // flags 4
  if (!block) return;
  GlobalLock(block);
  GlobalUnlock(block);
  GlobalFree(block);
}

int32_t MeasureAvailablePhysical() {
  MEMORYSTATUS status = {};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return static_cast<int32_t>(static_cast<uint32_t>(status.dwAvailPhys));
}

int CountOpenableSessionProcesses() {
  // The process list of a snapshot, kept to this session. Not the terminal
  // services' list (WTSEnumerateProcessesW): under Wine each call of it
  // keeps about 8 KB that its free never gives back, and the shield asks
  // for the count after every batch of file changes.
  DWORD own_session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &own_session)) return -1;
  const std::vector<win::ProcessRecord> processes = win::SnapshotProcesses();
  if (processes.empty()) return -1;
  int openable = 0;
  for (const win::ProcessRecord& record : processes) {
    DWORD session = 0;
    if (!ProcessIdToSessionId(record.pid, &session) || session != own_session) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, record.pid);
    if (!process) continue;
    CloseHandle(process);
    ++openable;
  }
  return openable;
}

}  // namespace karvo
