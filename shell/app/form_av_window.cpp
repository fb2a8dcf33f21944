#include "shell/app/form_av_window.h"

#include <shlobj.h>

#include "detect/checksum_tables.h"
#include "detect/known_virus_list.h"
#include "shell/app/form_av_actions.h"
#include "shell/app/form_av_scan.h"
#include "shell/app/frm_mem_free.h"
#include "shell/app/frm_test_window.h"
#include "shell/app/mod_main.h"
#include "shell/app/periodic_sweep.h"
#include "shell/app/program_quarantine.h"
#include "shell/app/shell_windows.h"
#include "shell/models/program_state.h"
#include "shell/windows/form_av.h"
#include "shell/windows/form_control_win.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo {

namespace {

FormAvWindow* g_form_av = nullptr;

// The sweep's interval: 15 ms, the period a 5 ms window timer gets on
// Windows XP to 7 (raised to their 10 ms minimum, fired on the 15.6 ms
// clock tick). Asked for as such, so that Wine, which fires a 5 ms timer
// every 5 ms, wakes the program no more often than those systems do.
constexpr unsigned kSweepIntervalMs = 15;

// The user profile folder: the parent (with its trailing backslash) of the
// documents folder.
std::string UserProfileFolder() {
  // Asked for every file a scan checks; the lookup goes through the
  // registry and does not change while the program runs.
  static const std::string documents = win::SpecialFolder(CSIDL_PERSONAL);
  const size_t slash = documents.find_last_of('\\');
  return slash == std::string::npos ? std::string() : documents.substr(0, slash + 1);
}

std::string WorkFolderPath() {
  const std::string profile = UserProfileFolder();
  return profile.empty() ? std::string() : profile + "Local Settings\\Temp\\KARVO_tmp";
}

}  // namespace

std::string WorkFolder() {
  const std::string folder = WorkFolderPath();
  if (!folder.empty() && win::IsFolder(folder)) return folder;
  return ModMain::ProgramFolder();
}

FormAvWindow* TheFormAv() { return g_form_av; }

FormAvWindow::FormAvWindow() {
  FormAvHandlers handlers;
  handlers.On(FormAvButton::kExit) = [] { ModMain::EndProgram(); };
  handlers.On(FormAvButton::kMin) = [] {
    TheShellWindows().tray_hosts.MinimizeToTray(ModMain::MainWindow());
  };
  // The window's unload: the tray hosts that serve it go, then the
  // program ends after its clean-up.
  handlers.unload = [] {
    TheShellWindows().tray_hosts.ServedWindowUnloaded();
    ModMain::EndProgram();
  };
  handlers.On(FormAvButton::kStartScan) = [] { TheFormAvScan().StartScanClick(); };
  // RTP SHOW: this window goes, the shield window comes.
  handlers.On(FormAvButton::kRtpShow) = [] {
    ModMain::MainWindow().Hide();
    ModMain::ShieldWindow().Show();
  };
  // The quarantine monitor and the quarantine of the file threat list.
  handlers.On(FormAvButton::kQuarantineShow) = [] { TheQuarantine().ShowMonitor(); };
  handlers.On(FormAvButton::kFileQuarantine) = [] {
    TheQuarantine().actions().Quarantine_FileStringVirus();
  };
  handlers.On(FormAvButton::kFileQuarantineAll) = [] {
    TheQuarantine().actions().Quarantine_AllStringVirus();
  };
  handlers.timer1 = [] { TheSweep().OnTimer1(); };
  // The DELETE / CLEAN buttons. The shield's checks show their file
  // warning through FormAvChecks' shield side, not through
  // show_file_warning.
  handlers.On(FormAvButton::kFileDeleteSelected) = [] {
    TheResultActions().DeleteSelectedFileThreat();
  };
  handlers.On(FormAvButton::kFileDeleteAll) = [] { TheResultActions().DeleteAllFileThreats(); };
  handlers.On(FormAvButton::kFileCleanSelected) = [] {
    TheResultActions().CleanSelectedFileThreat();
  };
  handlers.On(FormAvButton::kFileCleanAll) = [] { TheResultActions().CleanAllFileThreats(); };
  handlers.On(FormAvButton::kTabDeleteSelected) = [] { TheResultActions().TabDeleteSelected(); };
  handlers.On(FormAvButton::kTabDeleteAll) = [] { TheResultActions().TabDeleteAll(); };
  handlers.On(FormAvButton::kTabCleanSelected) = [] { TheResultActions().TabCleanSelected(); };
  handlers.On(FormAvButton::kTabCleanAll) = [] { TheResultActions().TabCleanAll(); };
  window_ = std::make_unique<FormAv>(model_, std::move(handlers));
  if (!g_form_av) g_form_av = this;
}

namespace {

// The sweep's calls into the shield; each looks the shield up when it runs
// (the shield window may come after the main window).
SweepPorts ShieldSweepPorts() {
  SweepPorts ports;
  // The heuristic drive walk, then the drive-root walker ("Pindai"). The
  // walker applies the drive-root rule and the blocker to removable roots
  // only, so a network drive is scanned and left as it is.
  ports.scan_drive_walkers = [](const std::string& root, bool /*removable*/) {
    if (!TheFormAv()) return;
    FormAvScan& scan = TheFormAvScan();
    scan.heuristics().SweepHeuristics(root);
    scan.walkers().MENGANALISA_AUTO("Pindai", root);
  };
  ports.quarantine_shield_findings = [] {
    ShieldDetections().Quarantine_FileStringVirus_RTP();
    ShieldDetections().DeleteShieldDetections();
  };
  // Setting the boxes from the copies runs no click handler (FrmTest sets
  // its controls from its model only), so nothing is written back.
  ports.mirror_options = [](const ShieldOptionsModel& copies) {
    RealTimeShield* shield = TheRealTimeShield();
    if (!shield) return;
    FrmTest& window = shield->window();
    if (window.boxes().checked != copies) {
      window.boxes().checked = copies;
      window.Refresh();
    }
    TheMemFree().TxtMemVal = window.boxes().booster_text;
  };
  ports.show_shield_current_file = [](const std::string& path) {
    RealTimeShield* shield = TheRealTimeShield();
    if (shield && !shield->model().system_area) shield->model().position = path;
  };
  ports.silent_file_check = [](const std::string& name) {
    if (RealTimeShield* shield = TheRealTimeShield()) shield->checks().RtpFileCheckSilent(name, true);
  };
  return ports;
}

}  // namespace

FormAvWindow::~FormAvWindow() {
  if (g_form_av == this) g_form_av = nullptr;
}

bool FormAvWindow::Loaded() const { return loaded_; }

void FormAvWindow::Load() {
  if (loaded_) return;
  loaded_ = true;
  if (!window_->Create()) return;
  // The tray's add gate is closed; the status blink count starts again.
  TheShellWindows().tray_hosts.gate().open = false;
  TheSweep().ResetBlink();
  // Timer1, the sweep, every 15 ms, and one sweep at once. The booster's
  // process pass runs the same sweep.
  TheMemFree().sweep = [] { TheSweep().Timer1_Timer(); };
  TheSweep().SetPorts(ShieldSweepPorts());
  window_->EnableTimer1(kSweepIntervalMs);
  // The status label and the remembered status are cleared.
  model_.LblPesan.clear();
  model_.remembered_status.clear();
  // "Folder Scan" is the scan chosen.
  model_.ChooseScanOption(false);
  // "Parent Path:" and the two small scan animations show only during a scan.
  model_.parent_path_visible = false;
  model_.FlashIdle.Hide();
  model_.FlashMuter.Hide();
  // (A second instance has ended before the load.) The progress bar hides.
  model_.PBMain.visible = false;
  // The checksum tables, and from them the known-virus list with the
  // program's version, the title and the status bar.
  LoadChecksumTables();
  FillKnownVirusList();
  // The "Scan Process" tab lists the infected processes only: a row for
  // every running process there would read as a finding, and its buttons
  // act on the rows.
  // The work folder, with normal attributes.
  const std::string work = WorkFolderPath();
  if (!work.empty()) {
    win::CreateFolderAt(work);
    win::SetAttributes(work, FILE_ATTRIBUTE_NORMAL);
  }
  // The first tab shows its list.
  model_.SwitchTab(kTabThreatList);
  // The command line's path: the area scan runs on it as soon as the
  // start-up steps that load this window are over.
  if (ProgramState().initial_scan_pending) {
    ProgramState().initial_scan_pending = false;
    ScanCommandLineTargetSoon(window_->hwnd());
  }
  // The window is not shown here: the tray step that loads it hides it
  // again.
  window_->Refresh();
}

void FormAvWindow::FillKnownVirusList() {
  const ChecksumTables& tables = LoadedChecksumTables();
  const VersionTexts version = ReadVersionTexts();
  KnownVirusList known;
  karvo::FillKnownVirusList(known, tables.virus_names, tables.sample_signatures, version.major,
                            version.minor);
  window_->FillVirusNameList(known);
}

void FormAvWindow::Show() {
  if (!loaded_) Load();
  window_->Show();
  if (HWND hwnd = window_->hwnd()) SetForegroundWindow(hwnd);
}

void FormAvWindow::Hide() { window_->Hide(); }

HWND FormAvWindow::Handle() const { return window_->hwnd(); }

}  // namespace karvo
