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
#include "winapi/change_watch.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

// How long the set of drives and an unwatched drive's file count are
// trusted.
constexpr DWORD kRecheckMs = 1000;
// The shortest time between two timer sweeps: a window timer on the
// systems the program is for fires at least 10 ms apart (USER_TIMER_MINIMUM),
// on the clock tick (15.6 ms) unless another program raised the clock's
// resolution. Timer messages that queued up behind a long handler do not
// give sweeps back to back.
constexpr DWORD kTimerCadenceMs = 10;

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

// A watch of each key of the impostor start-up names in each registry view
// the Run-value name check reads.
std::vector<std::unique_ptr<win::KeyWatch>> ImpostorKeyWatches() {
  std::vector<std::unique_ptr<win::KeyWatch>> watches;
  std::vector<std::pair<uint32_t, std::string_view>> keys;
  for (const scan::ImpostorStartupName& entry : scan::kImpostorStartupNames) {
    const std::pair<uint32_t, std::string_view> key{entry.root, entry.key};
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    for (uint32_t view_root : ViewRoots(entry.root, scan::SystemRegistryViews()))
      watches.push_back(std::make_unique<win::KeyWatch>(
          RootHandle(RegistryBaseRoot(view_root)), win::Wide(std::string(entry.key)),
          ModRegistry::ViewAccess(view_root)));
  }
  return watches;
}

}  // namespace

struct PeriodicSweep::Watches {
  Watches() {
    for (const StartupKeyRef& key : kLabelStartupKeys)
      startup.push_back(
          std::make_unique<win::KeyWatch>(RootHandle(key.root), win::Wide(std::string(key.subkey))));
  }
  // The program folder: the launcher, the executable and its backup, the
  // own files' attributes and the folder guard look at nothing else.
  win::FolderWatch program_folder;
  // The start-up entry watch's keys.
  std::vector<std::unique_ptr<win::KeyWatch>> startup;
  // The fixed drives' roots (by letter index from C:).
  std::array<win::FolderWatch, kCleanedDrives.size()> roots;
  // Fixed roots changed since the last sweep (bit by letter index from C:),
  // and whether any watched handle was signalled at the sweep's start.
  uint32_t roots_changed = 0;
  bool quiet = false;
  // Other drives' roots: their file counts, counted again when the root
  // changed or a second has passed (a drive swapped behind its letter may
  // give no change notice).
  std::array<win::FolderWatch, kCleanedDrives.size()> other_roots;
  std::array<uint64_t, kCleanedDrives.size()> root_files{};
  std::array<DWORD, kCleanedDrives.size()> counted_at{};
  std::array<bool, kCleanedDrives.size()> counted{};
  // The set of drives, asked again once a second (asking costs about a
  // millisecond under Wine, where a drive added later never enters it).
  DWORD drives_asked_at = 0;
  // Drive types, asked again when the set of drives changes.
  DWORD drive_mask = 0;
  bool drive_types_known = false;
  DWORD drive_mask_now = 0;
  std::array<unsigned, 26> drive_types{};
  win::KeyWatch options{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
  // The keys of the impostor start-up names, in each registry view the
  // check reads (both on 64-bit Windows).
  std::vector<std::unique_ptr<win::KeyWatch>> impostor_keys = ImpostorKeyWatches();
  // The images whose impostor values the last check flagged.
  std::vector<std::string> impostor_images;

  // True when none of the watched handles is signalled.
  bool Quiet() const {
    std::vector<HANDLE> handles{program_folder.Handle()};
    for (const std::unique_ptr<win::KeyWatch>& key : startup) handles.push_back(key->Handle());
    for (const win::FolderWatch& root : roots) handles.push_back(root.Handle());
    for (const win::FolderWatch& root : other_roots) handles.push_back(root.Handle());
    handles.push_back(options.Handle());
    for (const std::unique_ptr<win::KeyWatch>& key : impostor_keys) handles.push_back(key->Handle());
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
  const bool changed = watches_->options.Changed(watches_->quiet);
  if (changed) {
    RegistryOptionStore store;
    RereadSettings(options, store);
  }
  shield_options_ = MirrorSettings(options);
  MirrorOptions();
  return changed;
}

void PeriodicSweep::CleanTemporaryFiles() {
  const Settings& options = program_.options();
  const std::vector<std::string> tails = TempFolderTails(options.detemp, options.detempi);
  if (tails.empty()) return;
  const TempFileType type = DecideTempFileType(shield_options_.all_temp_files,
                                               shield_options_.exe_temp_files, options.optemp);
  if (type == TempFileType::kNothing) return;
  const std::string profile = ResolvedFolder(FolderPart(SpecialFolderPath(5)));
  if (profile.empty()) return;
  const std::string user = CurrentUserName();
  for (const std::string& tail : tails) {
    const std::string folder = UserTempFolder(program_.windows_drive(), user, tail);
    if (folder.empty()) continue;
    const std::string resolved = ResolvedFolder(folder);
    if (resolved.empty() || !InsideFolder(resolved, profile)) continue;
    SweepTempFolder(resolved, type, options.opend);
  }
}

// Steps 9 and 10: a dropper-sized autorun.inf at a drive's root gives the
// folder decoy, then goes. A root unchanged since the last sweep is
// skipped; one whose dropper is still there is looked at again next sweep.
void PeriodicSweep::CleanDriveRoot(const std::string& drive) {
  const int index = DriveIndex(drive);
  if (index >= 0 && !((watches_->roots_changed >> index) & 1)) return;
  const std::string folder_decoy =
      FolderDecoyPath(program_.windows_drive(), program_.state().is_x86_folder);
  if (!RemoveRootDropper(program_.folder(), drive, folder_decoy) && index >= 0)
    watches_->roots[index].MarkDirty();
}

void PeriodicSweep::SweepDrives() {
  Watches& w = *watches_;
  const DWORD now = GetTickCount();
  if (!w.drive_types_known || now - w.drives_asked_at >= kRecheckMs) {
    w.drive_mask_now = GetLogicalDrives();
    w.drives_asked_at = now;
  }
  const DWORD present = w.drive_mask_now;
  // A letter's type is asked again only when the set of drives changed.
  if (!w.drive_types_known || present != w.drive_mask) {
    for (std::string_view letter : kCleanedDrives) {
      const int index = letter[0] - 'A';
      w.drive_types[index] = ((present >> index) & 1)
                                 ? GetDriveTypeW(win::WidePath(std::string(letter) + "\\").c_str())
                                 : DRIVE_NO_ROOT_DIR;
    }
    w.drive_mask = present;
    w.drive_types_known = true;
  }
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
      if (!GuardFixedDrive(program_.folder(), drive)) w.roots[index].MarkDirty();
      continue;
    }
    // The folder decoy once a sweep: found in place, it stays so until a
    // drive's scan or notice lets other work run.
    if (!folder_decoy_in_place)
      folder_decoy_in_place = WriteDecoyIfChanged(program_.folder(), folder_decoy);
    if (HandleExternalDrive(drive, in_mask ? type : DRIVE_NO_ROOT_DIR)) folder_decoy_in_place = false;
  }
}

bool PeriodicSweep::HandleExternalDrive(const std::string& drive, unsigned drive_type) {
  // An absent letter holds no files: only a drive handled before needs to
  // hear that it is gone.
  uint64_t files = 0;
  if (drive_type != DRIVE_NO_ROOT_DIR || drives_.Handled(drive)) {
    // Counted again when the root changed, or a second on.
    Watches& w = *watches_;
    const int i = DriveIndex(drive);
    const DWORD now = GetTickCount();
    const bool changed = w.other_roots[i].Changed(drive + "\\", w.quiet);
    if (changed || !w.counted[i] || now - w.counted_at[i] >= kRecheckMs) {
      w.root_files[i] = CountRootFiles(drive + "\\");
      w.counted_at[i] = now;
      w.counted[i] = true;
    }
    files = w.root_files[i];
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
  // Every key asked, so that each arms its next notification.
  bool changed = false;
  for (const std::unique_ptr<win::KeyWatch>& key : w.impostor_keys)
    changed = key->Changed(w.quiet) || changed;
  if (changed) w.impostor_images = program_.scan().registry().CheckImpostorStartupNames();
  for (const std::string& image : w.impostor_images)
    EndImagePerOption(image, program_.options().opend);
}

bool PeriodicSweep::CanSweepProcesses() const {
  return !acting_steps_held_ && program_.options().tsmg == "0";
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
  state.is_x86_folder = SweepProcesses(context, program_.folder(), hooks).is_x86_folder;
}

void PeriodicSweep::OnTimer1() {
  const DWORD now = GetTickCount();
  if (timer_sweeps_ && now - last_timer_sweep_ < kTimerCadenceMs) return;
  timer_sweeps_ = true;
  last_timer_sweep_ = now;
  Timer1_Timer();
}

void PeriodicSweep::Timer1_Timer() {
  if (running_) return;
  running_ = true;
  ++sweeps_;
  ProgramStateModel& state = program_.state();
  const std::string& folder = program_.folder();
  StepClock clock(step_us_);

  // Steps 1, 3, 4 and the guard and launcher of 7 look only at the
  // program folder: with it unchanged since the last sweep they would
  // change nothing.
  Watches& w = *watches_;
  w.quiet = w.Quiet();
  const bool folder_changed = folder.empty() || w.program_folder.Changed(folder, w.quiet);
  // A fixed root unchanged since the last sweep, with the blocker's source
  // unchanged too, gives steps 9 to 11 nothing to do there.
  w.roots_changed = 0;
  for (size_t i = 0; i < kCleanedDrives.size(); ++i) {
    const std::string root = std::string(kCleanedDrives[i]) + "\\";
    const bool fixed =
        w.drive_types_known && w.drive_types[kCleanedDrives[i][0] - 'A'] == DRIVE_FIXED;
    if (!fixed || folder_changed || w.roots[i].Changed(root, w.quiet)) w.roots_changed |= 1u << i;
  }
  clock.Lap(5);
  // 1. The launcher.
  if (folder_changed) RepairLauncher(folder, program_.delivered_launcher_length());
  clock.Lap(1);
  const bool acting = !acting_steps_held_;
  // 2. The process sweep, once start-up is over.
  if (state.startup_done && state.popup_shown) SweepProcessesNow();
  clock.Lap(2);
  // 3. The program's own executable.
  if (folder_changed) RepairOwnExecutable(folder);
  clock.Lap(3);
  // 4. Own files read-only.
  ext_drive_scanning_ = false;
  if (folder_changed) ProtectOwnFiles();
  clock.Lap(4);
  // 5. Status blink.
  MainWindowModel& m = program_.main_model();
  if (blink_.Tick(m.LblPesan, m.remembered_status)) program_.shell().RequestMainWindowRefresh();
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
  // 12. The known decoy folder of a worm.
  if (acting) RemoveWatermark(program_.windows_drive());
  clock.Lap(12);
  // 13. The shield's findings.
  if (shield_options_.auto_quarantine) {
    program_.quarantine().Quarantine_FileStringVirus_RTP();
    program_.quarantine().DeleteShieldDetections();
  }
  clock.Lap(13);
  // 14. Start-up entries.
  // (Every key asked, so that each arms its next notification.)
  bool startup_changed = false;
  for (const std::unique_ptr<win::KeyWatch>& key : watches_->startup)
    startup_changed = key->Changed(watches_->quiet) || startup_changed;
  if (startup_changed) program_.checks().startup_watch().Run();
  clock.Lap(14);
  // 15. Impostor start-up names.
  if (acting) CheckImpostors();
  clock.Lap(15);
  running_ = false;
}

}  // namespace karvo
