/*
 * Assembles the on-demand scan from the scan library and the program. Parts builds the main-window
 * view, per-file checks and actions, the verdict cache, heuristics, folder walkers, scan driver
 * and registry scan once, each wired to the program through callbacks, and OnDemandScan's methods
 * forward to them. Most callbacks read the program when called, so the current options and shield
 * state apply; the system folders are read once, while Parts is built. The process memory scan
 * gets a fresh process adapter and scan object on each run.
 */
#include "shell/program/on_demand_scan.h"

#include <shlobj.h>

#include <utility>

#include "detect/checksum_tables.h"
#include "detect/content_scanner.h"
#include "detect/crc_list.h"
#include "remedy/file_utils.h"
#include "remedy/process_control.h"
#include "scan/process_memory_scan.h"
#include "scan/program_heuristic_actions.h"
#include "scan/file_checks.h"
#include "scan/program_walker_checks.h"
#include "scan/system_processes.h"
#include "scan/yield_pacer.h"
#include "shell/models/main_window_reports.h"
#include "shell/models/main_window_scan_view.h"
#include "shell/program/program.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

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
  explicit ProgramProcesses(Program& program) : program_(program) {}

  size_t AddProcessRecord(const std::string& threat, const std::string& file_name,
                          uint32_t pid) override {
    // A process that ListedPath knows shows that path; when ListedPath gives empty, the file name
    // the scan passed is used instead.
    const std::string path = ListedPath(pid);
    return AddProcessRow(program_.views(), program_.shell_icons(), threat,
                         path.empty() ? file_name : path, pid);
  }
  void SetProcessInformation(size_t row, std::string_view text) override {
    program_.findings().SetNote(row, std::string(text));
  }
  void ShowProcessCounters() override {
    karvo::ShowProcessCounters(program_.main_model());
    program_.shell().RequestMainWindowRefresh();
  }
  void DetectionBeep() override { program_.shell().DetectionBeep(); }
  // The main window is refreshed before the question, so the question appears over an up-to-date
  // window.
  std::string Ask(const std::string& text) override {
    program_.shell().RequestMainWindowRefresh();
    return program_.shell().AskOverMainWindow(text);
  }
  void SystemAreaScan() override { program_.scan().SystemAreaScan(); }

 private:
  Program& program_;
};

}  // namespace

// Members are built in declaration order, and each takes earlier ones: view uses pacer, heuristics
// takes view, actions and verdicts, walkers takes checks and heuristics, and driver and registry
// take walkers. Moving a declaration above one it uses would pass an unbuilt object.
struct OnDemandScan::Parts {
  explicit Parts(Program& program)
      : view(program.views(), program.shell_icons(), Hooks(program, pacer)),
        checks([&program] { return program.checks().Context(); }, program.checks().file_reports(),
               &program.checks().registry_reports(),
               [&program](const std::string& path, const std::string& threat) {
                 const QuarantineOutcome outcome = program.Quarantine(path, threat);
                 // A file counts as handled only when quarantine both stored and removed it;
                 // either one failing gives false.
                 return outcome.stored && outcome.removed;
               },
               [&program] { program.sweep().SweepProcessesNow(); }),
        actions([&program] { return program.checks().Context(); },
                program.checks().file_reports(), program.checks().shield_warnings(),
                Shield(program), DoEvents,
                [&program](const std::string& path, const std::string& threat) {
                  return program.QuarantineForeignFile(path, threat);
                }),
        verdicts([this, &program] { return Source(program); }),
        heuristics(view, program.scan_flags(), program.checks().file_reports(), actions,
                   verdicts, [&program] { return Settings(program); }),
        walkers(view, program.scan_flags(), program.checks().file_reports(), checks, heuristics,
                verdicts, [&program] { return program.folder(); }),
        driver(view, program.scan_flags(), walkers, heuristics, verdicts, Steps(program),
               ExistingDriveRoots),
        registry(view, program.scan_flags(), program.checks().registry_reports(), walkers,
                 {[](const std::string& file) {
                    return ChecksumVerdictOfFile(LoadedChecksumTables(), file);
                  },
                  Places(), [&program] { return program.checks().WatchSettings(); }}) {}

  // What each file's one read uses: the checksum list beside the program,
  // the sampled-checksum tables, the heuristics' settings.
  scan::VerdictSource Source(Program& program) {
    // The tables are loaded before their address is taken. The CRC list is looked up by
    // CrcListPath of the program folder on every call.
    LoadChecksumTables();
    scan::VerdictSource source;
    source.data.crc_list = &CurrentCrcList(scan::CrcListPath(program.folder()));
    source.data.checksum_tables = &LoadedChecksumTables();
    source.facts = heuristics.FactsRequest();
    return source;
  }

  static MainWindowScanHooks Hooks(Program& program, scan::YieldPacer& pacer) {
    MainWindowScanHooks hooks;
    hooks.yield = [&pacer] { pacer.MaybeYield(); };
    hooks.choose_folder = [&program] { return program.shell().ChooseFolder(); };
    hooks.run_sweep = [&program] { program.sweep().RunNow(); };
    hooks.start_directory_monitor = [&program] {
      // Directory monitoring starts from the C: drive root.
      std::string root = "C:\\";
      program.monitor().StartDirMon(root);
    };
    hooks.clear_rtp_halt = [&program] { program.shield_model().rtp_halt = false; };
    hooks.refresh_known_virus_list = [&program] { program.shell().RefreshKnownVirusList(); };
    return hooks;
  }

  // The shield window's current-file box, RtpHalt and SystemAreaFlag.
  static scan::ShieldSide Shield(Program& program) {
    scan::ShieldSide side;
    side.show_current_file = [&program](const std::string& path) {
      program.shield_model().position = path;
    };
    side.rtp_halt = [&program] { return program.shield_model().rtp_halt; };
    side.set_rtp_halt = [&program](bool halt) { program.shield_model().rtp_halt = halt; };
    side.system_area_flag = [&program] { return program.shield_model().system_area; };
    return side;
  }

  static scan::HeuristicSettings Settings(Program& program) {
    const karvo::Settings& options = program.options();
    scan::HeuristicSettings settings;
    settings.program_folder = program.folder();
    settings.windows_drive = program.windows_drive();
    settings.level = ProtectionLevelOf(options.protype);
    // Any warmess other than exactly "0", an empty one included, turns warnings on.
    settings.warn = options.warmess != "0";
    settings.startup_check = program.checks().startup_watch().LabelCheck();
    return settings;
  }

  static scan::AreaScanSteps Steps(Program& program) {
    scan::AreaScanSteps steps;
    steps.process_scan = [&program] { program.scan().ProcessMemoryScan(); };
    steps.system_area_scan = [&program] { program.scan().SystemAreaScan(); };
    steps.startup_and_registry_scan = [&program] { program.scan().StartupAndRegistryScan(); };
    return steps;
  }

  // The scan's yields run the message loop every 10 ms at most.
  scan::YieldPacer pacer{DoEvents, [] { return static_cast<uint32_t>(GetTickCount()); }};
  MainWindowScanView view;
  scan::ProgramWalkerChecks checks;
  scan::ProgramHeuristicActions actions;
  scan::FileVerdictCache verdicts;
  scan::HeuristicScans heuristics;
  scan::FolderWalkers walkers;
  scan::ScanDriver driver;
  scan::RegistryScan registry;
};

OnDemandScan::OnDemandScan(Program& program)
    : program_(program), parts_(std::make_unique<Parts>(program)) {}
OnDemandScan::~OnDemandScan() = default;

void OnDemandScan::StartScanClick() { parts_->driver.StartScanClick(); }

void OnDemandScan::ScanCommandLineTarget(const ScanTarget& target) {
  parts_->driver.ScanCommandLineTarget(target.folder_list, target.file_list);
}

void OnDemandScan::ProcessMemoryScan() {
  ProgramProcesses processes(program_);
  // A fresh process adapter and scan object are made for each run; the program's scan flags are
  // passed by address.
  scan::ProcessMemoryScan(parts_->view, processes, &program_.scan_flags()).Run();
}

void OnDemandScan::SystemAreaScan() { parts_->registry.SystemAreaScan(); }

void OnDemandScan::StartupAndRegistryScan() {
  // Start-up entries are scanned before the registry repair pass.
  parts_->registry.StartupScan();
  parts_->registry.RegistryRepairScan();
}

scan::ScanDriver& OnDemandScan::driver() { return parts_->driver; }
scan::ScanDriverWindow& OnDemandScan::view() { return parts_->view; }
scan::FolderWalkers& OnDemandScan::walkers() { return parts_->walkers; }
scan::HeuristicScans& OnDemandScan::heuristics() { return parts_->heuristics; }
scan::RegistryScan& OnDemandScan::registry() { return parts_->registry; }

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
