#include "shell/program/periodic_sweep.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "detect/heuristic_label.h"
#include "remedy/drive_sweep.h"
#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "remedy/hygiene_rules.h"
#include "remedy/mod_registry.h"
#include "remedy/process_control.h"
#include "remedy/process_sweep.h"
#include "scan/registry_listing.h"
#include "scan/registry_repair_rules.h"
#include "scan/walker_rules.h"
#include "shell/models/main_window_reports.h"
#include "shell/models/startup_rules.h"
#include "shell/program/program.h"
#include "shell/program/self_repair.h"
#include "shell/program/settings_store_win.h"
#include "ui/message_loop.h"
#include "winapi/change_watch.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/process_snapshot.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

// How long a drive that cannot be watched, a drive's pending decision and
// work that failed wait before they are looked at again.
constexpr DWORD kRecheckMs = 1000;
// The size of the process list is asked at the process watcher's interval
// (kProcessPollMs) while the process sweep or an impostor's end needs it,
// and the processes are swept when it moved or at the longest interval.
constexpr DWORD kProcessLongestMs = 1000;
// The status label blinks as it did on every tenth tick of a 15 ms timer
// (the period the sweep's 5 ms window timer got on XP to 7).
constexpr DWORD kBlinkMs = 150;
// The shield's findings waiting for the automatic quarantine.
constexpr DWORD kShieldRowsMs = 50;

// The files of a root's own listing (no sub-folders).
uint64_t CountRootFiles(const std::string& root) {
  uint64_t count = 0;
  for (const win::FoundFile& found : win::FolderEntries(root))
    if (!found.IsFolder()) ++count;
  return count;
}

// The index of a drive ("E:") in the cleaned drives' list, or -1.
int DriveIndex(const std::string& drive) {
  for (size_t i = 0; i < kCleanedDrives.size(); ++i)
    if (drive.size() >= 2 && kCleanedDrives[i][0] == drive[0]) return static_cast<int>(i);
  return -1;
}

void MakeReadOnly(const std::string& path) {
  const DWORD attributes = win::Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return;
  win::SetAttributes(path, FILE_ATTRIBUTE_READONLY);
}

// Milliseconds until `interval` has passed since `since` (0 when it has).
DWORD Remaining(DWORD since, DWORD interval, DWORD now) {
  const DWORD passed = now - since;
  return passed >= interval ? 0 : interval - passed;
}

// Splits a sweep's wall time among its steps.
class StepClock {
 public:
  explicit StepClock(uint64_t* totals) : totals_(totals) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&last_);
  }
  // The time since the last lap goes to `step`.
  void Lap(int step) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (frequency_.QuadPart > 0)
      totals_[step] += static_cast<uint64_t>((now.QuadPart - last_.QuadPart) * 1000000 /
                                             frequency_.QuadPart);
    last_ = now;
  }

 private:
  uint64_t* totals_;
  LARGE_INTEGER frequency_{}, last_{};
};

bool SweepHoldAsked() {
  wchar_t value[64] = L"";
  const DWORD length = GetEnvironmentVariableW(kSweepHoldVariable, value, std::size(value));
  return length > 0 && length < std::size(value) &&
         std::wstring_view(value, length) == std::wstring_view(kSweepHoldValue);
}

HKEY RootHandle(uint32_t root) {
  return root == kRootCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// The keys the sweep watches, each once: the options', the start-up
// entries' and the impostor names' keys overlap (the user's Run key is all
// three), and a view asked for by name may be the process's own.
class KeyWatches {
 public:
  // The watch of `path` under `root` in `view` (0: the process's own);
  // its index.
  size_t Of(HKEY root, const std::string& path, REGSAM view) {
    // The user's keys are one in both views; the process's own view by
    // name is its default.
    const REGSAM own = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    if (root == HKEY_CURRENT_USER || view == own) view = 0;
    std::string upper;
    for (char c : path) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i].root == root && keys_[i].path == upper && keys_[i].view == view) return i;
    keys_.push_back({root, upper, view,
                     std::make_unique<win::KeyWatch>(root, win::Wide(path), view)});
    changed_.push_back(false);
    return keys_.size() - 1;
  }
  // Asks every watch once (each arms its next notification).
  void Take(bool quiet) {
    for (size_t i = 0; i < keys_.size(); ++i) changed_[i] = keys_[i].watch->Changed(quiet);
  }
  bool Changed(size_t index) const { return changed_[index]; }
  bool AnyChanged(const std::vector<size_t>& indexes) const {
    return std::any_of(indexes.begin(), indexes.end(), [this](size_t i) { return changed_[i]; });
  }
  void AddHandles(std::vector<HANDLE>& handles) const {
    for (const Key& key : keys_) handles.push_back(key.watch->Handle());
  }
  size_t size() const { return keys_.size(); }

 private:
  struct Key {
    HKEY root;
    std::string path;
    REGSAM view;
    std::unique_ptr<win::KeyWatch> watch;
  };
  std::vector<Key> keys_;
  std::vector<bool> changed_;
};

}  // namespace

struct PeriodicSweep::Watches {
  Watches() {
    options = keys.Of(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0);
    for (const StartupKeyRef& key : kLabelStartupKeys)
      startup.push_back(keys.Of(RootHandle(key.root), std::string(key.subkey), 0));
    // The impostor names' keys in each registry view the Run-value name
    // check reads (both on 64-bit Windows).
    for (const scan::ImpostorStartupName& entry : scan::kImpostorStartupNames) {
      for (uint32_t view_root : ViewRoots(entry.root, scan::SystemRegistryViews())) {
        const size_t index = keys.Of(RootHandle(RegistryBaseRoot(view_root)),
                                     std::string(entry.key), ModRegistry::ViewAccess(view_root));
        if (std::find(impostor.begin(), impostor.end(), index) == impostor.end())
          impostor.push_back(index);
      }
    }
  }
  // Every key watched, once each, and which of them each step reads.
  KeyWatches keys;
  size_t options = 0;
  std::vector<size_t> startup;
  std::vector<size_t> impostor;
  // The program folder: the launcher, the executable and its backup, the
  // own files' attributes and the folder guard look at nothing else.
  win::FolderWatch program_folder;
  // The fixed drives' roots (by letter index from C:).
  std::array<win::FolderWatch, kCleanedDrives.size()> roots;
  // Fixed roots changed since the last sweep (bit by letter index from C:),
  // and whether no watched handle was signalled at the sweep's start.
  uint32_t roots_changed = 0;
  bool quiet = false;
  // Other drives' roots: their file counts, counted again when the root
  // changed, and a second on for a root that cannot be watched.
  std::array<win::FolderWatch, kCleanedDrives.size()> other_roots;
  std::array<uint64_t, kCleanedDrives.size()> root_files{};
  std::array<DWORD, kCleanedDrives.size()> counted_at{};
  std::array<bool, kCleanedDrives.size()> counted{};
  // The set of drives and their types, asked at the first sweep and again
  // when a drive comes or goes (the device-arrival message).
  bool drives_changed = true;
  DWORD drive_mask = 0;
  std::array<unsigned, 26> drive_types{};
  // The drive step looks again a second on: a drive that cannot be
  // watched, a drive whose files wait for start-up or a scan to end, a
  // blocker or decoy that could not be put in place.
  bool drives_recheck = false;
  DWORD drives_looked_at = 0;
  bool retry = false;
  // The temporary folders the options name, and a watch of each.
  std::vector<std::string> temp_folders;
  std::vector<std::unique_ptr<win::FolderWatch>> temp_watches;
  bool temp_folders_known = false;
  // The worm's decoy folder, or while it is missing its parent (its
  // creation is a change there).
  win::FolderWatch watermark;
  std::string watermark_target;
  // The size of the process list at the last poll, and when it was asked.
  unsigned long process_list_size = 0;
  DWORD process_polled_at = 0;
  bool process_polled = false;
  DWORD processes_swept_at = 0;
  bool processes_swept = false;
  // This sweep's answer of ProcessesDue.
  bool processes_due = false;
  // The status blink's last step.
  DWORD blinked_at = 0;
  // The file threats counted at the last sweep (the shield's findings for
  // the automatic quarantine).
  size_t file_threats = 0;
  // When the last sweep ended.
  DWORD swept_at = 0;
  // The images whose impostor values the last check flagged.
  std::vector<std::string> impostor_images;

  void AddHandles(std::vector<HANDLE>& handles, bool acting) const {
    handles.push_back(program_folder.Handle());
    keys.AddHandles(handles);
    for (const win::FolderWatch& root : roots) handles.push_back(root.Handle());
    if (!acting) return;
    for (const win::FolderWatch& root : other_roots) handles.push_back(root.Handle());
    for (const std::unique_ptr<win::FolderWatch>& temp : temp_watches)
      handles.push_back(temp->Handle());
    handles.push_back(watermark.Handle());
  }

  // True when none of the watched handles is signalled.
  bool Quiet(bool acting) const {
    std::vector<HANDLE> handles;
    AddHandles(handles, acting);
    return win::NoneSignalled(handles);
  }
};

PeriodicSweep::PeriodicSweep(Program& program)
    : program_(program),
      acting_steps_held_(SweepHoldAsked()),
      watches_(std::make_unique<Watches>()) {}
PeriodicSweep::~PeriodicSweep() = default;

void PeriodicSweep::ProtectOwnFiles() {
  const std::string& folder = program_.folder();
  if (folder.empty()) return;
  MakeReadOnly(DecoySourcePath(folder));
  for (const char* name : {kMainProgramName, kLauncherName, kLauncherBackupName})
    MakeReadOnly(folder + name);
}

void PeriodicSweep::MirrorOptions() {
  // Setting the boxes from the copies runs no click handler (the shield
  // window sets its controls from its model only), so nothing is written
  // back.
  FrmTest& window = program_.shield().window();
  if (window.boxes().checked != shield_options_) {
    window.boxes().checked = shield_options_;
    window.Refresh();
  }
  program_.booster().TxtMemVal = window.boxes().booster_text;
}

bool PeriodicSweep::RereadAndMirror() {
  Settings& options = program_.options();
  const bool changed = watches_->keys.Changed(watches_->options);
  if (changed) {
    ++reads_;
    RegistryOptionStore store;
    RereadSettings(options, store);
    // The temporary folders the options name are found again.
    watches_->temp_folders_known = false;
  }
  shield_options_ = MirrorSettings(options);
  MirrorOptions();
  return changed;
}

// Step 8: each temporary folder the options name, when it changed since
// the last sweep (the folders are found again when the options change).
void PeriodicSweep::CleanTemporaryFiles() {
  Watches& w = *watches_;
  const Settings& options = program_.options();
  const TempFileType type = DecideTempFileType(shield_options_.all_temp_files,
                                               shield_options_.exe_temp_files, options.optemp);
  if (!w.temp_folders_known) {
    w.temp_folders_known = true;
    w.temp_folders.clear();
    w.temp_watches.clear();
    const std::vector<std::string> tails = TempFolderTails(options.detemp, options.detempi);
    if (tails.empty() || type == TempFileType::kNothing) return;
    ++reads_;
    const std::string profile = ResolvedFolder(FolderPart(SpecialFolderPath(5)));
    if (profile.empty()) return;
    const std::string user = CurrentUserName();
    for (const std::string& tail : tails) {
      const std::string folder = UserTempFolder(program_.windows_drive(), user, tail);
      if (folder.empty()) continue;
      const std::string resolved = ResolvedFolder(folder);
      if (resolved.empty() || !InsideFolder(resolved, profile)) continue;
      w.temp_folders.push_back(resolved);
      w.temp_watches.push_back(std::make_unique<win::FolderWatch>());
    }
  }
  if (type == TempFileType::kNothing) return;
  for (size_t i = 0; i < w.temp_folders.size(); ++i) {
    if (!w.temp_watches[i]->Changed(w.temp_folders[i], w.quiet)) continue;
    ++reads_;
    SweepTempFolder(w.temp_folders[i], type, options.opend);
  }
}

// Steps 9 and 10: a dropper-sized autorun.inf at a drive's root gives the
// folder decoy, then goes. A root unchanged since the last sweep is
// skipped; one whose dropper is still there is looked at again next sweep.
void PeriodicSweep::CleanDriveRoot(const std::string& drive) {
  const int index = DriveIndex(drive);
  if (index >= 0 && !((watches_->roots_changed >> index) & 1)) return;
  ++reads_;
  const std::string folder_decoy =
      FolderDecoyPath(program_.windows_drive(), program_.state().is_x86_folder);
  if (!RemoveRootDropper(program_.folder(), drive, folder_decoy) && index >= 0) {
    watches_->roots[index].MarkDirty();
    watches_->retry = true;
  }
}

// Step 11, when a drive came or went, a watched root changed, or a second
// passed while a drive cannot be watched or waits.
void PeriodicSweep::SweepDrives() {
  Watches& w = *watches_;
  const DWORD now = GetTickCount();
  const bool recheck =
      (w.drives_recheck || w.retry) && now - w.drives_looked_at >= kRecheckMs;
  if (w.quiet && !w.drives_changed && w.roots_changed == 0 && !recheck) return;
  ++reads_;
  w.drives_looked_at = now;
  w.drives_recheck = false;
  w.retry = false;
  // A letter's type is asked again only when the set of drives changed.
  if (w.drives_changed) {
    w.drives_changed = false;
    w.drive_mask = GetLogicalDrives();
    for (std::string_view letter : kCleanedDrives) {
      const int index = letter[0] - 'A';
      w.drive_types[index] = ((w.drive_mask >> index) & 1)
                                 ? GetDriveTypeW(win::WidePath(std::string(letter) + "\\").c_str())
                                 : DRIVE_NO_ROOT_DIR;
    }
    // A root that is no longer a fixed drive's is not watched as one.
    for (size_t i = 0; i < kCleanedDrives.size(); ++i)
      if (w.drive_types[kCleanedDrives[i][0] - 'A'] != DRIVE_FIXED) w.roots[i].Close();
  }
  const DWORD present = w.drive_mask;
  const std::string folder_decoy =
      FolderDecoyPath(program_.windows_drive(), program_.state().is_x86_folder);
  bool folder_decoy_in_place = false;
  for (std::string_view letter : kCleanedDrives) {
    const std::string drive(letter);
    const bool in_mask = (present >> (drive[0] - 'A')) & 1;
    const unsigned type = in_mask ? w.drive_types[drive[0] - 'A'] : 1;
    if (type == DRIVE_FIXED) {
      const int index = DriveIndex(drive);
      if (!((w.roots_changed >> index) & 1)) continue;
      if (!GuardFixedDrive(program_.folder(), drive)) {
        w.roots[index].MarkDirty();
        w.retry = true;
      }
      // Watched from now on (a root that cannot be is looked at again).
      if (!w.roots[index].Handle()) w.roots[index].Changed(drive + "\\");
      if (!w.roots[index].Handle()) w.drives_recheck = true;
      continue;
    }
    // The folder decoy once a sweep: found in place, it stays so until a
    // drive's scan or notice lets other work run.
    if (!folder_decoy_in_place)
      folder_decoy_in_place = WriteDecoyIfChanged(program_.folder(), folder_decoy);
    if (HandleExternalDrive(drive, in_mask ? type : DRIVE_NO_ROOT_DIR)) folder_decoy_in_place = false;
  }
  if (!folder_decoy_in_place) w.retry = true;
}

bool PeriodicSweep::HandleExternalDrive(const std::string& drive, unsigned drive_type) {
  // An absent letter holds no files: only a drive handled before needs to
  // hear that it is gone.
  Watches& w = *watches_;
  const int i = DriveIndex(drive);
  uint64_t files = 0;
  if (drive_type != DRIVE_NO_ROOT_DIR || drives_.Handled(drive)) {
    // Counted again when the root changed, or a second on while it cannot
    // be watched.
    const DWORD now = GetTickCount();
    const bool changed = w.other_roots[i].Changed(drive + "\\", w.quiet);
    const bool watched = w.other_roots[i].Handle() != nullptr;
    if (changed || !w.counted[i] || (!watched && now - w.counted_at[i] >= kRecheckMs)) {
      w.root_files[i] = CountRootFiles(drive + "\\");
      w.counted_at[i] = now;
      w.counted[i] = true;
    }
    if (!watched) w.drives_recheck = true;
    files = w.root_files[i];
  } else {
    // Gone: its watch goes too, and it is counted afresh when it comes.
    w.other_roots[i].Close();
    w.counted[i] = false;
  }
  const ProgramStateModel& state = program_.state();
  switch (drives_.Decide(drive, files, program_.options().asca, state.popup_shown,
                         state.startup_phase, program_.ScanRunning())) {
    case ExternalDriveStep::kScan:
      ScanExternalDrive(drive, files, drive_type == DRIVE_REMOVABLE);
      return true;
    case ExternalDriveStep::kNotice:
      program_.box().Notice(kAutoScanOffNotice);
      return true;
    case ExternalDriveStep::kNothing:
      break;
  }
  // Files not taken yet (start-up, a scan running): looked at again.
  if (files > 0 && !drives_.Handled(drive)) w.drives_recheck = true;
  return false;
}

void PeriodicSweep::ScanExternalDrive(const std::string& drive, uint64_t root_files,
                                      bool removable) {
  const std::string root = drive + "\\";
  program_.shell().ShowMainWindow();
  MainWindowModel& m = program_.main_model();
  m.LblJmlString.Set(0);
  m.Label59.Set(static_cast<int64_t>(root_files));
  m.LblFolder = root;
  m.LblPesan = kExtDriveScanningStatus;
  m.remembered_status = m.LblPesan;
  m.txtKata = "CopyFileA";
  program_.shell().RefreshMainWindow();
  DoEvents();
  ext_drive_scanning_ = true;
  Settings& options = program_.options();
  DriveScanOptions scan_options{shield_options_.auto_quarantine, shield_options_.message_warning,
                                options.autoqua, options.warmess};
  const bool was_ticked = SetAsideAutoQuarantine(scan_options);
  options.autoqua = scan_options.autoqua;
  shield_options_.auto_quarantine = false;
  MirrorOptions();

  // The heuristic drive walk, then the drive-root walker ("Pindai"). The
  // walker applies the drive-root rule and the blocker to removable roots
  // only, so a network drive is scanned and left as it is.
  (void)removable;
  program_.scan().heuristics().SweepHeuristics(root);
  program_.scan().walkers().MENGANALISA_AUTO("Pindai", root);
  DriveRootChecksumCheck(root);
  const std::string recycler = RecyclerPath(drive);
  DeleteFolderFso(recycler);
  DeleteTreeManual(recycler);

  m.LblPesan = kExtDriveScanDoneStatus;
  m.remembered_status = m.LblPesan;
  m.PBMain.visible = false;
  m.PBMain.value = 0;
  program_.shell().RequestMainWindowRefresh();
  ext_drive_scanning_ = false;
  PutBackAutoQuarantine(scan_options, was_ticked);
  options.autoqua = scan_options.autoqua;
  options.warmess = scan_options.warmess;
  shield_options_.auto_quarantine = scan_options.auto_quarantine;
  shield_options_.message_warning = scan_options.message_warning;
  MirrorOptions();
}

// The drive root's files of 5121 to 200000 bytes through the checksum test
// that acts; sub-folders are not entered.
void PeriodicSweep::DriveRootChecksumCheck(const std::string& root) {
  if (root.size() != 3) return;
  MainWindowModel& m = program_.main_model();
  for (const win::FoundFile& found : win::FolderEntries(root.substr(0, 2))) {
    if (found.IsFolder() || found.size <= 5120 || found.size >= 200001) continue;
    DoEvents();
    const std::string path = root + found.name;
    const std::string threat = program_.checks().DetectByChecksumAndKill(path);
    if (!threat.empty()) {
      // The variant pass's row: its notice, its file's icon.
      const scan::ThreatListRecord record = scan::VariantCheckRecord(threat, path);
      if (AddThreatListFinding(program_.views(), program_.shell_icons(), record.threat_name,
                               record.image_path, record.type, record.information) != 0)
        program_.shell().DetectionBeep();
    }
    m.LblJmlVirusList.Set(static_cast<int64_t>(m.LVDetect.size()));
    if (!program_.shield_model().system_area) program_.shield_model().position = path;
  }
}

// Step 15: the Run-value name check over the impostor start-up names
// (rows, and deletions under autoqua) whenever one of their keys changed;
// while a value stays, every sweep ends its program again.
void PeriodicSweep::CheckImpostors() {
  Watches& w = *watches_;
  const bool changed = w.keys.AnyChanged(w.impostor);
  if (changed) {
    ++reads_;
    w.impostor_images = program_.scan().registry().CheckImpostorStartupNames();
  }
  // A flagged value's program started again is a change of the process
  // list.
  if (w.impostor_images.empty() || (!changed && !w.processes_due)) return;
  ++reads_;
  for (const std::string& image : w.impostor_images)
    EndImagePerOption(image, program_.options().opend);
}

bool PeriodicSweep::CanSweepProcesses() const {
  return !acting_steps_held_ && program_.options().tsmg == "0";
}

bool PeriodicSweep::ProcessesDue() {
  Watches& w = *watches_;
  const DWORD now = GetTickCount();
  // Asked once per poll: the process step and the impostors' end share it.
  if (w.process_polled && now - w.process_polled_at < kProcessPollMs) return false;
  const unsigned long size = win::ProcessListSize();
  const bool moved = !w.process_polled || size == 0 || size != w.process_list_size;
  w.process_polled = true;
  w.process_polled_at = now;
  w.process_list_size = size;
  if (!moved && w.processes_swept && now - w.processes_swept_at < kProcessLongestMs) return false;
  w.processes_swept = true;
  w.processes_swept_at = now;
  return true;
}

void PeriodicSweep::SweepProcessesNow() {
  if (!CanSweepProcesses()) return;
  ProgramStateModel& state = program_.state();
  const Settings& options = program_.options();
  SweepContext context;
  context.tsmg = options.tsmg;
  context.opend = options.opend;
  context.shield_loaded = state.shield_loaded;
  context.is_x86_folder = state.is_x86_folder;
  context.current_user = CurrentUserName();
  context.windows_folder = win::WindowsDirectory();
  ProcessSweepHooks hooks;
  hooks.yield = DoEvents;
  hooks.show_path = [this](const std::string& path) {
    program_.shield_model().process_path = path;
  };
  hooks.silent_file_check = [this](const std::string& name) {
    program_.shield().checks().RtpFileCheckSilent(name, true);
  };
  ++reads_;
  state.is_x86_folder = SweepProcesses(context, program_.folder(), hooks).is_x86_folder;
}

void PeriodicSweep::Start() {
  if (loop_source_ == 0) {
    loop_source_ = ui::AddLoopSource(
        {[this](std::vector<HANDLE>& handles) { LoopHandles(handles); },
         [this] { return static_cast<DWORD>(DueInMs()); }, [this] { Timer1_Timer(); }});
  }
  Timer1_Timer();
}

void PeriodicSweep::DrivesChanged() { watches_->drives_changed = true; }

void PeriodicSweep::LoopHandles(std::vector<HANDLE>& handles) const {
  // None while a sweep runs (a yield inside it). Every handle given is
  // taken by the sweep it wakes (a watch of a drive that went is closed),
  // so a signal cannot keep the sweep running.
  if (running_) return;
  watches_->AddHandles(handles, !acting_steps_held_);
}

unsigned long PeriodicSweep::DueInMs() const {
  const Watches& w = *watches_;
  if (running_) return INFINITE;
  const DWORD now = GetTickCount();
  DWORD due = INFINITE;
  const bool acting = !acting_steps_held_;
  if (acting && w.drives_changed) due = 0;
  // The process list, while a step needs it.
  const ProgramStateModel& state = program_.state();
  if ((CanSweepProcesses() && state.startup_done && state.popup_shown) ||
      (acting && !w.impostor_images.empty()))
    due = std::min(due, Remaining(w.process_polled_at, kProcessPollMs, now));
  // The blink, while the main window shows.
  if (program_.shell().MainWindowVisible())
    due = std::min(due, Remaining(w.blinked_at, kBlinkMs, now));
  // A drive that cannot be watched or waits, work to try again.
  if (acting && (w.drives_recheck || w.retry))
    due = std::min(due, Remaining(w.drives_looked_at, kRecheckMs, now));
  // The shield's findings for the automatic quarantine.
  if (shield_options_.auto_quarantine &&
      program_.findings().Count(FindingList::kFileThreats) != w.file_threats)
    due = std::min(due, Remaining(w.swept_at, kShieldRowsMs, now));
  return due;
}

void PeriodicSweep::Timer1_Timer() {
  if (running_) return;
  running_ = true;
  ++sweeps_;
  ProgramStateModel& state = program_.state();
  const std::string& folder = program_.folder();
  StepClock clock(step_us_);
  const bool acting = !acting_steps_held_;

  // Steps 1, 3, 4 and the guard and launcher of 7 look only at the
  // program folder: with it unchanged since the last sweep they would
  // change nothing.
  Watches& w = *watches_;
  w.quiet = w.Quiet(acting);
  w.keys.Take(w.quiet);
  const bool folder_changed = folder.empty() || w.program_folder.Changed(folder, w.quiet);
  if (folder_changed) ++reads_;
  // A fixed root unchanged since the last sweep, with the blocker's source
  // unchanged too, gives steps 9 to 11 nothing to do there.
  w.roots_changed = 0;
  for (size_t i = 0; i < kCleanedDrives.size(); ++i) {
    const std::string root = std::string(kCleanedDrives[i]) + "\\";
    const bool fixed = !w.drives_changed && w.drive_types[kCleanedDrives[i][0] - 'A'] == DRIVE_FIXED;
    if (!fixed || folder_changed || w.roots[i].Changed(root, w.quiet)) w.roots_changed |= 1u << i;
  }
  // Only the fixed roots (and, before the first drive step, every root).
  if (!w.drives_changed) {
    uint32_t fixed_bits = 0;
    for (size_t i = 0; i < kCleanedDrives.size(); ++i)
      if (w.drive_types[kCleanedDrives[i][0] - 'A'] == DRIVE_FIXED) fixed_bits |= 1u << i;
    w.roots_changed &= fixed_bits;
  }
  clock.Lap(5);
  // 1. The launcher.
  if (folder_changed) RepairLauncher(folder, program_.delivered_launcher_length());
  clock.Lap(1);
  // 2. The process sweep, once start-up is over, when the process list
  // moved (asked once a sweep: the impostors' end below shares it).
  const bool process_step = state.startup_done && state.popup_shown && CanSweepProcesses();
  w.processes_due = (process_step || (acting && !w.impostor_images.empty())) && ProcessesDue();
  if (process_step && w.processes_due) SweepProcessesNow();
  clock.Lap(2);
  // 3. The program's own executable.
  if (folder_changed) RepairOwnExecutable(folder);
  clock.Lap(3);
  // 4. Own files read-only.
  ext_drive_scanning_ = false;
  if (folder_changed) ProtectOwnFiles();
  clock.Lap(4);
  // 5. Status blink: every kBlinkMs (ten ticks of a 15 ms timer), while
  // the main window shows.
  MainWindowModel& m = program_.main_model();
  const DWORD now = GetTickCount();
  if (program_.shell().MainWindowVisible() && now - w.blinked_at >= kBlinkMs) {
    w.blinked_at = now;
    bool blinked = false;
    do {
      blinked = blink_.Tick(m.LblPesan, m.remembered_status) || blinked;
    } while (blink_.count % 10 != 0);
    if (blinked) program_.shell().RequestMainWindowRefresh();
  }
  clock.Lap(5);
  // 6. Options.
  const bool options_changed = RereadAndMirror();
  clock.Lap(6);
  // 7. Program folder guard, launcher, booster.
  if (folder_changed) {
    GuardProgramFolder(folder, [this](const std::string& path, const std::string& threat) {
      return program_.QuarantineForeignFile(path, threat);
    });
    RepairLauncher(folder, program_.delivered_launcher_length());
  }
  clock.Lap(9);
  program_.booster().StartFreeMem(options_changed);
  clock.Lap(7);
  // 8. Temporary files.
  if (acting) CleanTemporaryFiles();
  clock.Lap(8);
  // 9, 10. The Windows drive's and the program drive's roots.
  if (acting) {
    CleanDriveRoot(program_.windows_drive());
    if (folder.size() >= 2) CleanDriveRoot(folder.substr(0, 2));
  }
  clock.Lap(10);
  // 11. Every drive letter.
  if (acting) SweepDrives();
  clock.Lap(11);
  // 12. The known decoy folder of a worm, when it (or, while it is
  // missing, the folder that would hold it) changed.
  if (acting && (w.watermark_target.empty() || w.watermark.Changed(w.watermark_target, w.quiet))) {
    ++reads_;
    const std::string& drive = program_.windows_drive();
    RemoveWatermark(drive);
    std::string target = drive + "\\";
    for (const std::string& candidate :
         {drive + "\\Program Files\\Microsoft", drive + "\\Program Files"}) {
      const DWORD attributes = win::Attributes(candidate);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        target = candidate;
        break;
      }
    }
    if (target != w.watermark_target) {
      w.watermark_target = target;
      w.watermark.Changed(target);  // armed from now on
    }
  }
  clock.Lap(12);
  // 13. The shield's findings.
  if (shield_options_.auto_quarantine) {
    program_.quarantine().Quarantine_FileStringVirus_RTP();
    program_.quarantine().DeleteShieldDetections();
  }
  w.file_threats = program_.findings().Count(FindingList::kFileThreats);
  clock.Lap(13);
  // 14. Start-up entries.
  if (w.keys.AnyChanged(w.startup)) {
    ++reads_;
    program_.checks().startup_watch().Run();
  }
  clock.Lap(14);
  // 15. Impostor start-up names.
  if (acting) CheckImpostors();
  clock.Lap(15);
  w.swept_at = GetTickCount();
  running_ = false;
}

}  // namespace karvo
