// The tests and acts the folder walkers hand a file to, as a port: the
// program binds them to the main window's checks, the sampled-checksum
// engine and the quarantine store (scan/program_walker_checks.h); tests
// record them.
#pragma once

#include <string>

#include "scan/file_verdicts.h"

namespace karvo::scan {

class WalkerChecks {
 public:
  virtual ~WalkerChecks() = default;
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
  // The common quarantine step (remedy/quarantine_store.h); true only when
  // the file is stored and gone from its place.
  virtual bool Quarantine(const std::string& path, const std::string& threat) = 0;
  // The autorun blocker: the program folder's "KARVO_AV.exe.exe" copied to
  // the root as "autorun.inf", read-only. IsAutorunBlocker tells a blocker
  // already in place (its bytes are the program's copy) from a foreign file.
  virtual bool IsAutorunBlocker(const std::string& path) = 0;
  virtual void WriteAutorunBlocker(const std::string& root) = 0;
  // The process sweep that runs before each drive-root file.
  virtual void SweepProcesses() = 0;
  // A drive root ("E:\") of a removable drive: where the drive-root walker
  // takes small programs for dropped worm copies and writes the blocker (a
  // network or optical drive is scanned, but never written).
  virtual bool IsExternalDriveRoot(const std::string& folder) = 0;
};

}  // namespace karvo::scan
