/*
 * Assembles the main window's on-demand scan from the scan layer's pieces and exposes its driver,
 * walkers and heuristics. Parts builds them in a chain: the view over the window's model, then
 * checks and heuristic actions that draw a fresh context from TheFormAvChecks. Next come a verdict
 * cache whose source is rebuilt per request, then heuristics and walkers, and last the driver that
 * uses them all. The command-line scan is deferred through a one-shot timer, so it starts from the
 * message loop after the current handler returns.
 */
#include "shell/app/form_av_scan.h"

#include <shlobj.h>

#include <utility>

#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
#include "remedy/file_utils.h"
#include "remedy/quarantine_store.h"
#include "scan/file_checks.h"
#include "scan/program_heuristic_actions.h"
#include "scan/program_walker_checks.h"
#include "scan/scan_flags.h"
#include "scan/yield_pacer.h"
#include "shell/app/form_av_area_scan.h"
#include "shell/app/form_av_checks.h"
#include "shell/app/form_av_window.h"
#include "shell/app/mod_main.h"
#include "shell/models/main_window_scan_view.h"
#include "shell/windows/form_av.h"
#include "winapi/folder_dialog.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// The folder dialog's flags: file-system folders only, not below the
// domain.
constexpr UINT kFolderDialogFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
constexpr UINT_PTR kCommandLineScanTimer = 0x4B53;

scan::CheckContext CurrentContext() { return TheFormAvChecks().Context(); }

scan::HeuristicSettings CurrentHeuristicSettings() {
  // The drive part of the Windows folder, such as "C:" from "C:\WINDOWS", is computed once; the
  // other settings are read from the options on each call.
  static const std::string windows_drive = win::WindowsDirectory().substr(0, 2);
  const Settings& options = ModMain::Options();
  scan::HeuristicSettings settings;
  settings.program_folder = ModMain::ProgramFolder();
  settings.windows_drive = windows_drive;
  settings.level = ProtectionLevelOf(options.protype);
  // Warnings are on for any warmess other than "0", including an empty value.
  settings.warn = options.warmess != "0";
  settings.startup_check = TheFormAvChecks().startup_watch().LabelCheck();
  return settings;
}

// The walkers' quarantine step: true only when the file is stored and gone.
bool QuarantineSmallProgram(const std::string& path, const std::string& threat) {
  const QuarantineOutcome outcome = QuarantineFile(ModMain::ProgramFolder(), path, threat, DoEvents);
  // A file counts as quarantined only when it is both stored and removed; a stored copy whose
  // original remains returns false.
  return outcome.stored && outcome.removed;
}

void CALLBACK CommandLineScanTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  // The timer is killed first so that it fires only once. Then the main window is shown and the
  // target saved in ProgramState is scanned.
  KillTimer(window, id);
  ModMain::ShowMainWindow();
  TheFormAvScan().ScanCommandLineTarget(ProgramState().command_line_target);
}

}  // namespace

struct FormAvScan::Parts {
  // Members are built in declaration order, which matches this list: pacer first, then view, whose
  // yield hook reaches pacer through this. Each later part takes references to earlier ones, so
  // the order must not change.
  explicit Parts(FormAvWindow& window)
      : view(window.model(), window.window()->icons(), Hooks(window)),
        // HOOK (process sweep work): SweepProcesses.
        checks(CurrentContext, TheFormAvChecks().file_reports(), QuarantineSmallProgram),
        actions(CurrentContext, TheFormAvChecks().file_reports(),
                TheFormAvChecks().shield_warnings(), Shield(), DoEvents),
        verdicts([this] { return Source(); }),
        heuristics(view, scan::ProgramScanFlags(), TheFormAvChecks().file_reports(), actions,
                   verdicts, CurrentHeuristicSettings),
        walkers(view, scan::ProgramScanFlags(), TheFormAvChecks().file_reports(), checks,
                heuristics, verdicts, [] { return ModMain::ProgramFolder(); }),
        driver(view, scan::ProgramScanFlags(), walkers, heuristics, verdicts,
               ProgramAreaScanSteps(), ExistingDriveRoots) {}

  // What each file's one read uses: the checksum list beside the program,
  // the sampled-checksum tables, the heuristics' settings.
  scan::VerdictSource Source() {
    LoadChecksumTables();
    scan::VerdictSource source;
    // The CRC list is looked up at the program folder's list path on every request.
    source.data.crc_list = &CurrentCrcList(scan::CrcListPath(ModMain::ProgramFolder()));
    source.data.checksum_tables = &LoadedChecksumTables();
    source.facts = heuristics.FactsRequest();
    return source;
  }

  MainWindowScanHooks Hooks(FormAvWindow& window) {
    MainWindowScanHooks hooks;
    hooks.yield = [this] { pacer.MaybeYield(); };
    hooks.choose_folder = [&window] {
      return win::BrowseForFolder(window.Handle(), kFolderDialogFlags);
    };
    // HOOK (sweep work): enable Timer1 and run one sweep at once.
    hooks.start_directory_monitor = [] { ModMain::ShieldWindow().StartMonitor(); };
    hooks.clear_rtp_halt = [] { ModMain::Shield().rtp_halt = false; };
    hooks.refresh_known_virus_list = [&window] { window.FillKnownVirusList(); };
    return hooks;
  }

  // The shield window's current-file box, RtpHalt and SystemAreaFlag.
  static scan::ShieldSide Shield() {
    scan::ShieldSide side;
    // Each lambda reaches ModMain::Shield() when it runs, not when the side is built.
    side.show_current_file = [](const std::string& path) { ModMain::Shield().position = path; };
    side.rtp_halt = [] { return ModMain::Shield().rtp_halt; };
    side.set_rtp_halt = [](bool halt) { ModMain::Shield().rtp_halt = halt; };
    side.system_area_flag = [] { return ModMain::Shield().system_area; };
    return side;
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
};

FormAvScan::FormAvScan(FormAvWindow& window) : parts_(std::make_unique<Parts>(window)) {}
FormAvScan::~FormAvScan() = default;

void FormAvScan::StartScanClick() { parts_->driver.StartScanClick(); }

void FormAvScan::ScanCommandLineTarget(const ScanTarget& target) {
  parts_->driver.ScanCommandLineTarget(target.folder_list, target.file_list);
}

scan::ScanDriver& FormAvScan::driver() { return parts_->driver; }
scan::ScanDriverWindow& FormAvScan::view() { return parts_->view; }
scan::FolderWalkers& FormAvScan::walkers() { return parts_->walkers; }
scan::HeuristicScans& FormAvScan::heuristics() { return parts_->heuristics; }

FormAvScan& TheFormAvScan() {
  static FormAvScan scan(*TheFormAv());
  return scan;
}

void ScanCommandLineTargetSoon(HWND window) {
  // Without a window handle nothing is scheduled and the command-line scan does not run. A 0 ms
  // timer fires on the first timer message the loop handles.
  if (window) SetTimer(window, kCommandLineScanTimer, 0, CommandLineScanTimer);
}

}  // namespace karvo
