/*
 * Carries out the file steps of auto-deleting shield detections through a RemovalPort, so that
 * tests can record them. CleanDrivesOfFind cleans the find's own drive and then runs
 * CleanDropperAutoruns. DeleteFoundFile stands apart and ends a file's process before it deletes
 * the file.
 */
#include "remedy/shield_detection_cleanup.h"

#include <windows.h>

#include "remedy/drive_hygiene.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_control.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// The length of a file; 0 when it is missing, a folder or cannot be read.
uint64_t LengthOf(const std::string& path) {
  std::optional<win::AttributeData> data = win::AttributeDataOf(path);
  return data && !(data->attributes & FILE_ATTRIBUTE_DIRECTORY) ? data->size : 0;
}

}  // namespace

ShieldDetectionCleanup::ShieldDetectionCleanup(std::string program_folder, RemovalPort& removal)
    : program_folder_(std::move(program_folder)),
      removal_(removal),
      windows_drive_(win::WindowsDirectory().substr(0, 2)) {}

void ShieldDetectionCleanup::RemoveAutorun(const std::string& autorun) {
  win::SetAttributes(autorun, FILE_ATTRIBUTE_NORMAL);
  removal_.DeleteFolderShell(autorun);  // it may be a folder
  // Both deletes are tried: the plain one first, then the forced one for whatever the plain one
  // left.
  win::DeleteFileAt(autorun);
  removal_.ForceDeleteFile(autorun);
}

uint64_t ShieldDetectionCleanup::CleanDropperAutoruns() {
  for (const std::string& drive : {windows_drive_, DriveLetterOf(program_folder_)}) {
    if (drive.empty()) continue;
    const std::string autorun = DriveDecoyPath(drive);
    if (IsCleanedAutorunSize(LengthOf(autorun))) RemoveAutorun(autorun);
  }
  DriveHygiene hygiene(program_folder_, removal_);
  // Overwritten for every drive, whether it matches or not, so the result is the length for the
  // last drive in the list.
  uint64_t last = 0;
  for (std::string_view name : kCleanedDrives) {
    const std::string drive(name);
    last = LengthOf(DriveDecoyPath(drive));
    if (!IsCleanedAutorunSize(last)) continue;
    win::SetAttributes(DriveDecoyPath(drive), FILE_ATTRIBUTE_NORMAL);
    hygiene.CleanDrive(drive, false);
  }
  return last;
}

bool ShieldDetectionCleanup::DeleteFoundFile(const std::string& path) {
  if (path.empty()) return false;
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  EndProcessOfFile(path, program_folder_);
  // The plain delete runs only when the forced one reports failure; the result comes from whether
  // the path still exists, not from either call.
  if (!removal_.ForceDeleteFile(path)) win::DeleteFileAt(path);
  return !win::Exists(path);
}

uint64_t ShieldDetectionCleanup::CleanDrivesOfFind(const std::string& path) {
  const std::string drive = DriveLetterOf(path);
  if (!drive.empty()) {
    win::SetAttributes(DriveDecoyPath(drive), FILE_ATTRIBUTE_NORMAL);
    // Passes true, where CleanDropperAutoruns passes false, for the find's own drive, which gets
    // no length test.
    DriveHygiene(program_folder_, removal_).CleanDrive(drive, true);
  }
  return CleanDropperAutoruns();
}

}  // namespace karvo
