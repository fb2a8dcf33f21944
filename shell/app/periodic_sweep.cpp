#include "shell/app/periodic_sweep.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "detect/heuristic_label.h"
#include "remedy/decoys.h"
#include "remedy/hygiene_rules.h"
#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "remedy/mod_registry.h"
#include "remedy/process_control.h"
#include "remedy/process_sweep.h"
#include "scan/scan_flags.h"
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
// How long the set of drives and an unwatched drive's file count are
// trusted.
constexpr DWORD kRecheckMs = 1000;
// The shortest time between two timer sweeps: a window timer on the
// systems the program is for fires at least 10 ms apart (USER_TIMER_MINIMUM),
// on the clock tick (15.6 ms) unless another program raised the clock's
// resolution. Timer messages that queued up behind a long handler do not
// give sweeps back to back.
constexpr DWORD kTimerCadenceMs = 10;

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

// The index of a drive ("E:") in the cleaned drives' list, or -1.
int DriveIndex(const std::string& drive) {
  for (size_t i = 0; i < kCleanedDrives.size(); ++i)
    if (drive.size() >= 2 && kCleanedDrives[i][0] == drive[0]) return static_cast<int>(i);
  return -1;
}

// The blocker at `target`: read-only, of its source's size and write time.
bool DecoyInPlace(const std::string& target) {
  WIN32_FILE_ATTRIBUTE_DATA source = {}, now = {};
  return GetFileAttributesExW(win::WidePath(DecoySourcePath(ModMain::ProgramFolder())).c_str(),
                              GetFileExInfoStandard, &source) &&
         GetFileAttributesExW(win::WidePath(target).c_str(), GetFileExInfoStandard, &now) &&
         (now.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
         !(now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         now.nFileSizeLow == source.nFileSizeLow && now.nFileSizeHigh == source.nFileSizeHigh &&
         CompareFileTime(&now.ftLastWriteTime, &source.ftLastWriteTime) == 0;
}

// A registry key watched for changes. A key that does not exist is watched
// through its nearest existing parent (its creation is a change there); a
// key that cannot be watched at all counts as changed on every sweep.
class KeyWatch {
 public:
  KeyWatch(HKEY root, std::wstring path) : root_(root), path_(std::move(path)) {
    event_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  }
  ~KeyWatch() {
    if (key_) RegCloseKey(key_);
    if (event_) CloseHandle(event_);
  }
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;
  // True when the key may have changed since the last call; arms the next
  // notification. `quiet`: no watched handle was signalled at the sweep's
  // start (asked of all at once).
  bool Changed(bool quiet) {
    if (!event_) return true;
    if (quiet && key_) return false;
    if (WaitForSingleObject(event_, 0) != WAIT_OBJECT_0) return false;
    ResetEvent(event_);
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
    // The key, or failing it the closest parent that opens.
    std::wstring path = path_;
    for (;;) {
      if (RegOpenKeyExW(root_, path.c_str(), 0, KEY_NOTIFY, &key_) == ERROR_SUCCESS) break;
      key_ = nullptr;
      const size_t slash = path.find_last_of(L'\\');
      if (slash == std::wstring::npos) break;
      path.resize(slash);
    }
    if (!key_ || RegNotifyChangeKeyValue(key_, TRUE,
                                         REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                         event_, TRUE) != ERROR_SUCCESS) {
      SetEvent(event_);  // no notification: read again next time
    }
    return true;
  }

  // The handle that signals a change (null while none can be waited on).
  HANDLE Handle() const { return key_ ? event_ : nullptr; }

 private:
  HKEY root_;
  std::wstring path_;
  HKEY key_ = nullptr;
  HANDLE event_ = nullptr;
};

// The program folder watched for changes to its entries (names,
// attributes, sizes, write times); counts as changed on every sweep while
// no watch can be made.
class FolderWatch {
 public:
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch() { Close(); }
  bool Changed(const std::string& folder, bool quiet) {
    if (folder != folder_) {
      Close();
      folder_ = folder;
    }
    if (dirty_) {
      dirty_ = false;
      if (handle_ != INVALID_HANDLE_VALUE && WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0 &&
          !FindNextChangeNotification(handle_))
        Close();
      return true;
    }
    if (quiet && handle_ != INVALID_HANDLE_VALUE) return false;
    if (handle_ == INVALID_HANDLE_VALUE) {
      handle_ = FindFirstChangeNotificationW(
          win::WidePath(folder).c_str(), FALSE,
          FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
              FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
              FILE_NOTIFY_CHANGE_LAST_WRITE);
      return true;  // nothing seen before the watch began
    }
    if (WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) return false;
    if (!FindNextChangeNotification(handle_)) Close();
    return true;
  }
  // The next call says changed: work that failed is tried again.
  void MarkDirty() { dirty_ = true; }
  HANDLE Handle() const { return handle_ == INVALID_HANDLE_VALUE ? nullptr : handle_; }

 private:
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  std::string folder_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool dirty_ = false;
};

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

}  // namespace

std::vector<std::unique_ptr<KeyWatch>> StartupKeyWatches() {
  std::vector<std::unique_ptr<KeyWatch>> watches;
  for (const StartupKeyRef& key : kLabelStartupKeys)
    watches.push_back(std::make_unique<KeyWatch>(
        key.root == kRootCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
        win::Wide(std::string(key.subkey))));
  return watches;
}

struct PeriodicSweep::Watches {
  // The program folder: the launcher, the executable and its backup, the
  // own files' attributes and the folder guard look at nothing else.
  FolderWatch program_folder;
  // The start-up entry watch's keys.
  std::vector<std::unique_ptr<KeyWatch>> startup = StartupKeyWatches();
  // The fixed drives' roots (by letter index from C:).
  std::array<FolderWatch, kCleanedDrives.size()> roots;
  // Fixed roots changed since the last sweep (bit by letter index from C:),
  // and whether any watched handle was signalled at the sweep's start.
  uint32_t roots_changed = 0;
  bool quiet = false;
  // Other drives' roots: their file counts, counted again when the root
  // changed or a second has passed (a drive swapped behind its letter may
  // give no change notice).
  std::array<FolderWatch, kCleanedDrives.size()> other_roots;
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
  KeyWatch options{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
  KeyWatch user_run{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
  KeyWatch machine_run{HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
  KeyWatch machine_run_once{HKEY_LOCAL_MACHINE,
                            L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"};
  KeyWatch machine_run_once_ex{HKEY_LOCAL_MACHINE,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx"};
  // The impostor endings found by the last read of the keys.
  std::array<EndMode, kImpostorEntries.size()> impostors{};
  // True when none of the watched handles is signalled: one wait for all,
  // instead of one for each.
  bool Quiet() {
    std::vector<HANDLE> handles;
    auto add = [&](HANDLE h) { if (h) handles.push_back(h); };
    add(program_folder.Handle());
    for (const std::unique_ptr<KeyWatch>& key : startup) add(key->Handle());
    for (const FolderWatch& root : roots) add(root.Handle());
    for (const FolderWatch& root : other_roots) add(root.Handle());
    for (KeyWatch* key : {&options, &user_run, &machine_run, &machine_run_once, &machine_run_once_ex})
      add(key->Handle());
    return !handles.empty() && handles.size() <= MAXIMUM_WAIT_OBJECTS &&
           WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, 0) ==
               WAIT_TIMEOUT;
  }
  // Blocker copies made, by target: the source's size and write time then.
  struct Copy {
    uint64_t size = 0;
    FILETIME written{};
  };
  std::vector<std::pair<std::string, Copy>> copies;
};

namespace {

bool SweepHoldAsked() {
  wchar_t value[64] = L"";
  const DWORD length = GetEnvironmentVariableW(kSweepHoldVariable, value, std::size(value));
  return length > 0 && length < std::size(value) &&
         std::wstring_view(value, length) == std::wstring_view(kSweepHoldValue);
}

}  // namespace

PeriodicSweep::PeriodicSweep()
    : acting_steps_held_(SweepHoldAsked()), watches_(std::make_unique<Watches>()) {}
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
  if (DecoyInPlace(target)) return true;
  return WriteDecoy(ModMain::ProgramFolder(), target);
}

void PeriodicSweep::ProtectOwnFiles() {
  const std::string& folder = ModMain::ProgramFolder();
  if (folder.empty()) return;
  MakeReadOnly(DecoySourcePath(folder));
  for (const char* name : {kMainProgramName, kLauncherName, kLauncherBackupName})
    MakeReadOnly(folder + name);
}

bool PeriodicSweep::RereadAndMirror() {
  Settings& options = ModMain::Options();
  const bool changed = watches_->options.Changed(watches_->quiet);
  if (changed) {
    RegistryOptionStore store;
    RereadSettings(options, store);
  }
  shield_options_ = MirrorSettings(options);
  if (ports_.mirror_options) ports_.mirror_options(shield_options_);
  return changed;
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
// A root unchanged since the last sweep is skipped; one whose dropper is
// still there is looked at again next sweep.
void PeriodicSweep::CleanDriveRoot(const std::string& drive) {
  const int index = DriveIndex(drive);
  if (index >= 0 && !((watches_->roots_changed >> index) & 1)) return;
  const std::string autorun = DriveDecoyPath(drive);
  if (!PassesSmallFileTest(autorun)) return;
  WriteDecoyIfChanged(FolderDecoyPath(WindowsDrive(), ProgramState().is_x86_folder));
  win::SetAttributes(autorun, FILE_ATTRIBUTE_NORMAL);
  DeleteFolderShell(autorun);
  win::DeleteFileAt(autorun);
  ForceDeleteFile(autorun);
  if (index >= 0 && PassesSmallFileTest(autorun)) watches_->roots[index].MarkDirty();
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
  const std::string folder_decoy = FolderDecoyPath(WindowsDrive(), ProgramState().is_x86_folder);
  bool folder_decoy_in_place = false;
  // (One look when it is in place.)
  auto place_folder_decoy = [&] {
    return DecoyInPlace(folder_decoy) ||
           (WriteDecoy(ModMain::ProgramFolder(), folder_decoy) && DecoyInPlace(folder_decoy));
  };
  for (std::string_view letter : kCleanedDrives) {
    const std::string drive(letter);
    const bool in_mask = (present >> (drive[0] - 'A')) & 1;
    const unsigned type = in_mask ? w.drive_types[drive[0] - 'A'] : 1;
    if (type == DRIVE_FIXED) {
      const int index = DriveIndex(drive);
      if (!((w.roots_changed >> index) & 1)) continue;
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
      // Not in place (a write refused, a dropper kept): again next sweep.
      if (!DecoyInPlace(autorun) || PassesSmallFileTest(autorun)) w.roots[index].MarkDirty();
      continue;
    }
    // The folder decoy once a sweep: found in place, it stays so until a
    // drive's scan or notice lets other work run.
    if (!folder_decoy_in_place) folder_decoy_in_place = place_folder_decoy();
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
  const ProgramStateModel& state = ProgramState();
  switch (drives_.Decide(drive, files, ModMain::Options().asca, state.popup_shown,
                         state.startup_phase, scan::ProgramScanFlags().scan_running)) {
    case ExternalDriveStep::kScan:
      ScanExternalDrive(drive, files, drive_type == DRIVE_REMOVABLE);
      return true;
    case ExternalDriveStep::kNotice:
      PesanNotice(kAutoScanOffNotice);
      return true;
    case ExternalDriveStep::kNothing:
      break;
  }
  return false;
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
  const bool user_changed = w.user_run.Changed(w.quiet);
  const bool run = w.machine_run.Changed(w.quiet), run_once = w.machine_run_once.Changed(w.quiet),
             run_once_ex = w.machine_run_once_ex.Changed(w.quiet);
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
  ProgramStateModel& state = ProgramState();
  Settings& options = ModMain::Options();
  const std::string& folder = ModMain::ProgramFolder();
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
    if (!fixed || folder_changed || w.roots[i].Changed(root, w.quiet))
      w.roots_changed |= 1u << i;
  }
  clock.Lap(5);
  // 1. The launcher.
  if (folder_changed) ModMain::RepairLauncher();
  clock.Lap(1);
  const bool acting = !acting_steps_held_;
  // 2. The process sweep, once start-up is over.
  if (acting && options.tsmg == "0" && state.startup_done && state.popup_shown) {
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
  clock.Lap(2);
  // 3. The program's own executable.
  if (folder_changed) RepairOwnExecutable();
  clock.Lap(3);
  // 4. Own files read-only.
  ext_drive_scanning_ = false;
  if (folder_changed) ProtectOwnFiles();
  clock.Lap(4);
  // 5. Status blink.
  if (FormAvWindow* form = TheFormAv()) {
    MainWindowModel& m = form->model();
    if (blink_.Tick(m.LblPesan, m.remembered_status) && form->window())
      form->window()->RequestRefresh();
  }
  clock.Lap(5);
  // 6. Options.
  const bool options_changed = RereadAndMirror();
  clock.Lap(6);
  // 7. Program folder guard, launcher, booster.
  if (folder_changed) {
    ModMain::GuardProgramFolder();
    ModMain::RepairLauncher();
  }
  clock.Lap(9);
  TheMemFree().StartFreeMem(options_changed);
  clock.Lap(7);
  // 8. Temporary files.
  if (acting) CleanTemporaryFiles();
  clock.Lap(8);
  // 9, 10. The Windows drive's and the program drive's roots.
  if (acting) {
    CleanDriveRoot(WindowsDrive());
    if (folder.size() >= 2) CleanDriveRoot(folder.substr(0, 2));
  }
  clock.Lap(10);
  // 11. Every drive letter.
  if (acting) SweepDrives();
  clock.Lap(11);
  // 12. The known decoy folder of a worm.
  if (acting) RemoveWatermark();
  clock.Lap(12);
  // 13. The shield's findings.
  if (shield_options_.auto_quarantine && ports_.quarantine_shield_findings)
    ports_.quarantine_shield_findings();
  clock.Lap(13);
  // 14. Start-up entries.
  // (Every key asked, so that each arms its next notification.)
  bool startup_changed = false;
  for (const std::unique_ptr<KeyWatch>& key : watches_->startup)
    startup_changed = key->Changed(watches_->quiet) || startup_changed;
  if (startup_changed && TheFormAv()) TheFormAvChecks().startup_watch().Run();
  clock.Lap(14);
  // 15. Impostor start-up names.
  if (acting) CheckImpostors();
  clock.Lap(15);
  running_ = false;
}

}  // namespace karvo
