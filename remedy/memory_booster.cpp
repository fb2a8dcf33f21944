#include "remedy/memory_booster.h"

#include <windows.h>
#include <wtsapi32.h>

#include <limits>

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
  WTS_PROCESS_INFOW* list = nullptr;
  DWORD count = 0;
  if (!WTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count)) return -1;
  int openable = 0;
  for (DWORD i = 0; i < count; ++i) {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, list[i].ProcessId);
    if (!process) continue;
    CloseHandle(process);
    ++openable;
  }
  WTSFreeMemory(list);
  return openable;
}

}  // namespace karvo
