/*
 * Carries out, against the real file system, the housekeeping steps that the shared passes call.
 * Each public pass first installs QuietDrives, so asking a drive without a medium raises no system
 * error box. It then hands this object and freshly computed Places to the matching Run…Pass, which
 * calls back into the step overrides. Unnamed companions go to the host's quarantine, and guard
 * files are copied only where no file exists. The worm step keeps one change signal per removable
 * drive letter in worm_roots_, plus a flag that stops it from nesting.
 */
#include "shield/drive_housekeeping.h"

#include <windows.h>

#include "core/file_system.h"
#include "core/path_text.h"
#include "remedy/activity_log.h"
#include "remedy/decoys.h"
#include "remedy/drive_hygiene.h"
#include "remedy/forced_removal.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_control.h"
#include "scan/worm_cleanup.h"
#include "shield/companion_removal.h"
#include "winapi/change_signal.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// Drives without a medium answer without the system's "no disk" message.
class QuietDrives {
 public:
  // SetErrorMode returns the previous mode, which is kept and restored by the destructor, so the
  // silence lasts only for this object's scope; copying is deleted so the mode is restored exactly
  // once.
  QuietDrives() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietDrives() { SetErrorMode(old_); }
  QuietDrives(const QuietDrives&) = delete;
  QuietDrives& operator=(const QuietDrives&) = delete;

 private:
  UINT old_;
};

// A file of 1 to 32767 bytes, as the housekeeping counts a file present.
bool Present(const std::string& path) {
  // Missing attribute data (no such path, or unreadable) counts as absent, as does any folder.
  std::optional<win::AttributeData> data = win::AttributeDataOf(path);
  return data && !(data->attributes & FILE_ATTRIBUTE_DIRECTORY) && IsCleanedAutorunSize(data->size);
}

// system_drive has no trailing backslash: "C:" gives "C:\Program Files\Microsoft", or "C:\Program
// Files (x86)\Microsoft" with x86.
std::string ProgramFilesMicrosoft(const std::string& system_drive, bool x86) {
  return system_drive + (x86 ? "\\Program Files (x86)\\Microsoft" : "\\Program Files\\Microsoft");
}

// The guard source copied where nothing is, then made read-only.
void WriteGuardWhereNothingIs(const std::string& program_folder, const std::string& target) {
  // Any existing target, guard or not, is left untouched; an empty program folder means there is
  // no source to copy from.
  if (program_folder.empty() || win::Exists(target)) return;
  WriteDecoy(program_folder, target);
}

// The worm step's acts through the program around the shield: its
// quarantine, its activity log and the main window's "Threat List".
class ShieldWormPort final : public scan::WormCleanupPort {
 public:
  // The program folder is read once here and used for every blocker test, blocker write and log
  // line of this port.
  explicit ShieldWormPort(ShieldHost& host) : host_(host), program_folder_(host.ProgramFolder()) {}

  bool Quarantine(const std::string& path, const std::string& threat) override {
    return host_.QuarantineFile(path, threat).removed;
  }
  bool IsAutorunBlocker(const std::string& path) override { return IsDecoy(program_folder_, path); }
  void WriteAutorunBlocker(const std::string& root) override {
    // Roots here end in a backslash, so "E:\" gives "E:\autorun.inf".
    WriteGuardWhereNothingIs(program_folder_, root + "autorun.inf");
  }
  std::optional<uint32_t> ItemAttributes(const std::string& path) override {
    const DWORD attributes = win::Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
  }
  bool SetItemAttributes(const std::string& path, uint32_t attributes) override {
    return win::SetAttributes(path, attributes);
  }
  void LogActivity(const std::string& text) override {
    if (!program_folder_.empty()) WriteActivityLog(program_folder_, text);
  }
  void ReportWormRow(const scan::ThreatRecord& record, const std::string& information) override {
    scan::RegistryReport* rows = host_.RegistryReports();
    if (!rows) return;
    // Row 0 is taken to mean no row was added, so information is set only on a real row.
    const size_t row = rows->AddThreatRecord(record);
    if (row != 0) rows->SetThreatInformation(row, information);
  }

 private:
  ShieldHost& host_;
  std::string program_folder_;
};

}  // namespace

struct DriveHousekeeping::RootWatch {
  explicit RootWatch(const std::string& root) : signal(root, false) {}
  win::FolderChangeSignal signal;
};

DriveHousekeeping::DriveHousekeeping(ShieldHost& host, RealTimeChecks& checks)
    : host_(host), checks_(checks) {}

DriveHousekeeping::~DriveHousekeeping() = default;

HousekeepingPlaces DriveHousekeeping::Places() {
  HousekeepingPlaces places;
  // Only the first two characters are kept, so "C:\Windows" gives "C:"; the program drive is cut
  // from the program folder the same way.
  places.system_drive = win::WindowsDirectory().substr(0, 2);
  places.program_drive = host_.ProgramFolder().substr(0, 2);
  places.x86_folder = host_.X86Folder();
  return places;
}

void DriveHousekeeping::EntryPass() {
  QuietDrives quiet;
  RunEntryPass(*this, Places());
}

void DriveHousekeeping::FileCheckPass(const std::string& checked_drive) {
  QuietDrives quiet;
  RunFileCheckPass(*this, Places(), checked_drive);
}

void DriveHousekeeping::ExplorerPass(const std::string& checked_drive) {
  QuietDrives quiet;
  RunExplorerPass(*this, Places(), checked_drive);
}

void DriveHousekeeping::ProcessWatcherPass() {
  QuietDrives quiet;
  RunProcessWatcherPass(*this, Places());
}

std::string DriveHousekeeping::DriveType(const std::string& drive) {
  // Only the bare "X:" form is accepted: "E:" is asked as "E:\", and anything else gives an empty
  // type.
  return drive.size() == 2 ? DriveTypeName(drive + "\\") : std::string();
}

bool DriveHousekeeping::AutorunPresent(const std::string& drive) {
  return !drive.empty() && karvo::AutorunPresent(drive);
}

void DriveHousekeeping::OwnFilesReadOnly() {
  const std::string folder = host_.ProgramFolder();
  if (folder.empty()) return;
  win::SetAttributes(folder + "\\KARVO_AV.exe.exe", FILE_ATTRIBUTE_READONLY);
  win::SetAttributes(folder + "\\KARVO_AV.exe", FILE_ATTRIBUTE_READONLY);
}

void DriveHousekeeping::CopyKarvoToProgramFiles() {
  const std::string folder = host_.ProgramFolder();
  const std::string target = ProgramFilesMicrosoft(Places().system_drive, false);
  // Nothing is copied when the target already exists, and the read-only attribute is set only
  // after a successful copy.
  if (folder.empty() || win::Exists(target)) return;
  // Read-only, as every guard file is, so a dropper cannot write over it.
  if (win::CopyFileTo(folder + kProgramFilesGuardSourceName, target, false))
    win::SetAttributes(target, FILE_ATTRIBUTE_READONLY);
}

void DriveHousekeeping::BoosterPass() { host_.BoosterPass(); }

void DriveHousekeeping::ProgramFolderStrays() {
  const std::string folder = host_.ProgramFolder();
  if (folder.empty()) return;
  // No engine names them: stored, not erased (the pass runs on every tick
  // of the process watcher, so whatever a user keeps there would go).
  QuarantineFilesEndingIn(host_, folder, ".TMP", "Temporary file in the program folder");
  // Entries named after the folder itself followed by "My Computer".
  for (const char* name : {"My Computer", "my computer", "MY COMPUTER"}) {
    // The names are appended with no separator, so a program folder "C:\Karvo" is checked for
    // "C:\KarvoMy Computer"; only a file, never a folder, is quarantined.
    const std::optional<win::AttributeData> data = win::AttributeDataOf(folder + name);
    if (data && !(data->attributes & FILE_ATTRIBUTE_DIRECTORY))
      QuarantineCompanion(host_, folder + name, "Stray beside the program folder");
  }
}

void DriveHousekeeping::ProgramFilesGuard(bool x86) {
  WriteGuardWhereNothingIs(host_.ProgramFolder(), ProgramFilesMicrosoft(Places().system_drive, x86));
}

void DriveHousekeeping::AutorunRemovalAt(const std::string& drive) {
  if (!AutorunPresent(drive)) return;
  QuarantineCompanion(host_, DriveDecoyPath(drive), "autorun.inf");
}

void DriveHousekeeping::FixedDriveAutorunRemoval(const std::string& drive, bool shell_recycler) {
  // The shell remover is one more pass over the same folder; the quarantine
  // takes every file in one.
  (void)shell_recycler;
  // The whole removal, Recycler tree included, is skipped unless the drive holds an autorun.inf
  // file of the counted size.
  if (!AutorunPresent(drive)) return;
  const std::string autorun = DriveDecoyPath(drive);
  win::SetAttributes(autorun, FILE_ATTRIBUTE_NORMAL);
  SuspendProcessesByTitle("autorun.inf");
  QuarantineCompanion(host_, autorun, "autorun.inf");
  QuarantineFolderTree(host_, RecyclerPath(drive), "Recycler");
}

void DriveHousekeeping::DriveGuard(const std::string& drive) {
  WriteGuardWhereNothingIs(host_.ProgramFolder(), DriveDecoyPath(drive));
}

void DriveHousekeeping::WatermarkRemovalInFolder(bool x86) {
  const std::string folder = ProgramFilesMicrosoft(Places().system_drive, x86);
  const std::string file = folder + "\\Watermark.exe";
  // Only when Watermark.exe is there is every other file below the Microsoft folder also
  // quarantined and its emptied folders removed.
  if (!Present(file)) return;
  QuarantineCompanion(host_, file, "Watermark.exe");
  QuarantineFolderTree(host_, folder, "Watermark.exe");
}

void DriveHousekeeping::WatermarkRemovalAtDrive(const std::string& drive) {
  if (drive.empty()) return;
  // A drive "E:" gives "E:\Watermark.exe"; an empty drive would give a path at the current drive's
  // root, hence the guard above.
  const std::string file = drive + "\\Watermark.exe";
  if (Present(file)) QuarantineCompanion(host_, file, "Watermark.exe");
}

void DriveHousekeeping::SystemAreaCheck(const std::string& path) {
  checks_.RtpFileCheckSilent(path, true);
}

void DriveHousekeeping::WormPiecesAt(const std::string& drive) {
  // Only "X:" drives are taken. in_worm_step_ blocks a nested run, since the yield callback lets
  // the host run other work that can reach this step again, and nothing runs while an on-demand
  // scan does.
  if (drive.size() != 2 || drive[1] != ':' || in_worm_step_ || host_.ScanRunning()) return;
  const std::string root = drive + "\\";
  QuietDrives quiet;
  if (win::DriveTypeOf(root) != DRIVE_REMOVABLE || !win::IsFolder(root)) return;
  // Looked at before and unchanged since: nothing new to find.
  std::unique_ptr<RootWatch>& watch = worm_roots_[static_cast<char>(ToUpperAscii(drive)[0])];
  // An armed signal that saw no change means the root is as it was at the last look. A missing or
  // disarmed signal is replaced before the cleanup, so a drive's first look always runs and later
  // changes count from that look.
  if (watch && watch->signal.Armed() && !watch->signal.Changed()) return;
  if (!watch || !watch->signal.Armed()) watch = std::make_unique<RootWatch>(root);
  in_worm_step_ = true;
  ShieldWormPort port(host_);
  scan::CleanWormFromRoot(port, root, DriveKind::kRemovable, host_.ProgramFolder(),
                          [this] { host_.YieldOnce(); });
  in_worm_step_ = false;
}

}  // namespace karvo
