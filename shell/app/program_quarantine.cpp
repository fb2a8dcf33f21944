/*
 * Connects the quarantine screens to the program folder. One adapter serves the detection actions
 * (quarantine, existence checks, shield cleanup) and the other serves the monitor's folder (list,
 * delete, restore, log). ProgramQuarantine builds the detection actions over the main form's
 * views, plus the monitor window with its model and handlers. A single instance is made on the
 * first call to TheQuarantine or ShieldDetections; its constructor needs the main form and creates
 * it if missing. The handler lambdas capture this, so they depend on that static instance.
 */
#include "shell/app/program_quarantine.h"

#include "remedy/activity_log.h"
#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "remedy/process_control.h"
#include "remedy/quarantine_store.h"
#include "remedy/shield_detection_cleanup.h"
#include "scan/scan_flags.h"
#include "shell/app/form_av_window.h"
#include "shell/app/frm_pesan_box.h"
#include "shell/app/mod_main.h"
#include "shell/app/tray_icons.h"
#include "shell/models/program_state.h"
#include "shell/windows/form_av.h"
#include "shell/windows/form_quarantine.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"

namespace karvo {
namespace {

// The store and the removal routines, letting the message loop run during
// each quarantine.
class ProgramQuarantineFiles final : public QuarantineActionsPort {
 public:
  explicit ProgramQuarantineFiles(std::string program_folder)
      : program_folder_(std::move(program_folder)) {}
  QuarantineOutcome Quarantine(const std::string& path, const std::string& threat) override {
    return QuarantineFile(program_folder_, path, threat, DoEvents);
  }
  bool FileExists(const std::string& path) override {
    const DWORD attributes = win::Attributes(path);
    // Missing paths and directories both count as absent.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  uint64_t CleanDropperAutoruns() override {
    // A new ShieldDetectionCleanup is built for each call, holding only the program folder.
    return ShieldDetectionCleanup(program_folder_).CleanDropperAutoruns();
  }
  bool DeleteFoundFile(const std::string& path) override {
    return ShieldDetectionCleanup(program_folder_).DeleteFoundFile(path);
  }
  uint64_t CleanDrivesOfFind(const std::string& path) override {
    return ShieldDetectionCleanup(program_folder_).CleanDrivesOfFind(path);
  }

 private:
  std::string program_folder_;
};

// The quarantine folder as the monitor sees it.
class ProgramQuarantineFolder final : public QuarantineFolderPort {
 public:
  ProgramQuarantineFolder(std::string program_folder, MessageBoxPort& box)
      : program_folder_(std::move(program_folder)), box_(box) {}
  std::vector<QuarantineEntry> List() override {
    std::vector<QuarantineEntry> entries;
    std::string folder = Folder();
    // Folder() ends in a backslash for Folder() + name; FolderEntries takes the path without it.
    folder.pop_back();  // its trailing "\"
    for (const win::FoundFile& found : win::FolderEntries(folder)) {
      if (!found.IsFolder()) entries.push_back({found.name, found.size});
    }
    return entries;
  }
  void DeleteOrWarn(const std::string& name) override {
    // EndProcessesByTitle is handed to DeleteFileOrWarn as its means of ending processes.
    DeleteFileOrWarn(Folder() + name, box_, EndProcessesByTitle);
  }
  void DeleteEverything() override {
    const std::string pattern = Folder() + "*.*";
    // The forced delete runs first; the loop below then deletes any file that is still left.
    ForceDeleteFile(pattern);
    // The plain delete of the same pattern.
    win::FileFinder find(pattern);
    for (win::FoundFile found; find.Next(found);) {
      if (!found.IsFolder()) win::DeleteFileAt(Folder() + found.name);
    }
  }
  RestoreOutcome Restore(const std::string& name) override {
    return RestoreQuarantined(program_folder_, name);
  }
  void Log(const std::string& text) override { WriteActivityLog(program_folder_, text); }

 private:
  // Recomputed from the program folder on each call.
  std::string Folder() const { return QuarantineFolder(program_folder_); }

  std::string program_folder_;
  // Held by reference, so the box must outlive this object.
  MessageBoxPort& box_;
};

FormAvWindow& MainForm() {
  // Called only to make TheFormAv non-null.
  if (!TheFormAv()) ModMain::MainWindow();  // makes the program's main window object
  return *TheFormAv();
}

}  // namespace

std::unique_ptr<QuarantineActionsPort> QuarantineFilesOf(std::string program_folder) {
  return std::make_unique<ProgramQuarantineFiles>(std::move(program_folder));
}

std::unique_ptr<QuarantineFolderPort> QuarantineFolderOf(std::string program_folder,
                                                         MessageBoxPort& box) {
  return std::make_unique<ProgramQuarantineFolder>(std::move(program_folder), box);
}

ProgramQuarantine::ProgramQuarantine()
    : files_(QuarantineFilesOf(ModMain::ProgramFolder())),
      folder_(QuarantineFolderOf(ModMain::ProgramFolder(), PesanBox())) {
  FormAvWindow& form = MainForm();
  QuarantineActionHooks hooks;
  // The shield's quarantine and auto-delete of its rows wait while an
  // on-demand scan fills the list (ScanRunning).
  hooks.scan_running = [] { return scan::ProgramScanFlags().scan_running; };
  // Rebuilds the model's list, then redraws the monitor.
  hooks.refresh_quarantine_list = [this] { RefreshMonitor(); };
  // HOOK (booster work): the memory booster's allocation step.
  hooks.changed = [&form] {
    // form is captured by reference, so the object TheFormAv returns must stay alive while these
    // hooks can run.
    if (form.window()) form.window()->RequestRefresh();
  };
  actions_ = std::make_unique<QuarantineActions>(form.views(), *files_, PesanBox(), hooks);
  monitor_actions_ = std::make_unique<FormQuarantineActions>(monitor_model_, *folder_, PesanBox());
  FormQuarantineHandlers handlers;
  handlers.refresh = [this] { monitor_actions_->RefreshList(); };
  handlers.delete_selected = [this] { monitor_actions_->DeleteSelected(); };
  handlers.delete_all = [this] { monitor_actions_->DeleteAll(); };
  handlers.restore = [this] { monitor_actions_->Restore(); };
  handlers.back_to_menu = [this] { BackToMenu(); };
  monitor_ = std::make_unique<FormQuarantine>(monitor_model_, std::move(handlers));
}

ProgramQuarantine::~ProgramQuarantine() = default;

void ProgramQuarantine::ShowMonitor() {
  // The main window is hidden first, so only the monitor is on screen.
  ModMain::MainWindow().Hide();
  monitor_->Show();
}

void ProgramQuarantine::BackToMenu() {
  // The quarantine tray icon is tied to the monitor's window before the main window returns.
  tray::AddQuarantineIcon(monitor_->hwnd());
  ModMain::ShowMainWindow();
}

void ProgramQuarantine::RefreshMonitor() {
  monitor_actions_->RefreshList();
  monitor_->Refresh();
}

ProgramQuarantine& TheQuarantine() {
  static ProgramQuarantine quarantine;
  return quarantine;
}

// Builds the single ProgramQuarantine on first use.
ShieldDetectionActions& ShieldDetections() { return TheQuarantine().actions(); }

}  // namespace karvo
