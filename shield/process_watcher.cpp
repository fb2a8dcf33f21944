#include "shield/process_watcher.h"

#include <windows.h>

#include <algorithm>

#include "core/path_text.h"
#include "remedy/guarded_process.h"
#include "remedy/memory_booster.h"
#include "remedy/process_control.h"
#include "remedy/process_rules.h"
#include "winapi/file_api.h"
#include "winapi/module_files.h"
#include "winapi/process_snapshot.h"
#include "winapi/system_folders.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {

namespace {

// The memory booster's allocation step of each tick, in bytes.
constexpr int32_t kWatcherAllocation = 16;
// Room for the modules of one process (EnumProcessModules).
constexpr size_t kModuleRoom = 1024;

// A file as far as the per-file check's verdict can change: its path, size
// and last write.
std::string FileStamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(win::Wide(path).c_str(), GetFileExInfoStandard, &data)) return {};
  return ToUpperAscii(path) + "|" + std::to_string(data.nFileSizeLow) + "|" +
         std::to_string(data.ftLastWriteTime.dwLowDateTime) + "|" +
         std::to_string(data.ftLastWriteTime.dwHighDateTime);
}

bool UsablePath(const std::string& path) {
  return !path.empty() && path[0] != '\\' && path != "SYSTEM" && win::Exists(path);
}

}  // namespace

ProcessWatcher::ProcessWatcher(ShieldHost& host, ShieldModel& shield,
                               RealTimeFileCheck& file_check, DriveHousekeeping& housekeeping)
    : host_(host), shield_(shield), file_check_(file_check), housekeeping_(housekeeping) {}

std::vector<ProcessSnapshotEntry> ProcessWatcher::Snapshot() {
  std::vector<ProcessSnapshotEntry> out;
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    if (r.pid == 0) continue;  // the idle process
    out.push_back({r.pid, r.exe_name});
  }
  return out;
}

void ProcessWatcher::Check_activitiproc() {
  previous_ = Snapshot();
  baseline_pending_ = false;
  checked_files_.clear();
  shield_.scanned = 0;
  FullCheck(true);
}

void ProcessWatcher::Check_activitiprocess() { FullCheck(false); }

void ProcessWatcher::FullCheck(bool at_start) {
  if (in_full_check_) return;
  in_full_check_ = true;
  for (const RunningProcess& p : RefreshRunningList()) {
    if (!shield_.process_watch_on) break;
    CheckProgram(p, at_start);
  }
  in_full_check_ = false;
}

void ProcessWatcher::CheckProgram(const RunningProcess& p, bool at_start) {
  ++shield_.scanned;
  host_.YieldOnce();
  if (p.pid == GetCurrentProcessId() || !UsablePath(p.path)) return;
  // A file judged before and not changed since is no new finding.
  const std::string stamp = FileStamp(p.path);
  if (!stamp.empty() && !checked_files_.insert(stamp).second) return;
  uint32_t pid = p.pid;
  // A file the signature records named was handled and reported there.
  if (file_check_.CheckRunningFile(p.path, pid)) return;
  // A walk stopped by a closed warning judged nothing: look again next time.
  if (!shield_.rtp_continue) checked_files_.erase(stamp);
  if (!at_start) {
    shield_.path_text = p.path;
    file_check_.tmrGetAddExplo2Timer(p.path, true);
  }
}

void ProcessWatcher::CheckStartedPrograms(const std::vector<ProcessSnapshotEntry>& started,
                                          const std::vector<ProcessSnapshotEntry>& held) {
  in_full_check_ = true;
  std::set<std::string> walked;
  for (const ProcessSnapshotEntry& e : started) {
    if (!shield_.process_watch_on) break;
    const bool is_held = std::any_of(held.begin(), held.end(),
                                     [&](const ProcessSnapshotEntry& h) { return h.pid == e.pid; });
    if (is_held) continue;
    // ("SYSTEM" when the path cannot be read: not usable, so not checked.)
    const std::string path = NormalizeProcessPath(ProcessPathById(e.pid), win::WindowsDirectory());
    CheckProgram({path, e.pid}, false);
    // Then the files beside it, once per folder in a comparison.
    if (!UsablePath(path) || !shield_.process_watch_on) continue;
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    if (!walked.insert(ToUpperAscii(folder)).second) continue;
    shield_.rtp_halt = false;
    file_check_.ScanProcessFolder(folder);
  }
  in_full_check_ = false;
}

bool ProcessWatcher::ProcessListMayHaveChanged() {
  // The list's size moves with every process that starts or ends; the
  // longest interval covers one ending as another of the same size starts.
  const ULONG size = win::ProcessListSize();
  const bool changed = size == 0 || size != list_size_;
  list_size_ = size;
  return snapshot_gate_.Due(changed, GetTickCount());
}

void ProcessWatcher::CompareProcessLists() {
  std::vector<ProcessSnapshotEntry> current = Snapshot();
  table_.assign(current.begin(),
                current.begin() + static_cast<std::ptrdiff_t>(std::min(current.size(), kProcessTableSlots)));
  shield_.processes = static_cast<int>(current.size());
  // A full check under way (this comparison runs inside its message
  // pumping) would skip the new programs: they wait for the next tick,
  // which takes a snapshot whatever the list's size says.
  if (in_full_check_) {
    list_size_ = 0;
    return;
  }
  if (baseline_pending_ || !shield_.process_watch_on) {
    baseline_pending_ = false;
    previous_ = std::move(current);
    return;
  }
  const ProcessListChanges changes = karvo::CompareProcessLists(previous_, current);
  previous_ = std::move(current);
  if (changes.started.empty() && changes.ended.empty()) return;

  // The full table (not only its first slots) decides the instances.
  const NewProcessPlan plan = PlanNewProcesses(changes, previous_, GetCurrentProcessId());
  // A second instance waits, suspended, until its file is judged.
  std::vector<ProcessSnapshotEntry> held;
  for (const ProcessSnapshotEntry& e : plan.hold)
    if (SuspendThreadsUnlessCritical(e.pid)) held.push_back(e);

  for (const ProcessSnapshotEntry& e : changes.started) unswept_.push_back(e.pid);

  // The new programs first, so that a threat is ended before the slower
  // walks over everything that runs; their files are judged once, so the
  // full check passes over them.
  if (plan.full_check) CheckStartedPrograms(changes.started, held);
  for (const ProcessSnapshotEntry& e : held) HoldAndCheck(e);
  const bool auto_quarantine = host_.OptionCopies().auto_quarantine;
  const bool delete_after = host_.Settings().autoqua == "1";
  if (plan.full_check) Check_activitiprocess();
  if (auto_quarantine && plan.quarantine_runs > 0) {
    host_.QuarantineShieldRows();
    if (delete_after) host_.DeleteShieldDetections();
  }
  if (plan.sweep_modules) SweepModules();
}

void ProcessWatcher::HoldAndCheck(const ProcessSnapshotEntry& entry) {
  const std::string path = ProcessPathById(entry.pid);
  InstanceCheck check = InstanceCheck::kFileMissing;
  if (UsablePath(path)) {
    uint32_t pid = entry.pid;
    const bool threat = file_check_.CheckRunningFile(path, pid);
    // A walk stopped (shield off, a warning closed meanwhile) judged nothing.
    check = threat ? InstanceCheck::kThreat
                   : shield_.rtp_continue ? InstanceCheck::kClean : InstanceCheck::kCheckFailed;
  }
  if (DecideHeldInstance(check) == HeldInstanceOutcome::kEnd) {
    EndCheckedProcess(entry.pid, path);  // already ended by the check, normally
  } else {
    ResumeProcessThreads(entry.pid);
  }
}

void ProcessWatcher::SweepModules() {
  // Reading another process's module list is slow (under Wine, some
  // milliseconds a process): the programs started since the last sweep are
  // read each time, every process on the longest interval.
  std::vector<DWORD> pids;
  if (all_modules_gate_.Due(false, GetTickCount())) {
    pids = win::EnumerateProcessIds();
  } else {
    pids.assign(unswept_.begin(), unswept_.end());
  }
  unswept_.clear();
  std::vector<std::string> loaded;
  for (DWORD pid : pids) {
    win::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process) continue;
    for (HMODULE module : win::ProcessModules(process.Get(), kModuleRoom))
      loaded.push_back(win::ProcessModuleFileName(process.Get(), module));
  }
  const std::vector<std::string> fresh = ModulesToRead(loaded, modules_seen_);
  if (fresh.empty()) return;
  // What follows each new module would find the same the second time: it
  // runs once per sweep that met new modules. The start-up values (an
  // injected module's start-up entry), the "Watermark.exe" decoy (into the
  // quarantine, not erased), the memory booster's start step.
  host_.RunStartupEntryWatch();
  SuspiciousStartupValues();
  housekeeping_.WatermarkRemovalInFolder(false);
  host_.StartFreeMem();
  for (const std::string& path : fresh) {
    if (!shield_.Active()) return;
    host_.YieldOnce();
    shield_.path_text = path;
    file_check_.tmrGetAddExplo2Timer(path, true);
  }
}

void ProcessWatcher::SuspiciousStartupValues() {
  const std::string opend = host_.Settings().opend;
  // Each flagged value's own program, never the process that happened to
  // be looked at.
  for (const std::string& image : host_.CheckImpostorStartupNames()) EndImagePerOption(image, opend);
}

void ProcessWatcher::tmrProcRefTimer() {
  // A tick that pumps messages lets later ticks run inside it: they wait,
  // and the tick after them takes a snapshot whatever the list's size says
  // (meanwhile one program may have ended as another of the same size
  // started).
  if (in_tick_) {
    list_size_ = 0;
    return;
  }
  in_tick_ = true;
  if (!shield_.Active()) {
    in_tick_ = false;
    return;
  }
  if (ProcessListMayHaveChanged()) CompareProcessLists();
  if (!places_) places_ = std::make_unique<WatchedPlaces>(host_.ProgramFolder());
  if (places_->DriveRootsDue()) housekeeping_.ProcessWatcherPass();

  ProcRefState state;
  state.auto_quarantine_box = host_.OptionCopies().auto_quarantine;
  state.autoqua = host_.Settings().autoqua;
  state.startup_phase = host_.StartupPhase();
  state.beep_played = host_.DetectionAlertPending() ? -1 : 0;
  const ProcRefPlan plan = PlanProcRefTick(state);
  if (plan.quarantine_rows) host_.QuarantineShieldRows();
  if (plan.delete_detections) host_.DeleteShieldDetections();
  if (places_->StartupKeysDue()) {
    host_.RunStartupEntryWatch();
    SuspiciousStartupValues();
  }
  if (places_->ProgramFolderDue()) housekeeping_.ProgramFolderStrays();
  if (plan.end_startup_phase) {
    host_.EndStartupPhase();
    file_check_.tmrGetAddExplo2Timer("", false);  // starts the Explorer watcher
    if (plan.startup_delete_detections) host_.DeleteShieldDetections();
  }
  Malloc(kWatcherAllocation);
  if (plan.warning_popup) {
    host_.ShowStatusWarning(kWarningHeading, {kWarningLines[0], kWarningLines[1], kWarningLines[2]});
    host_.ClearDetectionAlert();
  }
  in_tick_ = false;
}

}  // namespace karvo
