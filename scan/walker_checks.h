// The tests and acts the folder walkers hand a file to, as a port: the
// program binds them to the main window's checks, the sampled-checksum
// engine and the quarantine store (scan/program_walker_checks.h); tests
// record them. The acts of the worm step on a removable drive's root
// (quarantine, blocker, attributes, log, rows) are those of
// WormCleanupPort (scan/worm_cleanup.h).
#pragma once

#include <string>

#include "scan/file_verdicts.h"
#include "scan/worm_cleanup.h"

namespace karvo::scan {

class WalkerChecks : public WormCleanupPort {
 public:
  // CEK_DENGAN_STRING and CEK_DENGAN_CRC on the verdicts of the file's one
  // read: `folder` ends in "\", the path is the two joined. Each lists,
  // beeps and ends processes on a hit.
  virtual void CheckBytePatterns(const std::string& folder, const std::string& name,
                                 const FileVerdicts& verdicts) = 0;
  virtual void CheckCrcList(const std::string& folder, const std::string& name,
                            const FileVerdicts& verdicts) = 0;
  // DetectByChecksum's verdict from the file's read: the threat name, ""
  // for a clean file.
  virtual std::string DetectByChecksum(const std::string& path, const FileVerdicts& verdicts) = 0;
  // The process sweep that runs before each drive-root file.
  virtual void SweepProcesses() = 0;
  // A drive root ("E:\") of a removable drive: where the drive-root walker
  // takes small programs for dropped worm copies and writes the blocker (a
  // network or optical drive is scanned, but never written).
  virtual bool IsExternalDriveRoot(const std::string& folder) = 0;
  // The small-program rule may list a suspect at `path` (it lies in no
  // folder of Windows' or of installed programs: CheckContext::kept_folders).
  virtual bool MaySuspectSmallProgram(const std::string& path) {
    (void)path;
    return true;
  }
};

}  // namespace karvo::scan
