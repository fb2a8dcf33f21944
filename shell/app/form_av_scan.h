// The main window's on-demand scan as the program runs it: the scan
// driver, the folder walkers and the heuristic scans of scan/, bound to
// FormAV's model (MainWindowScanView), its checks (FormAvChecks), the
// quarantine store, the decoys, the folder dialog and the shield.
#pragma once

#include <windows.h>

#include <memory>

#include "scan/folder_walkers.h"
#include "scan/heuristic_scans.h"
#include "scan/scan_driver.h"
#include "shell/models/program_state.h"

namespace karvo {

class FormAvWindow;

class FormAvScan {
 public:
  explicit FormAvScan(FormAvWindow& window);
  ~FormAvScan();

  // The START SCAN button.
  void StartScanClick();
  // The area scan of the command line's path (the main window shows it).
  void ScanCommandLineTarget(const ScanTarget& target);

  scan::ScanDriver& driver();
  scan::FolderWalkers& walkers();
  scan::HeuristicScans& heuristics();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The scan of the program's main window (TheFormAv(), which must exist).
FormAvScan& TheFormAvScan();

// Runs the area scan of ProgramState()'s command-line target from the
// message loop, once the handler that calls this has returned (a one-shot
// timer of `window`).
void ScanCommandLineTargetSoon(HWND window);

}  // namespace karvo
