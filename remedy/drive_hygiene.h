// Cleaning up after a removable-drive threat: deleting the found file and,
// for a shortcut or an autorun.inf, the drives' autorun.inf droppers and
// "Recycler" folders; writing the decoy files; and guarding the program's
// own folder against foreign files.
//
// Every step is guarded: a step that fails is skipped and the next one
// runs. The cleans return what they did (a CleanResult) and the caller
// shows it in the shield's and the warning window's models.
#pragma once

#include <functional>
#include <string>

#include "remedy/clean_result.h"
#include "remedy/removal_port.h"

namespace karvo {

// "Unknown", "Removable", "Fixed", "Network", "CD-ROM" or "RAM Disk" for
// the drive of the path's absolute form; "" when there is no such drive.
std::string DriveTypeName(const std::string& path);

class DriveHygiene {
 public:
  // `program_folder` holds the decoy source and the own files (no trailing
  // backslash).
  explicit DriveHygiene(std::string program_folder, RemovalPort& removal = ProgramRemoval());

  // Lets the window message loop run during long walks (by default the
  // message loop itself).
  void SetYield(std::function<void()> yield) { yield_ = std::move(yield); }
  // The Windows drive ("C:") that gets the folder decoy; by default the
  // drive of the Windows folder.
  void SetWindowsDrive(std::string drive) { windows_drive_ = std::move(drive); }

  // Removes `drive`'s autorun.inf and its "Recycler" folder, first
  // suspending processes titled "autorun.inf" and, on the found file's own
  // drive, ending the process that runs the autorun.inf.
  void CleanDrive(const std::string& drive, bool own_drive);

  // The main window's clean: deletes the file (`deleted` when it is gone).
  // A shortcut or autorun.inf also gets the folder decoy written and its
  // own drive and the fixed drives with a dropper-sized autorun.inf
  // cleaned. Leaves the warning window's label alone.
  CleanResult CleanVirus(const std::string& path, const std::string& threat_name);

  // The warning window's clean: as CleanVirus, and the fixed drives also
  // get their drive decoys; a file that survives gets a second, forced
  // attempt. A deleted file gives the warning label "Virus Deleted !".
  CleanResult CleanVirusWithGuards(const std::string& path, const std::string& threat_name);

  // The program's quarantine step for a file the folder guard takes: true
  // when the file was stored and is gone from its place.
  using QuarantineFn = std::function<bool(const std::string& path, const std::string& threat)>;
  // Every file in `folder` that is not one of the program's own goes to the
  // quarantine through `quarantine` (its running processes ended first;
  // no engine named it, so it is never erased) and is replaced by a
  // read-only folder of the same name holding one inner folder, so it
  // cannot come back. A file the quarantine could not take stays, and no
  // folder is made.
  void CleanProgramFolder(const std::string& folder, const QuarantineFn& quarantine);

 private:
  // Step shared by both cleans once the file is gone: the folder decoy and
  // the drives. `write_drive_decoys` is the warning window's variant.
  void CleanDrivesAfter(const std::string& path, bool write_drive_decoys);
  void LetMessagesRun() {
    if (yield_) yield_();
  }

  std::string program_folder_;
  RemovalPort& removal_;
  std::function<void()> yield_;
  std::string windows_drive_;
};

}  // namespace karvo
