// The area scan's own steps as the program runs them: the process memory
// scan, the system area scan and the start-up and registry scan of scan/,
// bound to the main window (its model, its checks' reports, the message
// box) and the program's processes; and PathByPIDNAVI.
#pragma once

#include <cstdint>
#include <string>

#include "scan/registry_scan.h"
#include "scan/scan_driver.h"

namespace karvo {

// The steps ScanNow runs (each reaches TheFormAvAreaScan() when it runs).
scan::AreaScanSteps ProgramAreaScanSteps();

class FormAvAreaScan {
 public:
  FormAvAreaScan();
  void ProcessMemoryScan();
  void SystemAreaScan() { registry_.SystemAreaScan(); }
  void StartupAndRegistryScan();
  scan::RegistryScan& registry() { return registry_; }

 private:
  scan::RegistryScan registry_;
};

// The program's area-scan steps (made at their first use, after the main
// window and its scan).
FormAvAreaScan& TheFormAvAreaScan();

// The full path of the process's first module; "" when it cannot be read
// or is kernel-style ("\??\...", "\SystemRoot\...").
std::string PathByPIDNAVI(uint32_t pid);

}  // namespace karvo
