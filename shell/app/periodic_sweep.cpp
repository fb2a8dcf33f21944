#include "shell/app/periodic_sweep.h"

#include <windows.h>

#include <array>
#include <optional>
#include <vector>

#include "remedy/decoys.h"
#include "remedy/hygiene_rules.h"
#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "remedy/mod_registry.h"
#include "remedy/process_control.h"
#include "remedy/process_sweep.h"
#include "shell/app/form_av_checks.h"
#include "shell/app/form_av_window.h"
#include "shell/app/frm_mem_free.h"
#include "shell/app/frm_pesan_box.h"
#include "shell/app/mod_main.h"
#include "shell/models/program_state.h"
#include "shell/settings_store_win.h"
#include "shell/windows/form_av.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/system_folders.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

constexpr char kMainProgramName[] = "\\KARVO_AV.exe";
constexpr char kMainProgramBackupName[] = "\\KARVO_AV.ex_";
constexpr char kLauncherName[] = "\\KARVO_START.exe";
constexpr char kLauncherBackupName[] = "\\KARVO_START.ex_";
constexpr char kWatermarkTail[] = "\\Program Files\\Microsoft\\Watermark.exe";
constexpr char kWatermarkFolderTail[] = "\\Program Files\\Microsoft\\";

std::optional<win::AttributeData> FileData(const std::string& path) {
  std::optional<win::AttributeData> data = win::AttributeDataOf(path);
  if (data && (data->attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return data;
}

// The small-file test: 1 to 32767 bytes, on the real size.
bool PassesSmallFileTest(const std::string& path) {
  std::optional<win::AttributeData> data = FileData(path);
  return data && IsCleanedAutorunSize(data->size);
}

std::string WindowsDrive() {
  const std::string windows = win::WindowsDirectory();
  return windows.size() >= 2 ? windows.substr(0, 2) : std::string("C:");
}

void MakeReadOnly(const std::string& path) {
  const DWORD attributes = win::Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return;
  win::SetAttributes(path, FILE_ATTRIBUTE_READONLY);
}

// The files of a root's own listing (no sub-folders).
uint64_t CountRootFiles(const std::string& root) {
  uint64_t count = 0;
  win::FileFinder find(root + "*");
  for (win::FoundFile found; find.Next(found);)
    if (!found.IsDots() && !found.IsFolder()) ++count;
  return count;
}

bool SameFileBytes(const std::string& a, const std::string& b) {
  win::UniqueHandle fa(CreateFileW(win::WidePath(a).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  win::UniqueHandle fb(CreateFileW(win::WidePath(b).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  if (!fa || !fb) return false;
  std::vector<char> ba(65536), bb(65536);
  for (;;) {
    DWORD ra = 0, rb = 0;
    if (!ReadFile(fa.Get(), ba.data(), 65536, &ra, nullptr) ||
        !ReadFile(fb.Get(), bb.data(), 65536, &rb, nullptr) || ra != rb)
      return false;
    if (ra == 0) return true;
    if (memcmp(ba.data(), bb.data(), ra) != 0) return false;
  }
}

// A registry key watched for changes; a key that cannot be opened is read
// on every sweep.
class KeyWatch {
 public:
  KeyWatch(HKEY root, const wchar_t* path) {
    event_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (RegOpenKeyExW(root, path, 0, KEY_NOTIFY, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~KeyWatch() {
    if (key_) RegCloseKey(key_);
    if (event_) CloseHandle(event_);
  }
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;
  // True when the key may have changed since the last call; arms the next
  // notification.
  bool Changed() {
    if (!key_ || !event_) return true;
    if (WaitForSingleObject(event_, 0) != WAIT_OBJECT_0) return false;
    ResetEvent(event_);
    if (RegNotifyChangeKeyValue(key_, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                event_, TRUE) != ERROR_SUCCESS) {
      SetEvent(event_);  // no notification: read again next time
    }
    return true;
  }

 private:
  HKEY key_ = nullptr;
  HANDLE event_ = nullptr;
};

}  // namespace

struct PeriodicSweep::Watches {
  KeyWatch options{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
  KeyWatch user_run{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
  KeyWatch machine_run{HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
  KeyWatch machine_run_once{HKEY_LOCAL_MACHINE,
                            L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"};
  KeyWatch machine_run_once_ex{HKEY_LOCAL_MACHINE,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx"};
  // The impostor endings found by the last read of the keys.
  std::array<EndMode, kImpostorEntries.size()> impostors{};
  // Blocker copies made, by target: the source's size and write time then.
  struct Copy {
    uint64_t size = 0;
    FILETIME written{};
  };
  std::vector<std::pair<std::string, Copy>> copies;
};

PeriodicSweep::PeriodicSweep() : watches_(std::make_unique<Watches>()) {}
PeriodicSweep::~PeriodicSweep() = default;

void PeriodicSweep::SetPorts(SweepPorts ports) { ports_ = std::move(ports); }

PeriodicSweep& TheSweep() {
  static PeriodicSweep sweep;
  return sweep;
}

bool OwnExecutableIntact(bool compare_bytes) {
  const std::string& folder = ModMain::ProgramFolder();
  if (folder.empty()) return true;
  const std::string exe = folder + kMainProgramName;
  const std::string backup = folder + kMainProgramBackupName;
  std::optional<win::AttributeData> b = FileData(backup);
  if (!b || b->size == 0) return true;
  std::optional<win::AttributeData> e = FileData(exe);
  if (!e || e->size != b->size) return false;
  return !compare_bytes || SameFileBytes(exe, backup);
}

void RepairOwnExecutable() {
  if (OwnExecutableIntact(false)) return;
  const std::string& folder = ModMain::ProgramFolder();
  const std::string exe = folder + kMainProgramName;
  win::SetAttributes(exe, FILE_ATTRIBUTE_NORMAL);
  // A running program's file may refuse the replacement; the next sweep
  // tries again.
  if (!win::CopyFileTo(folder + kMainProgramBackupName, exe, false)) return;
  win::SetAttributes(exe, FILE_ATTRIBUTE_READONLY);
}

// A blocker copy that would write the same file again is skipped: the
// target is read-only, of the source's size and write time (a copy keeps
// the write time), as the last copy made it.
bool PeriodicSweep::WriteDecoyIfChanged(const std::string& target) {
  const std::string& folder = ModMain::ProgramFolder();
  WIN32_FILE_ATTRIBUTE_DATA source = {}, now = {};
  const bool have_source = GetFileAttributesExW(win::WidePath(DecoySourcePath(folder)).c_str(),
                                                GetFileExInfoStandard, &source) != 0;
  if (have_source &&
      GetFileAttributesExW(win::WidePath(target).c_str(), GetFileExInfoStandard, &now) &&
      (now.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
      !(now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
      now.nFileSizeLow == source.nFileSizeLow && now.nFileSizeHigh == source.nFileSizeHigh &&
      CompareFileTime(&now.ftLastWriteTime, &source.ftLastWriteTime) == 0)
    return true;
  return WriteDecoy(folder, target);
}

void PeriodicSweep::ProtectOwnFiles() {
  const std::string& folder = ModMain::ProgramFolder();
  if (folder.empty()) return;
  MakeReadOnly(DecoySourcePath(folder));
  for (const char* name : {kMainProgramName, kLauncherName, kLauncherBackupName})
    MakeReadOnly(folder + name);
}

void PeriodicSweep::RereadAndMirror() {
  Settings& options = ModMain::Options();
  if (watches_->options.Changed()) {
    RegistryOptionStore store;
    RereadSettings(options, store);
  }
  shield_options_ = MirrorSettings(options);
  if (ports_.mirror_options) ports_.mirror_options(shield_options_);
}

void PeriodicSweep::CleanTemporaryFiles() {
  const Settings& options = ModMain::Options();
  const std::vector<std::string> tails = TempFolderTails(options.detemp, options.detempi);
  if (tails.empty()) return;
  const TempFileType type = DecideTempFileType(shield_options_.all_temp_files,
                                               shield_options_.exe_temp_files, options.optemp);
  if (type == TempFileType::kNothing) return;
  const std::string profile = ResolvedFolder(FolderPart(SpecialFolderPath(5)));
  if (profile.empty()) return;
  const std::string user = CurrentUserName();
  for (const std::string& tail : tails) {
    const std::string folder = UserTempFolder(WindowsDrive(), user, tail);
    if (folder.empty()) continue;
    const std::string resolved = ResolvedFolder(folder);
    if (resolved.empty() || !InsideFolder(resolved, profile)) continue;
    SweepTempFolder(resolved, type, options.opend);
  }
}

// Steps 9 and 10: a dropper-sized autorun.inf at a drive's root gives the
// folder decoy, then goes.
void PeriodicSweep::CleanDriveRoot(const std::string& drive) {
  const std::string autorun = DriveDecoyPath(drive);
  if (!PassesSmallFileTest(autorun)) return;
  WriteDecoyIfChanged(FolderDecoyPath(WindowsDrive(), ProgramState().is_x86_folder));
  win::SetAttributes(autorun, FILE_ATTRIBUTE_NORMAL);
  DeleteFolderShell(autorun);
  win::DeleteFileAt(autorun);
  ForceDeleteFile(autorun);
}

void PeriodicSweep::SweepDrives() {
  const DWORD present = GetLogicalDrives();
  const std::string folder_decoy = FolderDecoyPath(WindowsDrive(), ProgramState().is_x86_folder);
  for (std::string_view letter : kCleanedDrives) {
    const std::string drive(letter);
    const bool in_mask = (present >> (drive[0] - 'A')) & 1;
    const unsigned type = in_mask ? GetDriveTypeW(win::WidePath(drive + "\\").c_str()) : 1;
    if (type == DRIVE_FIXED) {
      const std::string autorun = DriveDecoyPath(drive);
      WriteDecoyIfChanged(autorun);
      if (PassesSmallFileTest(autorun)) {
        win::SetAttributes(autorun, FILE_ATTRIBUTE_NORMAL);
        SuspendProcessesByTitle("autorun.inf");
        DeleteFolderShell(autorun);
        win::DeleteFileAt(autorun);
        ForceDeleteFile(autorun);
        const std::string recycler = RecyclerPath(drive);
        DeleteFolderShell(recycler);
        DeleteFolderFso(recycler);
        DeleteTreeManual(recycler);
        WriteDecoyIfChanged(autorun);
      }
      continue;
    }
    WriteDecoyIfChanged(folder_decoy);
    HandleExternalDrive(drive, in_mask ? type : DRIVE_NO_ROOT_DIR);
  }
}

void PeriodicSweep::HandleExternalDrive(const std::string& drive, unsigned drive_type) {
  // An absent letter holds no files: only a drive handled before needs to
  // hear that it is gone.
  uint64_t files = 0;
  if (drive_type != DRIVE_NO_ROOT_DIR || drives_.Handled(drive)) files = CountRootFiles(drive + "\\");
  const ProgramStateModel& state = ProgramState();
  switch (drives_.Decide(drive, files, ModMain::Options().asca, state.popup_shown,
                         state.startup_phase)) {
    case ExternalDriveStep::kScan:
      ScanExternalDrive(drive, files, drive_type == DRIVE_REMOVABLE);
      break;
    case ExternalDriveStep::kNotice:
      PesanNew(kAutoScanOffNotice, 0);
      break;
    case ExternalDriveStep::kNothing:
      break;
  }
}

void PeriodicSweep::ScanExternalDrive(const std::string& drive, uint64_t root_files,
                                      bool removable) {
  FormAvWindow* form = TheFormAv();
  const std::string root = drive + "\\";
  ModMain::ShowMainWindow();
  if (form) {
    MainWindowModel& m = form->model();
    m.LblJmlString.Set(0);
    m.Label59.Set(static_cast<int64_t>(root_files));
    m.LblFolder = root;
    m.LblPesan = kExtDriveScanningStatus;
    m.remembered_status = m.LblPesan;
    m.txtKata = "CopyFileA";
    if (form->window()) form->window()->Refresh();
  }
  DoEvents();
  ext_drive_scanning_ = true;
  Settings& options = ModMain::Options();
  DriveScanOptions scan_options{shield_options_.auto_quarantine, shield_options_.message_warning,
                                options.autoqua, options.warmess};
  const bool was_ticked = SetAsideAutoQuarantine(scan_options);
  options.autoqua = scan_options.autoqua;
  shield_options_.auto_quarantine = false;
  if (ports_.mirror_options) ports_.mirror_options(shield_options_);

  if (ports_.scan_drive_walkers) ports_.scan_drive_walkers(root, removable);
  DriveRootChecksumCheck(root);
  const std::string recycler = RecyclerPath(drive);
  DeleteFolderFso(recycler);
  DeleteTreeManual(recycler);

  if (form) {
    MainWindowModel& m = form->model();
    m.LblPesan = kExtDriveScanDoneStatus;
    m.remembered_status = m.LblPesan;
    m.PBMain.visible = false;
    m.PBMain.value = 0;
    if (form->window()) form->window()->RequestRefresh();
  }
  ext_drive_scanning_ = false;
  PutBackAutoQuarantine(scan_options, was_ticked);
  options.autoqua = scan_options.autoqua;
  options.warmess = scan_options.warmess;
  shield_options_.auto_quarantine = scan_options.auto_quarantine;
  shield_options_.message_warning = scan_options.message_warning;
  if (ports_.mirror_options) ports_.mirror_options(shield_options_);
}

// The drive root's files of 5121 to 200000 bytes through the checksum test
// that acts; sub-folders are not entered.
void PeriodicSweep::DriveRootChecksumCheck(const std::string& root) {
  FormAvWindow* form = TheFormAv();
  if (!form || root.size() != 3) return;
  MainWindowModel& m = form->model();
  win::FileFinder find(root + "*");
  for (win::FoundFile found; find.Next(found);) {
    if (found.IsDots() || found.IsFolder() || found.size <= 5120 || found.size >= 200001) continue;
    DoEvents();
    const std::string path = root + found.name;
    const std::string threat = TheFormAvChecks().DetectByChecksumAndKill(path);
    if (!threat.empty() && !m.LVDetect.Contains(1, path)) {
      m.LVDetect.AddRow({threat, path, "Executable File"}, 0, {}, false);
      if (form->window())
        form->window()->DetectionBeep(ModMain::Options().sndmess, ProgramState().beep_played);
    }
    m.LblJmlVirusList.Set(static_cast<int64_t>(m.LVDetect.size()));
    if (ports_.show_shield_current_file) ports_.show_shield_current_file(path);
  }
}

void PeriodicSweep::RemoveWatermark() {
  const std::string drive = WindowsDrive();
  const std::string watermark = drive + kWatermarkTail;
  if (!PassesSmallFileTest(watermark)) return;
  win::SetAttributes(watermark, FILE_ATTRIBUTE_NORMAL);
  win::DeleteFileAt(watermark);
  ForceDeleteFile(watermark);
  DeleteFolderFso(drive + kWatermarkFolderTail);
  DeleteTreeManual(drive + kWatermarkFolderTail);
}

void PeriodicSweep::CheckImpostors() {
  Watches& w = *watches_;
  // Each changed key is read again; an unchanged one keeps its findings.
  const bool user_changed = w.user_run.Changed();
  const bool run = w.machine_run.Changed(), run_once = w.machine_run_once.Changed(),
             run_once_ex = w.machine_run_once_ex.Changed();
  const std::string& opend = ModMain::Options().opend;
  for (size_t i = 0; i < kImpostorEntries.size(); ++i) {
    const ImpostorEntry& e = kImpostorEntries[i];
    const bool changed = e.root == kRootCurrentUser ? user_changed
                         : e.key == kRunKey          ? run
                         : e.key == kRunOnceKey      ? run_once
                                                     : run_once_ex;
    if (changed) {
      const std::string key(e.key), name(e.program);
      std::string value, value_exe;
      ModRegistry::ReadRegStringEx(e.root, key, name, value);
      ModRegistry::ReadRegStringEx(e.root, key, name + ".exe", value_exe);
      w.impostors[i] = ImpostorEnding(TrimSpaces(value), TrimSpaces(value_exe), opend);
    }
    // While the value is there, every sweep ends the program again.
    if (w.impostors[i] != EndMode::kNone) EndImage(ImpostorImage(e.program), w.impostors[i]);
  }
}

void PeriodicSweep::Timer1_Timer() {
  if (running_) return;
  running_ = true;
  ++sweeps_;
  ProgramStateModel& state = ProgramState();
  Settings& options = ModMain::Options();
  const std::string& folder = ModMain::ProgramFolder();

  // 1. The launcher.
  ModMain::RepairLauncher();
  // 2. The process sweep, once start-up is over.
  if (options.tsmg == "0" && state.startup_done && state.popup_shown) {
    SweepContext context;
    context.tsmg = options.tsmg;
    context.opend = options.opend;
    context.shield_loaded = state.shield_loaded;
    context.is_x86_folder = state.is_x86_folder;
    context.current_user = CurrentUserName();
    context.windows_folder = win::WindowsDirectory();
    ProcessSweepHooks hooks;
    hooks.yield = DoEvents;
    hooks.show_path = [](const std::string& path) { ModMain::Shield().process_path = path; };
    hooks.silent_file_check = ports_.silent_file_check;
    state.is_x86_folder = SweepProcesses(context, folder, hooks).is_x86_folder;
  }
  // 3. The program's own executable.
  RepairOwnExecutable();
  // 4. Own files read-only.
  ext_drive_scanning_ = false;
  ProtectOwnFiles();
  // 5. Status blink.
  if (FormAvWindow* form = TheFormAv()) {
    MainWindowModel& m = form->model();
    if (blink_.Tick(m.LblPesan, m.remembered_status) && form->window())
      form->window()->RequestRefresh();
  }
  // 6. Options.
  RereadAndMirror();
  // 7. Program folder guard, launcher, booster.
  ModMain::GuardProgramFolder();
  ModMain::RepairLauncher();
  TheMemFree().StartFreeMem();
  // 8. Temporary files.
  CleanTemporaryFiles();
  // 9, 10. The Windows drive's and the program drive's roots.
  CleanDriveRoot(WindowsDrive());
  if (folder.size() >= 2) CleanDriveRoot(folder.substr(0, 2));
  // 11. Every drive letter.
  SweepDrives();
  // 12. The known decoy folder of a worm.
  RemoveWatermark();
  // 13. The shield's findings.
  if (shield_options_.auto_quarantine && ports_.quarantine_shield_findings)
    ports_.quarantine_shield_findings();
  // 14. Start-up entries.
  if (TheFormAv()) TheFormAvChecks().startup_watch().Run();
  // 15. Impostor start-up names.
  CheckImpostors();
  running_ = false;
}

}  // namespace karvo
