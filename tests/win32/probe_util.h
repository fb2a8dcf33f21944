// Starting and watching probe processes (process_probe.exe copied under
// names chosen by a test, in any script). Every probe a test starts is ended when the
// ProbeSet goes away, through the handle or, for a probe's child, by its
// PID after checking that it still runs the expected executable.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace karvo::test {

// The same path or name, compared without regard to case in any script
// (CompareStringW with the invariant locale).
bool SamePathText(const std::string& a, const std::string& b);

struct Heartbeat {
  DWORD pid = 0;
  unsigned long count = 0;  // 0: nothing written yet
};

Heartbeat ReadHeartbeat(const std::string& path);

class ProbeSet {
 public:
  ProbeSet() = default;
  ProbeSet(const ProbeSet&) = delete;
  ProbeSet& operator=(const ProbeSet&) = delete;
  ~ProbeSet();

  struct Probe {
    std::string exe;
    std::string heartbeat;
    DWORD pid = 0;
    HANDLE process = nullptr;  // owned by the set; null for a probe's child
  };

  // Copies process_probe.exe to `exe` (full path), starts it and waits for
  // its first heartbeat. With `child_exe` set, the probe first starts that
  // (also a copy made here) as its child. `appended` is written after the
  // copy's last byte (a program still runs with data behind it). Returns
  // nullptr on failure.
  Probe* Start(const std::string& exe, const std::string& child_exe = "",
               const std::string& appended = "");
  // Starts `exe`, a probe the caller has put in place (a copy of
  // process_probe.exe or a program built like it), as Start does.
  Probe* Launch(const std::string& exe, const std::string& child_exe = "");
  // The child started by `parent` (valid after Start with a child).
  Probe* ChildOf(const Probe* parent);

  static bool CopyProbe(const std::string& exe);

 private:
  std::vector<std::unique_ptr<Probe>> probes_;
  std::vector<std::pair<const Probe*, Probe*>> children_;
};

// True when the probe's heartbeat keeps going over `window_ms`.
bool MakesProgress(const ProbeSet::Probe& probe, DWORD window_ms = 300);
// The executables of the probes whose heartbeat stands still over one
// shared `window_ms` (empty when all of them go on).
std::vector<std::string> StalledProbes(const std::vector<const ProbeSet::Probe*>& probes,
                                       DWORD window_ms = 300);
// True when the process has ended within `timeout_ms` (checked through the
// handle when there is one, else by PID).
bool HasEnded(const ProbeSet::Probe& probe, DWORD timeout_ms = 3000);

}  // namespace karvo::test
