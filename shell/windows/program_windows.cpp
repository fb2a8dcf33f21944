#include "shell/windows/program_windows.h"

#include <shlobj.h>

#include "detect/checksum_tables.h"
#include "detect/known_virus_list.h"
#include "remedy/file_utils.h"
#include "shell/models/startup_rules.h"
#include "shell/models/tray_model.h"
#include "shell/program/command_line.h"
#include "shell/program/program.h"
#include "shell/windows/main_window_icons.h"
#include "ui/art.h"
#include "winapi/file_api.h"
#include "winapi/folder_dialog.h"

namespace karvo {
namespace {

// The sweep's interval: 15 ms, the period a 5 ms window timer gets on
// Windows XP to 7 (raised to their 10 ms minimum, fired on the 15.6 ms
// clock tick). Asked for as such, so that Wine, which fires a 5 ms timer
// every 5 ms, wakes the program no more often than those systems do.
constexpr unsigned kSweepIntervalMs = 15;

// The folder dialog's flags: file-system folders only, not below the
// domain.
constexpr UINT kFolderDialogFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;

}  // namespace

ProgramWindows::ProgramWindows(Program& program, ProgramEnds ends)
    : program_(program),
      ends_(std::move(ends)),
      main_(program.main_model(), MainWindowHandlers()),
      splash_(splash_model_, program.state(),
              {.hide_shield_window = [this] { program_.shield().window().Hide(); },
               .show_popup = [this] { progress_.Show(/*restart=*/false); }}),
      progress_([this] { ShowMainWindow(); }),
      status_popup_(status_popup_model_, [this] { return program_.shield_model().Active(); }),
      tray_hosts_(tray_icons_, {.open_main_window = [this] { ShowMainWindow(); },
                                .show_about = [this] { about_.Show(); },
                                .exit_at_once = [this] {
                                  if (ends_.end_at_once) ends_.end_at_once();
                                }}),
      quarantine_monitor_(program.quarantine_monitor_model(),
                          {.refresh = [this] { program_.quarantine_monitor().RefreshList(); },
                           .delete_selected = [this] { program_.quarantine_monitor().DeleteSelected(); },
                           .delete_all = [this] { program_.quarantine_monitor().DeleteAll(); },
                           .restore = [this] { program_.quarantine_monitor().Restore(); },
                           .back_to_menu = [this] { BackToMenu(); }}),
      booster_window_(program.booster()) {
  program_.booster().SetWindow([this] { booster_window_.Load(); });
}

ProgramWindows::~ProgramWindows() { program_.booster().SetWindow({}); }

FormAvHandlers ProgramWindows::MainWindowHandlers() {
  FormAvHandlers handlers;
  handlers.On(FormAvButton::kExit) = [this] { EndProgram(); };
  handlers.On(FormAvButton::kMin) = [this] {
    program_.state().main_window_shown = false;
    main_.Hide();
    tray_hosts_.MinimizeToTray(main_.hwnd());
  };
  // The window's unload: the tray hosts that serve it go, then the
  // program ends after its clean-up.
  handlers.unload = [this] {
    tray_hosts_.ServedWindowUnloaded();
    EndProgram();
  };
  handlers.On(FormAvButton::kStartScan) = [this] { program_.scan().StartScanClick(); };
  // RTP SHOW: this window goes, the shield window comes.
  handlers.On(FormAvButton::kRtpShow) = [this] {
    main_.Hide();
    program_.shield().window().Show();
  };
  // The quarantine monitor and the quarantine of the file threat list.
  handlers.On(FormAvButton::kQuarantineShow) = [this] { ShowQuarantineMonitor(); };
  handlers.On(FormAvButton::kFileQuarantine) = [this] {
    program_.quarantine().Quarantine_FileStringVirus();
  };
  handlers.On(FormAvButton::kFileQuarantineAll) = [this] {
    program_.quarantine().Quarantine_AllStringVirus();
  };
  handlers.timer1 = [this] { program_.sweep().OnTimer1(); };
  // The DELETE / CLEAN buttons. The shield's checks show their file
  // warning through the detection checks' shield side, not through
  // show_file_warning.
  ResultActions& results = program_.results();
  handlers.On(FormAvButton::kFileDeleteSelected) = [&results] {
    results.DeleteSelectedFileThreat();
  };
  handlers.On(FormAvButton::kFileDeleteAll) = [&results] { results.DeleteAllFileThreats(); };
  handlers.On(FormAvButton::kFileCleanSelected) = [&results] {
    results.CleanSelectedFileThreat();
  };
  handlers.On(FormAvButton::kFileCleanAll) = [&results] { results.CleanAllFileThreats(); };
  handlers.On(FormAvButton::kTabDeleteSelected) = [&results] { results.TabDeleteSelected(); };
  handlers.On(FormAvButton::kTabDeleteAll) = [&results] { results.TabDeleteAll(); };
  handlers.On(FormAvButton::kTabCleanSelected) = [&results] { results.TabCleanSelected(); };
  handlers.On(FormAvButton::kTabCleanAll) = [&results] { results.TabCleanAll(); };
  return handlers;
}

void ProgramWindows::ShowSplashAndLoad() {
  // The splash. Its load adds the shield's icon, which loads the shield
  // window and then the main window.
  if (!splash_.Show([this] { AddShieldIcon(); })) AddShieldIcon();
  // The anchor comes once the windows are loaded: whoever finds it finds
  // them too.
  anchor_.Create();
  anchor_.OnCloseRequest([this] { EndProgram(); });
  anchor_.OnTaskbarCreated([this] { tray_icons_.AddAgainAfterTaskbarRestart(); });
  anchor_.OnSweepCount([this](WPARAM wp) {
    const PeriodicSweep& sweep = program_.sweep();
    return wp == 0 ? sweep.sweeps() : sweep.step_microseconds(static_cast<int>(wp));
  });
  NameWindowsOnAnchor();
}

HWND ProgramWindows::ShieldWindowHandle() { return program_.shield().window().hwnd(); }

void ProgramWindows::NameWindowsOnAnchor() {
  anchor_.NameWindows(main_.hwnd(), ShieldWindowHandle());
}

void ProgramWindows::EnsureShieldWindowLoaded() {
  FrmTest& shield = program_.shield().window();
  if (shield.Loaded()) return;
  shield.Load();
  NameWindowsOnAnchor();
}

void ProgramWindows::EnsureMainWindowLoaded() {
  if (main_loaded_) return;
  ProgramStateModel& state = program_.state();
  // Another instance runs: this one ends at once, without a word.
  if (DecideInstance(state.another_instance) == InstanceDecision::kEndSilently &&
      ends_.end_second_instance)
    ends_.end_second_instance();
  // The command line's path: the scan work starts the area scan on it.
  state.command_line_target = ScanTargetOfThisProcess();
  state.initial_scan_pending = !state.command_line_target.empty();
  LoadMainWindow();
  NameWindowsOnAnchor();
}

void ProgramWindows::LoadMainWindow() {
  if (main_loaded_) return;
  main_loaded_ = true;
  if (!main_.Create()) return;
  MainWindowModel& model = program_.main_model();
  // The tray's add gate is closed; the status blink count starts again.
  tray_hosts_.gate().open = false;
  program_.sweep().ResetBlink();
  // Timer1, the sweep, every 15 ms, and one sweep at once.
  main_.EnableTimer1(kSweepIntervalMs);
  // The status label and the remembered status are cleared.
  model.LblPesan.clear();
  model.remembered_status.clear();
  // "Folder Scan" is the scan chosen.
  model.ChooseScanOption(false);
  // "Parent Path:" and the two small scan animations show only during a scan.
  model.parent_path_visible = false;
  model.FlashIdle.Hide();
  model.FlashMuter.Hide();
  // (A second instance has ended before the load.) The progress bar hides.
  model.PBMain.visible = false;
  // The checksum tables, and from them the known-virus list with the
  // program's version, the title and the status bar.
  LoadChecksumTables();
  RefreshKnownVirusList();
  // The "Scan Process" tab lists the infected processes only: a row for
  // every running process there would read as a finding, and its buttons
  // act on the rows.
  // The work folder, with normal attributes.
  const std::string& work = program_.work_folder_path();
  if (!work.empty()) {
    win::CreateFolderAt(work);
    win::SetAttributes(work, FILE_ATTRIBUTE_NORMAL);
  }
  // The first tab shows its list.
  model.SwitchTab(kTabThreatList);
  // The command line's path: the area scan runs on it as soon as the
  // start-up steps that load this window are over.
  ProgramStateModel& state = program_.state();
  if (state.initial_scan_pending) {
    state.initial_scan_pending = false;
    main_.RunSoon([this] {
      ShowMainWindow();
      program_.scan().ScanCommandLineTarget(program_.state().command_line_target);
    });
  }
  // The window is not shown here: the tray step that loads it hides it
  // again.
  main_.Refresh();
}

void ProgramWindows::RefreshKnownVirusList() {
  const ChecksumTables& tables = LoadedChecksumTables();
  const VersionTexts version = ReadVersionTexts();
  KnownVirusList known;
  karvo::FillKnownVirusList(known, tables.virus_names, tables.sample_signatures, version.major,
                            version.minor);
  main_.FillVirusNameList(known);
}

void ProgramWindows::HideMainWindow() { main_.Hide(); }

void ProgramWindows::ShowMainWindow() {
  program_.state().main_window_shown = true;
  EnsureMainWindowLoaded();
  main_.Show();
  if (HWND hwnd = main_.hwnd()) SetForegroundWindow(hwnd);
}

void ProgramWindows::RefreshMainWindow() { main_.Refresh(); }
void ProgramWindows::RequestMainWindowRefresh() { main_.RequestRefresh(); }

void ProgramWindows::DetectionBeep() {
  main_.DetectionBeep(program_.options().sndmess, program_.state().beep_played);
}

std::string ProgramWindows::AskOverMainWindow(const std::string& text) {
  return box_.Pesan(text, reinterpret_cast<std::uintptr_t>(main_.hwnd()), 1);
}

IconSource& ProgramWindows::RowIcons() { return main_.icons(); }

std::optional<std::string> ProgramWindows::ChooseFolder() {
  return win::BrowseForFolder(main_.hwnd(), kFolderDialogFlags);
}

bool ProgramWindows::AddShieldIcon() {
  EnsureShieldWindowLoaded();
  program_.shield().window().Hide();
  EnsureMainWindowLoaded();
  main_.Hide();
  return tray_icons_.AddIcon(ShieldWindowHandle(), kShieldIconId, art::ProgramIcon(),
                             kShieldIconTip);
}

bool ProgramWindows::RemoveShieldIcon() {
  return tray_icons_.RemoveIcon(ShieldWindowHandle(), kShieldIconId);
}

bool ProgramWindows::AddQuarantineIcon() {
  if (quarantine_monitor_.hwnd()) ShowWindow(quarantine_monitor_.hwnd(), SW_HIDE);
  return tray_icons_.AddIcon(ShieldWindowHandle(), kQuarantineIconId, art::QuarantineIcon(),
                             kQuarantineIconTip);
}

bool ProgramWindows::ShieldTrayMessage(unsigned mouse_message) {
  // Every message, mouse movement included, brings the animated popup up
  // again with its animation restarted.
  if (program_.state().shield_loaded) progress_.Show(/*restart=*/true);
  switch (ShieldTrayActionFor(mouse_message)) {
    case ShieldTrayAction::kShowMainWindow:
      ShowMainWindow();
      return false;
    case ShieldTrayAction::kShowMenu:
      return true;
    case ShieldTrayAction::kNone:
      return false;
  }
  return false;
}

void ProgramWindows::ShowQuarantineMonitor() {
  main_.Hide();
  quarantine_monitor_.Show();
}

void ProgramWindows::BackToMenu() {
  AddQuarantineIcon();
  ShowMainWindow();
}

void ProgramWindows::RefreshQuarantineMonitor() {
  program_.quarantine_monitor().RefreshList();
  quarantine_monitor_.Refresh();
}

void ProgramWindows::EndProgram() {
  if (ends_.end_program) ends_.end_program();
}

}  // namespace karvo
