/*
 * Wires the scan layer's area-scan steps to the running program. ProgramAreaScanSteps gives the
 * driver lambdas that look up the single FormAvAreaScan only when they run. That object owns a
 * RegistryScan built from the main window's scan view, the scan flags, the registry reports, the
 * walkers, a checksum-based threat namer and the system folders. The process memory scan goes
 * through ProgramProcesses, which adds infected-process rows to the window's model, asks the user
 * through the message box and calls back into the system area scan.
 */
#include "shell/app/form_av_area_scan.h"

#include <shlobj.h>

#include <vector>

#include "detect/checksum_tables.h"
#include "detect/content_scanner.h"
#include "remedy/process_control.h"
#include "scan/process_memory_scan.h"
#include "scan/system_processes.h"
#include "scan/scan_flags.h"
#include "shell/app/form_av_checks.h"
#include "shell/app/form_av_scan.h"
#include "shell/app/form_av_window.h"
#include "shell/app/frm_pesan_box.h"
#include "shell/app/mod_main.h"
#include "shell/models/main_window_reports.h"
#include "shell/windows/form_av.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

std::string NameThreat(const std::string& file) {
  return ChecksumVerdictOfFile(LoadedChecksumTables(), file);
}

// Called once, in the FormAvAreaScan constructor, so the folders are those found at that time.
scan::SystemPlaces Places() {
  scan::SystemPlaces places;
  places.windows_folder = win::WindowsDirectory();
  places.system_folder = win::SystemDirectory();
  places.startup_folder = win::SpecialFolder(CSIDL_STARTUP);
  places.common_startup_folder = win::SpecialFolder(CSIDL_COMMON_STARTUP);
  places.documents_folder = win::SpecialFolder(CSIDL_PERSONAL);
  return places;
}

// The system's processes and the main window, for the process memory scan.
class ProgramProcesses final : public scan::SystemProcesses {
 public:
  explicit ProgramProcesses(FormAvWindow& window) : window_(window) {}

  size_t AddProcessRecord(const std::string& threat, const std::string& file_name,
                          uint32_t pid) override {
    // The row shows the process path listed for the pid; when none is listed, the file name the
    // scan gave is used instead.
    const std::string path = ListedPath(pid);
    return AddProcessRow(window_.model(), window_.window()->icons(), threat,
                         path.empty() ? file_name : path, pid);
  }
  void SetProcessInformation(size_t row, std::string_view text) override {
    // Column 3 of the process list holds the information text.
    window_.model().LVProcDet.SetCell(row, 3, std::string(text));
  }
  void ShowProcessCounters() override {
    karvo::ShowProcessCounters(window_.model());
    window_.window()->RequestRefresh();
  }
  void DetectionBeep() override { TheFormAvChecks().registry_reports().DetectionBeep(); }
  std::string Ask(const std::string& text) override {
    // The window is repainted before the modal question, so the rows added so far are visible
    // while the user answers.
    window_.window()->RequestRefresh();
    return Pesan(text, window_.Handle(), 1);
  }
  void SystemAreaScan() override { TheFormAvAreaScan().SystemAreaScan(); }

 private:
  FormAvWindow& window_;
};

}  // namespace

scan::AreaScanSteps ProgramAreaScanSteps() {
  scan::AreaScanSteps steps;
  steps.process_scan = [] { TheFormAvAreaScan().ProcessMemoryScan(); };
  steps.system_area_scan = [] { TheFormAvAreaScan().SystemAreaScan(); };
  steps.startup_and_registry_scan = [] { TheFormAvAreaScan().StartupAndRegistryScan(); };
  return steps;
}

FormAvAreaScan::FormAvAreaScan()
    : registry_(TheFormAvScan().view(), scan::ProgramScanFlags(),
                TheFormAvChecks().registry_reports(), TheFormAvScan().walkers(),
                {NameThreat, Places(), FormAvChecks::WatchSettings}) {}

void FormAvAreaScan::ProcessMemoryScan() {
  ProgramProcesses processes(*TheFormAv());
  scan::ProcessMemoryScan(TheFormAvScan().view(), processes).Run();
}

void FormAvAreaScan::StartupAndRegistryScan() {
  registry_.StartupScan();
  registry_.RegistryRepairScan();
}

FormAvAreaScan& TheFormAvAreaScan() {
  static FormAvAreaScan area_scan;
  return area_scan;
}

std::string PathByPIDNAVI(uint32_t pid) {
  const std::string path = ProcessPathById(pid);
  // ProcessPathById names an unreadable process "SYSTEM"; a path is never
  // that short.
  if (path == "SYSTEM" || path.rfind("\\??\\", 0) == 0 || path.rfind("\\SystemRoot\\", 0) == 0) {
    return {};
  }
  return path;
}

}  // namespace karvo
