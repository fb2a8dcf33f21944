// The shield's drive housekeeping on Windows: the steps of
// shield/models/housekeeping_passes.h and the four passes over them.
//
// Files no engine named (a present autorun.inf, the Recycler folder's
// files, Watermark.exe) go to the quarantine (companion_removal.h). A guard
// file is written only where nothing is: it never replaces a file that is
// there (an older guard is read-only, and anything else is not the
// program's to overwrite). No step asks a drive in a way that brings up
// the system's "no disk" message.
//
// The worm step (scan/worm_cleanup.h) looks at a removable drive's root
// when it is new to the housekeeping or changed since its last look (a
// change notification per drive), never while an on-demand scan runs (the
// scan's walkers do the same on the drives it walks). Where it took a
// worm's pieces and no autorun.inf is left, it writes the blocker there, as
// the drive-root walker does; the passes write no other guard on a drive
// that is not fixed.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "shield/models/housekeeping_passes.h"
#include "shield/realtime_checks.h"
#include "shield/shield_host.h"

namespace karvo {

class DriveHousekeeping final : public HousekeepingSteps {
 public:
  DriveHousekeeping(ShieldHost& host, RealTimeChecks& checks);
  ~DriveHousekeeping();

  void EntryPass();
  void FileCheckPass(const std::string& checked_drive);
  void ExplorerPass(const std::string& checked_drive);
  void ProcessWatcherPass();

  HousekeepingPlaces Places();

  std::string DriveType(const std::string& drive) override;
  bool AutorunPresent(const std::string& drive) override;
  void OwnFilesReadOnly() override;
  void CopyKarvoToProgramFiles() override;
  void BoosterPass() override;
  void ProgramFolderStrays() override;
  void ProgramFilesGuard(bool x86) override;
  void AutorunRemovalAt(const std::string& drive) override;
  void FixedDriveAutorunRemoval(const std::string& drive, bool shell_recycler) override;
  void DriveGuard(const std::string& drive) override;
  void WatermarkRemovalInFolder(bool x86) override;
  void WatermarkRemovalAtDrive(const std::string& drive) override;
  void SystemAreaCheck(const std::string& path) override;
  void WormPiecesAt(const std::string& drive) override;

 private:
  struct RootWatch;
  ShieldHost& host_;
  RealTimeChecks& checks_;
  // The removable roots the worm step has looked at, by drive letter.
  std::map<char, std::unique_ptr<RootWatch>> worm_roots_;
  bool in_worm_step_ = false;
};

}  // namespace karvo
