// Toolhelp snapshots of the running processes and threads, copied out so
// that callers walk plain vectors and the snapshot handle is always closed.
#pragma once

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::win {

struct ProcessRecord {
  DWORD pid = 0;
  DWORD parent_pid = 0;
  std::string exe_name;  // the file-name field up to its first NUL, UTF-8
};

struct ThreadRecord {
  DWORD thread_id = 0;
  DWORD owner_pid = 0;
  LONG base_priority = 0;
};

// All processes in snapshot order; empty when no snapshot could be taken.
inline std::vector<ProcessRecord> SnapshotProcesses() {
  std::vector<ProcessRecord> out;
  UniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return out;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snap.Get(), &entry); ok;
       ok = Process32NextW(snap.Get(), &entry)) {
    ProcessRecord r;
    r.pid = entry.th32ProcessID;
    r.parent_pid = entry.th32ParentProcessID;
    const wchar_t* name_end =
        std::find(std::begin(entry.szExeFile), std::end(entry.szExeFile), L'\0');
    r.exe_name = Utf8(
        std::wstring_view(entry.szExeFile, static_cast<size_t>(name_end - entry.szExeFile)));
    out.push_back(std::move(r));
    entry.dwSize = sizeof entry;
  }
  return out;
}

// The system's threads in snapshot order, at most `limit` of them.
inline std::vector<ThreadRecord> SnapshotThreads(size_t limit = static_cast<size_t>(-1)) {
  std::vector<ThreadRecord> out;
  UniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snap) return out;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Thread32First(snap.Get(), &entry); ok && out.size() < limit;
       ok = Thread32Next(snap.Get(), &entry)) {
    out.push_back({entry.th32ThreadID, entry.th32OwnerProcessID, entry.tpBasePri});
    entry.dwSize = sizeof entry;
  }
  return out;
}

// Process identifiers from EnumProcesses, growing the buffer until the list
// fits; empty when the call fails.
inline std::vector<DWORD> EnumerateProcessIds() {
  constexpr size_t kMaxIds = size_t{1} << 20;
  std::vector<DWORD> ids(32);
  for (;;) {
    DWORD bytes = 0;
    const DWORD size = static_cast<DWORD>(ids.size() * sizeof(DWORD));
    if (!EnumProcesses(ids.data(), size, &bytes)) return {};
    if (bytes < size || ids.size() >= kMaxIds) {
      ids.resize(std::min<size_t>(bytes / sizeof(DWORD), ids.size()));
      return ids;
    }
    ids.resize(ids.size() * 2);
  }
}

// The size the system gives for its list of processes and threads, asked
// without the list: it changes when a process (or a thread) starts or ends,
// and asking costs far less than a snapshot (which also gathers each
// process's memory and each thread's times). 0 when it cannot be asked;
// the caller then takes snapshots as before.
inline ULONG ProcessListSize() {
  using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  static const Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return 0;
  constexpr int kSystemProcessInformation = 5;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
  ULONG probe = 0, needed = 0;
  return query(kSystemProcessInformation, &probe, sizeof probe, &needed) == kInfoLengthMismatch
             ? needed
             : 0;
}

}  // namespace karvo::win
