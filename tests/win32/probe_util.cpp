/*
 * Starts copies of the probe executable, keeps each one as a Probe owned by a ProbeSet, and reads
 * the "<pid> <count>" heartbeat files the probes rewrite to tell whether they still run. Launch
 * builds a quoted command line, creates the process and then polls its heartbeat until the PID
 * written there matches. A child's PID is learned only from its own heartbeat, so a child Probe
 * has no handle and is later reached by PID. The destructor ends every recorded probe and then
 * deletes every heartbeat file. MakesProgress, StalledProbes and HasEnded compare counts across a
 * sleep, or wait on the process.
 */
#include "tests/win32/probe_util.h"

#include <cstdio>

#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/module_files.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Polls every 20 ms until a count above zero parses, which with the 10000 ms default is up to 500
// reads. On timeout it returns a zeroed Heartbeat, so a caller comparing the pid sees 0.
Heartbeat WaitForHeartbeat(const std::string& path, DWORD timeout_ms = 10000) {
  for (DWORD waited = 0; waited < timeout_ms; waited += 20) {
    Heartbeat beat = ReadHeartbeat(path);
    if (beat.count > 0) return beat;
    Sleep(20);
  }
  return {};
}

// An empty path, when the module name cannot be read, counts as no match. A PID now held by
// another program reports another path and is left running.
bool RunsExecutable(HANDLE process, const std::string& exe) {
  const std::string path = win::ProcessModuleFileName(process);
  return !path.empty() && SamePathText(path, exe);
}

}  // namespace

bool SamePathText(const std::string& a, const std::string& b) {
  // Length -1 marks both strings as null-terminated; the invariant locale makes the case folding
  // the same on every machine.
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, win::Wide(a).c_str(), -1,
                        win::Wide(b).c_str(), -1) == CSTR_EQUAL;
}

Heartbeat ReadHeartbeat(const std::string& path) {
  Heartbeat beat;
  // Sharing read, write and delete lets this read go on while the probe holds the file open for
  // writing, and lets the file be deleted meanwhile.
  HANDLE file = CreateFileW(win::WidePath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return beat;
  // One byte less than the buffer is read, so the zeroed array stays null-terminated for sscanf.
  char text[64] = {};
  DWORD n = 0;
  ReadFile(file, text, sizeof text - 1, &n, nullptr);
  CloseHandle(file);
  unsigned long pid = 0, count = 0;
  // Both numbers must parse; an empty or unparsable file leaves pid and count at 0, which callers
  // read as no heartbeat yet.
  if (std::sscanf(text, "%lu %lu", &pid, &count) == 2) {
    beat.pid = static_cast<DWORD>(pid);
    beat.count = count;
  }
  return beat;
}

bool ProbeSet::CopyProbe(const std::string& exe) {
  return win::CopyFileTo(TestBinFolder() + "\\process_probe.exe", exe, false);
}

ProbeSet::Probe* ProbeSet::Start(const std::string& exe, const std::string& child_exe,
                                 const std::string& appended) {
  if (!CopyProbe(exe)) return nullptr;
  // The whole copy is read back and written again with the extra bytes at its end, before launch,
  // so the started image carries them.
  if (!appended.empty()) {
    std::string bytes;
    if (!ReadBytes(exe, bytes) || !WriteBytes(exe, bytes + appended)) return nullptr;
  }
  return Launch(exe, child_exe);
}

ProbeSet::Probe* ProbeSet::Launch(const std::string& exe, const std::string& child_exe) {
  auto probe = std::make_unique<Probe>();
  probe->exe = exe;
  // The heartbeat sits beside the executable: D:\x\a.exe writes D:\x\a.exe.hb.
  probe->heartbeat = exe + ".hb";
  std::string line = Quoted(exe) + " " + Quoted(probe->heartbeat);
  std::unique_ptr<Probe> child;
  if (!child_exe.empty()) {
    // The child's copy must exist before the parent starts, as the parent starts the child at once
    // from its command line.
    if (!CopyProbe(child_exe)) return nullptr;
    child = std::make_unique<Probe>();
    child->exe = child_exe;
    child->heartbeat = child_exe + ".hb";
    line += " " + Quoted(child_exe) + " " + Quoted(child->heartbeat);
  }
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::wstring wide_line = win::Wide(line);
  // The line goes through data(), a writable buffer, since CreateProcessW may modify the
  // command-line text.
  if (!CreateProcessW(win::Wide(exe).c_str(), wide_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &si, &pi))
    return nullptr;
  CloseHandle(pi.hThread);
  probe->pid = pi.dwProcessId;
  probe->process = pi.hProcess;
  Probe* started = probe.get();
  // The set owns the probe before the heartbeat wait, so a probe that never reports is still ended
  // by the destructor.
  probes_.push_back(std::move(probe));
  // Comparing the written PID with the created one rejects a heartbeat file left at that path by
  // an earlier process.
  if (WaitForHeartbeat(started->heartbeat).pid != started->pid) return nullptr;
  if (child) {
    // If the child never reports, its Probe is dropped here and the set neither records nor ends
    // it.
    child->pid = WaitForHeartbeat(child->heartbeat).pid;
    if (child->pid == 0) return nullptr;
    children_.emplace_back(started, child.get());
    probes_.push_back(std::move(child));
  }
  return started;
}

ProbeSet::Probe* ProbeSet::ChildOf(const Probe* parent) {
  for (auto& [p, c] : children_) {
    if (p == parent) return c;
  }
  return nullptr;
}

ProbeSet::~ProbeSet() {
  for (auto& probe : probes_) {
    if (probe->process != nullptr) {
      TerminateProcess(probe->process, 1);
      WaitForSingleObject(probe->process, 3000);
      CloseHandle(probe->process);
    } else if (probe->pid != 0) {
      // The query and read rights serve RunsExecutable, which reads the module path before
      // anything is ended.
      HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION |
                                       PROCESS_VM_READ | SYNCHRONIZE,
                                   FALSE, probe->pid);
      if (process != nullptr) {
        if (RunsExecutable(process, probe->exe)) {
          TerminateProcess(process, 1);
          WaitForSingleObject(process, 3000);
        }
        CloseHandle(process);
      }
    }
  }
  // The heartbeat files go with their probes: one left in a drive's root
  // would be a file a later test finds there (an inserted drive, to the
  // program's sweep).
  for (auto& probe : probes_) DeleteFileW(win::WidePath(probe->heartbeat).c_str());
}

bool MakesProgress(const ProbeSet::Probe& probe, DWORD window_ms) {
  // A probe that has not written reads 0 at both reads and so does not count as progress.
  unsigned long before = ReadHeartbeat(probe.heartbeat).count;
  Sleep(window_ms);
  return ReadHeartbeat(probe.heartbeat).count > before;
}

std::vector<std::string> StalledProbes(const std::vector<const ProbeSet::Probe*>& probes,
                                       DWORD window_ms) {
  std::vector<unsigned long> before;
  for (const ProbeSet::Probe* probe : probes) before.push_back(ReadHeartbeat(probe->heartbeat).count);
  Sleep(window_ms);
  std::vector<std::string> stalled;
  for (size_t i = 0; i < probes.size(); ++i) {
    // A file that no longer parses reads 0 and counts as stalled, as does an unchanged count.
    if (ReadHeartbeat(probes[i]->heartbeat).count <= before[i]) stalled.push_back(probes[i]->exe);
  }
  return stalled;
}

bool HasEnded(const ProbeSet::Probe& probe, DWORD timeout_ms) {
  if (probe.process != nullptr) {
    return WaitForSingleObject(probe.process, timeout_ms) == WAIT_OBJECT_0;
  }
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, probe.pid);
  // When the PID cannot be opened the process is taken as ended.
  if (process == nullptr) return true;
  bool ended = WaitForSingleObject(process, timeout_ms) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

}  // namespace karvo::test
