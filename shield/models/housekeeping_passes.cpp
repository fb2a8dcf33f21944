/*
 * Runs the four housekeeping passes as fixed sequences of HousekeepingSteps calls. The passes keep
 * no state, so every query answer and every effect comes from the steps object, and only the order
 * and arguments of the calls are decided here. The helpers share the drive loop, the three autorun
 * removals and the watcher's system-area files between the file-check and Explorer passes.
 */
#include "shield/models/housekeeping_passes.h"

namespace karvo {
namespace {

bool IsFixed(HousekeepingSteps& steps, const std::string& drive) {
  // Only the exact text "Fixed" counts, so a missing drive's "" is treated as a drive that is not
  // fixed.
  return steps.DriveType(drive) == "Fixed";
}

// The drive loop of the per-file and Explorer passes: fixed drives lose a
// present autorun.inf and get their guard file; the others give the
// Program Files guard one more write.
void GuardDrives(HousekeepingSteps& steps, bool x86) {
  for (std::string_view name : kHousekeepingDrives) {
    const std::string drive(name);
    if (IsFixed(steps, drive)) {
      steps.FixedDriveAutorunRemoval(drive, false);
      steps.DriveGuard(drive);
    } else {
      // Each non-fixed drive of the twelve, missing ones included, repeats this guard write, so a
      // machine with one fixed drive makes eleven of them.
      steps.ProgramFilesGuard(x86);
    }
  }
}

void AutorunRemovalAtThree(HousekeepingSteps& steps, const HousekeepingPlaces& places,
                           const std::string& checked_drive) {
  // The checked drive is not compared with the other two, so one drive can get two or three
  // removal calls.
  steps.AutorunRemovalAt(checked_drive);
  steps.AutorunRemovalAt(places.system_drive);
  steps.AutorunRemovalAt(places.program_drive);
}

void CheckWatcherSystemArea(HousekeepingSteps& steps, const HousekeepingPlaces& places) {
  for (std::string_view tail : kWatcherSystemAreaFiles)
    steps.SystemAreaCheck(places.system_drive + std::string(tail));
}

}  // namespace

void RunEntryPass(HousekeepingSteps& steps, const HousekeepingPlaces& places) {
  steps.OwnFilesReadOnly();
  steps.CopyKarvoToProgramFiles();
  steps.BoosterPass();
  steps.ProgramFolderStrays();
  if (steps.AutorunPresent(places.system_drive)) {
    steps.ProgramFilesGuard(false);
    steps.AutorunRemovalAt(places.system_drive);
  }
  if (steps.AutorunPresent(places.program_drive)) {
    steps.ProgramFilesGuard(false);
    steps.AutorunRemovalAt(places.program_drive);
  }
  for (std::string_view name : kHousekeepingDrives) {
    const std::string drive(name);
    if (IsFixed(steps, drive)) {
      steps.FixedDriveAutorunRemoval(drive, true);
      steps.DriveGuard(drive);
      // Only the entry pass checks each fixed drive's System Volume Information folder, and it
      // passes true for the shell remover, where GuardDrives passes false.
      steps.SystemAreaCheck(drive + std::string(kSystemVolumeInformation));
    } else {
      steps.ProgramFilesGuard(false);
    }
  }
  for (std::string_view tail : kEntrySystemAreaFiles)
    steps.SystemAreaCheck(places.system_drive + std::string(tail));
}

void RunFileCheckPass(HousekeepingSteps& steps, const HousekeepingPlaces& places,
                      const std::string& checked_drive) {
  steps.ProgramFilesGuard(places.x86_folder);
  steps.WatermarkRemovalInFolder(places.x86_folder);
  steps.WatermarkRemovalAtDrive(checked_drive);
  steps.WormPiecesAt(checked_drive);
  AutorunRemovalAtThree(steps, places, checked_drive);
  GuardDrives(steps, places.x86_folder);
  CheckWatcherSystemArea(steps, places);
}

void RunExplorerPass(HousekeepingSteps& steps, const HousekeepingPlaces& places,
                     const std::string& checked_drive) {
  steps.ProgramFilesGuard(places.x86_folder);
  steps.WormPiecesAt(checked_drive);
  AutorunRemovalAtThree(steps, places, checked_drive);
  // The Explorer pass looks for Watermark.exe in the plain folder only.
  steps.WatermarkRemovalInFolder(false);
  steps.WatermarkRemovalAtDrive(checked_drive);
  GuardDrives(steps, places.x86_folder);
  CheckWatcherSystemArea(steps, places);
}

void RunProcessWatcherPass(HousekeepingSteps& steps, const HousekeepingPlaces& places) {
  steps.AutorunRemovalAt(places.system_drive);
  steps.AutorunRemovalAt(places.program_drive);
  for (std::string_view name : kHousekeepingDrives) {
    // No drive type is asked here, so the fixed-drive removal is called on all twelve drives,
    // missing ones too.
    const std::string drive(name);
    steps.WormPiecesAt(drive);
    steps.FixedDriveAutorunRemoval(drive, true);
  }
}

}  // namespace karvo
