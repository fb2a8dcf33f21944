// The main window's on-demand scan as the program runs it: the scan driver,
// the folder walkers, the heuristic scans, the process memory scan, the
// system area scan and the start-up and registry scan of scan/, bound to
// the main window's model and the findings store (MainWindowScanView), the
// detection checks, the quarantine store, the folder dialog and the shield.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scan/folder_walkers.h"
#include "scan/heuristic_scans.h"
#include "scan/registry_scan.h"
#include "scan/scan_driver.h"
#include "shell/models/program_state.h"

namespace karvo {

class Program;

class OnDemandScan {
 public:
  explicit OnDemandScan(Program& program);
  ~OnDemandScan();

  // The START SCAN button.
  void StartScanClick();
  // The area scan of the command line's path (the main window shows it).
  void ScanCommandLineTarget(const ScanTarget& target);

  // The area scan's own steps.
  void ProcessMemoryScan();
  void SystemAreaScan();
  void StartupAndRegistryScan();

  scan::ScanDriver& driver();
  scan::ScanDriverWindow& view();
  scan::FolderWalkers& walkers();
  scan::HeuristicScans& heuristics();
  scan::RegistryScan& registry();

 private:
  struct Parts;
  Program& program_;
  std::unique_ptr<Parts> parts_;
};

// The full path of the process's first module; "" when it cannot be read
// or is kernel-style ("\??\...", "\SystemRoot\...").
std::string PathByPIDNAVI(uint32_t pid);

}  // namespace karvo
