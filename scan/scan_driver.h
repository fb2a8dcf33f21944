// The scan driver of the main window: START SCAN / STOP SCAN, the scan
// routine (cmdCari) with its counting, heuristic and signature passes, and
// the area scan ScanNow. Everything runs on the user-interface thread; the
// walkers yield to the message loop per entry, so a STOP SCAN press, a
// second press, the timers and the window's closing all run in the middle
// of a scan. They find the state in ScanFlags, which the driver keeps (the
// captions of START SCAN and the hidden search button only show it): a
// stop takes effect at the walkers' next test, and the interrupted passes
// unwind through the routine's common end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scan/file_verdicts.h"
#include "scan/folder_walkers.h"
#include "scan/heuristic_scans.h"
#include "scan/scan_flags.h"
#include "scan/scan_window.h"

namespace karvo::scan {

// Status texts of the scan.
inline constexpr char kAnalyzeStatus[] = "Please wait...doing analyze your pc!";
inline constexpr char kHeuristicPassStatus[] = "Please wait...doing scan files (string)!";
inline constexpr char kSignaturePassStatus[] = "Please wait...doing scan files (string2)!";
inline constexpr char kAreaScanStatus[] = "Please wait..doing area scanning...";
inline constexpr char kSystemScanStatus[] = "Please wait...doing system scan....";
inline constexpr char kRegistryScanStatus[] = "scan startup dan registry...";
inline constexpr char kVariantPassStatus[] = "Please wait...scanning file (variant)!";
inline constexpr char kScanDoneStatus[] = "File Scan done!";

// The steps of the area scan that belong to other routines: the process
// memory scan, the system area scan, and the start-up scan followed by the
// registry repair scan. An unset step is left out.
struct AreaScanSteps {
  std::function<void()> process_scan;
  std::function<void()> system_area_scan;
  std::function<void()> startup_and_registry_scan;
};

class ScanDriver {
 public:
  // `existing_drive_roots`: the roots of the drives that exist, "C:\|D:\".
  // `verdicts` keeps every file's verdicts from its one read for the rest
  // of the scan.
  ScanDriver(ScanDriverWindow& window, ScanFlags& flags, FolderWalkers& walkers,
             HeuristicScans& heuristics, FileVerdictCache& verdicts, AreaScanSteps steps,
             std::function<std::string()> existing_drive_roots);

  // The START SCAN button. Reading "START SCAN": the folder dialog (Folder
  // Scan; cancelling returns to idle) or every drive root (Full Scan), the
  // scan routine, then the directory monitor starts again. Otherwise (a
  // scan runs) it stops the scan: the window goes idle at once and the
  // running passes unwind at their next test.
  void StartScanClick();
  // The scan routine (the hidden button cmdCari): while a search runs, its
  // stop branch; otherwise the counting and heuristic pass, the signature
  // pass and ScanNow, each skipped once the scan is stopped, and the end
  // ("File Scan done!").
  void cmdCari_Click();
  // The area scan: the process, system area and registry steps as the
  // options ask, then the single files and the folders of the lists to the
  // checksum-variant pass. The lists are made afresh (the drive roots for
  // a Full Scan, LblFolder for a Folder Scan) unless `lists_given`.
  void ScanNow(int32_t lpTypeScan, bool lists_given = false);
  // The area scan of a path named on the command line, with the window as
  // for a scan (STOP SCAN stops it): `folder_list` and `file_list` become
  // the lists as they are. Does nothing while a scan runs.
  void ScanCommandLineTarget(const std::string& folder_list, const std::string& file_list);

 private:
  void StartScan();
  void StopScan();
  // The window of a running scan: options off, animations on, STOP SCAN.
  void EnterScanningState();
  void CommonEnd();
  // One pass of a Full Scan: the drive roots listed afresh and counted (the
  // progress bar), then each selected, shown and walked with `status`.
  void PassOverDriveRoots(const char* status, const std::function<void(const std::string&)>& walk);
  // A cancelled start or a stop: the window idle again.
  void ShowIdle();
  // The state and the caption that shows it.
  void ShowStopOffered(bool offered);
  void ShowSearchRunning(bool running);

  ScanDriverWindow& window_;
  ScanFlags& flags_;
  FolderWalkers& walkers_;
  HeuristicScans& heuristics_;
  FileVerdictCache& verdicts_;
  AreaScanSteps steps_;
  std::function<std::string()> existing_drive_roots_;
  // A start between its first step and the STOP SCAN caption (the folder
  // dialog, the sweep): a second press then does nothing.
  bool starting_ = false;
};

}  // namespace karvo::scan
