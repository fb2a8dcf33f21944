#include "shield/drive_housekeeping.h"

#include <windows.h>

#include "core/file_system.h"
#include "remedy/decoys.h"
#include "remedy/drive_hygiene.h"
#include "remedy/forced_removal.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_control.h"
#include "shield/companion_removal.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// Drives without a medium answer without the system's "no disk" message.
class QuietDrives {
 public:
  QuietDrives() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietDrives() { SetErrorMode(old_); }
  QuietDrives(const QuietDrives&) = delete;
  QuietDrives& operator=(const QuietDrives&) = delete;

 private:
  UINT old_;
};

// A file of 1 to 32767 bytes, as the housekeeping counts a file present.
bool Present(const std::string& path) {
  std::optional<win::AttributeData> data = win::AttributeDataOf(path);
  return data && !(data->attributes & FILE_ATTRIBUTE_DIRECTORY) && IsCleanedAutorunSize(data->size);
}

std::string ProgramFilesMicrosoft(const std::string& system_drive, bool x86) {
  return system_drive + (x86 ? "\\Program Files (x86)\\Microsoft" : "\\Program Files\\Microsoft");
}

// The guard source copied where nothing is, then made read-only.
void WriteGuardWhereNothingIs(const std::string& program_folder, const std::string& target) {
  if (program_folder.empty() || win::Exists(target)) return;
  WriteDecoy(program_folder, target);
}

}  // namespace

DriveHousekeeping::DriveHousekeeping(ShieldHost& host, RealTimeChecks& checks)
    : host_(host), checks_(checks) {}

HousekeepingPlaces DriveHousekeeping::Places() {
  HousekeepingPlaces places;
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
  if (folder.empty() || win::Exists(target)) return;
  win::CopyFileTo(folder + "\\KARVO", target, false);
}

void DriveHousekeeping::BoosterPass() { host_.BoosterPass(); }

void DriveHousekeeping::ProgramFolderStrays() {
  const std::string folder = host_.ProgramFolder();
  if (folder.empty()) return;
  ForceDeleteFile(folder + "\\*.tmp");
  // Entries named after the folder itself followed by "My Computer".
  for (const char* name : {"My Computer", "my computer", "MY COMPUTER"}) {
    ForceDeleteFile(folder + name);
    win::DeleteFileAt(folder + name);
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
  if (!Present(file)) return;
  QuarantineCompanion(host_, file, "Watermark.exe");
  QuarantineFolderTree(host_, folder, "Watermark.exe");
}

void DriveHousekeeping::WatermarkRemovalAtDrive(const std::string& drive) {
  if (drive.empty()) return;
  const std::string file = drive + "\\Watermark.exe";
  if (Present(file)) QuarantineCompanion(host_, file, "Watermark.exe");
}

void DriveHousekeeping::SystemAreaCheck(const std::string& path) {
  checks_.RtpFileCheckSilent(path, true);
}

}  // namespace karvo
