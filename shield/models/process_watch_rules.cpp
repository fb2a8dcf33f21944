/*
 * Decision rules for the process and Explorer watchers, taken from plain snapshots and flags
 * instead of from the system. CompareProcessLists yields started and ended lists. PlanNewProcesses
 * reads those lists against the current table to choose the second instances to hold and the
 * sweeps to run. ModulesToRead filters paths through a caller-owned set that is kept across
 * sweeps, and the two tick planners map one tick's state to a plan.
 */
#include "shield/models/process_watch_rules.h"

#include <algorithm>
#include <array>
#include <map>

#include "core/path_text.h"
#include "remedy/critical_processes.h"
#include "shield/models/file_check_rules.h"

namespace karvo {

namespace {

bool IsSvchost(std::string_view name) { return UpperContains(name, "SVCHOST.EXE"); }

}  // namespace

ProcessListChanges CompareProcessLists(const std::vector<ProcessSnapshotEntry>& previous,
                                       const std::vector<ProcessSnapshotEntry>& current) {
  // Both maps are keyed by PID, so a duplicate PID in one snapshot keeps only its last name. A
  // reused PID lands in both lists: if PID 900 was NOTEPAD.EXE and is now CALC.EXE, then CALC.EXE
  // is started and NOTEPAD.EXE is ended.
  std::map<uint32_t, std::string> before, now;
  for (const auto& p : previous) before[p.pid] = ToUpperAscii(p.name);
  for (const auto& c : current) now[c.pid] = ToUpperAscii(c.name);
  ProcessListChanges changes;
  for (const auto& c : current) {
    auto it = before.find(c.pid);
    if (it == before.end() || it->second != ToUpperAscii(c.name)) changes.started.push_back(c);
  }
  for (const auto& p : previous) {
    auto it = now.find(p.pid);
    if (it == now.end() || it->second != ToUpperAscii(p.name)) changes.ended.push_back(p);
  }
  return changes;
}

int CountOtherInstances(const std::vector<ProcessSnapshotEntry>& table, std::string_view name,
                        uint32_t pid) {
  // Entries with `pid` itself are excluded, so a table holding only the new process gives 0.
  const std::string wanted = ToUpperAscii(name);
  return static_cast<int>(std::count_if(table.begin(), table.end(), [&](const auto& e) {
    return e.pid != pid && ToUpperAscii(e.name) == wanted;
  }));
}

std::optional<size_t> LastInstanceIndex(const std::vector<ProcessSnapshotEntry>& table,
                                        std::string_view name) {
  const std::string wanted = ToUpperAscii(name);
  std::optional<size_t> last;
  for (size_t i = 0; i < table.size(); ++i)
    if (ToUpperAscii(table[i].name) == wanted) last = i;
  return last;
}

bool IsSessionProcessName(std::string_view name) {
  static constexpr std::array<std::string_view, 11> kSession = {
      "EXPLORER.EXE", "SVCHOST.EXE", "CONHOST.EXE",  "DWM.EXE",      "TASKHOST.EXE",
      "SPOOLSV.EXE",  "LSM.EXE",     "WINEDEVICE.EXE", "PLUGPLAY.EXE", "RPCSS.EXE",
      "CTFMON.EXE"};
  std::string upper = ToUpperAscii(name);
  // Only the part after the last slash or backslash is compared, so C:\Windows\explorer.exe
  // matches.
  if (size_t slash = upper.find_last_of("\\/"); slash != std::string::npos) upper.erase(0, slash + 1);
  return std::find(kSession.begin(), kSession.end(), upper) != kSession.end();
}

NewProcessPlan PlanNewProcesses(const ProcessListChanges& changes,
                                const std::vector<ProcessSnapshotEntry>& table, uint32_t self_pid) {
  NewProcessPlan plan;
  for (const auto& s : changes.started) {
    // This is counted before the svchost.exe skip, so those starts still count a quarantine run.
    ++plan.quarantine_runs;
    if (IsSvchost(s.name)) continue;
    plan.full_check = true;
    plan.list_processes_once = true;
    // At least one other PID must run the same name for this start to be a second instance.
    if (CountOtherInstances(table, s.name, s.pid) < 1) continue;
    // Names of Windows' session processes and of the program are held like
    // any other: the deny list spares the real ones by where their image
    // lies when they would be suspended.
    if (IsSessionProcessName(s.name) || s.pid == self_pid || s.pid == kIdleProcessId ||
        s.pid == kSystemProcessId)
      continue;
    plan.hold.push_back(s);
  }
  for (const auto& e : changes.ended) {
    ++plan.quarantine_runs;
    if (IsSvchost(e.name)) continue;
    plan.sweep_modules = true;
    plan.list_processes_once = true;
  }
  if (!plan.hold.empty()) plan.sweep_modules = true;
  return plan;
}

HeldInstanceOutcome DecideHeldInstance(InstanceCheck check) {
  return check == InstanceCheck::kThreat ? HeldInstanceOutcome::kEnd : HeldInstanceOutcome::kResume;
}

std::vector<std::string> ModulesToRead(const std::vector<std::string>& loaded,
                                       std::set<std::string>& seen) {
  std::vector<std::string> out;
  for (const std::string& raw : loaded) {
    std::string path = TrimBlanks(raw);
    if (path.empty()) continue;
    // The key is trimmed and upper-cased, but the returned path keeps its own case.
    if (!seen.insert(ToUpperAscii(path)).second) continue;
    out.push_back(std::move(path));
  }
  return out;
}

ProcRefPlan PlanProcRefTick(const ProcRefState& state) {
  ProcRefPlan plan;
  plan.quarantine_rows = state.auto_quarantine_box;
  // Deletion needs the box ticked and the option text to be exactly "1".
  plan.delete_detections = state.auto_quarantine_box && state.autoqua == "1";
  plan.end_startup_phase = state.startup_phase;
  plan.startup_delete_detections = state.startup_phase && state.autoqua == "1";
  plan.warning_popup = state.beep_played != 0;
  return plan;
}

std::string ShownPath(std::string_view address_text) {
  // Without a NUL, find gives npos and the whole text is kept.
  return std::string(address_text.substr(0, address_text.find('\0')));
}

std::string FolderFromBreadcrumb(std::string_view toolbar_text) {
  const std::string text = ShownPath(toolbar_text);
  auto is_drive_path = [](std::string_view s) {
    return s.size() >= 2 && s[1] == ':' &&
           ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  };
  if (is_drive_path(text) || text.rfind("\\\\", 0) == 0) return text;
  // Each ": " is tried in turn. In "Address: C:\Data" the first one, at index 7, leaves "C:\Data".
  // If no drive or UNC path follows any label, the result is empty.
  for (size_t at = text.find(": "); at != std::string::npos; at = text.find(": ", at + 1)) {
    std::string_view rest = std::string_view(text).substr(at + 2);
    if (is_drive_path(rest) || rest.rfind("\\\\", 0) == 0) return std::string(rest);
  }
  return {};
}

ExplorerTickPlan PlanExplorerTick(const ExplorerTickInput& in) {
  ExplorerTickPlan plan;
  if (!in.shield_active) return plan;
  plan.read = true;
  if (in.path.empty()) return plan;
  // This is set before the later gates, and they do not undo it.
  plan.housekeeping = !in.fixed_drive;
  if (!in.watched || !in.size_ok) return plan;
  if (!WithinRealTimeNameLimit(in.path)) return plan;
  if (in.own_or_boot) return plan;
  // The comparison ignores case, so the folder last checked is not checked again.
  plan.check_folder = ToUpperAscii(in.path) != ToUpperAscii(in.last_checked);
  return plan;
}

}  // namespace karvo
