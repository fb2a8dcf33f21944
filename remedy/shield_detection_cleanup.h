// The file steps of the auto-delete of shield detections
// (DeleteShieldDetections, run by the shield and the sweep after their
// finds): the autorun.inf droppers on the drives, the found files
// themselves, and the drives of a shortcut or autorun.inf find. The rows of
// the main window's list are the caller's; these steps only report what
// they did.
#pragma once

#include <cstdint>
#include <string>

#include "remedy/removal_port.h"

namespace karvo {

class ShieldDetectionCleanup {
 public:
  // `program_folder` holds the own files (no trailing backslash).
  explicit ShieldDetectionCleanup(std::string program_folder,
                                  RemovalPort& removal = ProgramRemoval());

  // The Windows drive's and then the program drive's root "autorun.inf" of
  // 1 to 32767 bytes (a longer file is a decoy and stays) is removed, as a
  // folder or a file; then every drive from C: to N: with such an
  // autorun.inf is cleaned (processes titled "autorun.inf" suspended, the
  // file and the drive's "Recycler" folder removed). Returns the length of
  // the last autorun.inf examined (N:'s; 0 when there is none).
  uint64_t CleanDropperAutoruns();

  // A found file: normal attributes, the process running it ended (unless
  // it is one of the program's own), then deleted. True when the path named
  // a file that is gone now; false for an empty path or a file that stays.
  bool DeleteFoundFile(const std::string& path);

  // A shortcut or autorun.inf find: its own drive's autorun.inf (no length
  // test; the process running it ended unless it is an own file) and
  // "Recycler" removed, then the drives as in CleanDropperAutoruns. Returns
  // that call's length.
  uint64_t CleanDrivesOfFind(const std::string& path);

  // Set by tests: the Windows drive ("C:"; by default the Windows folder's).
  void SetWindowsDrive(std::string drive) { windows_drive_ = std::move(drive); }

 private:
  void RemoveAutorun(const std::string& autorun);

  std::string program_folder_;
  RemovalPort& removal_;
  std::string windows_drive_;
};

}  // namespace karvo
