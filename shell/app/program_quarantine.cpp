#include "shell/app/program_quarantine.h"

#include "remedy/activity_log.h"
#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "remedy/process_control.h"
#include "remedy/quarantine_store.h"
#include "remedy/shield_detection_cleanup.h"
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

// The store and the removal routines, in the program's folder, letting the
// message loop run during each quarantine.
class ProgramQuarantineFiles final : public QuarantineActionsPort {
 public:
  QuarantineOutcome Quarantine(const std::string& path, const std::string& threat) override {
    return QuarantineFile(ModMain::ProgramFolder(), path, threat, DoEvents);
  }
  uint64_t CleanDropperAutoruns() override {
    return ShieldDetectionCleanup(ModMain::ProgramFolder()).CleanDropperAutoruns();
  }
  bool DeleteFoundFile(const std::string& path) override {
    return ShieldDetectionCleanup(ModMain::ProgramFolder()).DeleteFoundFile(path);
  }
  uint64_t CleanDrivesOfFind(const std::string& path) override {
    return ShieldDetectionCleanup(ModMain::ProgramFolder()).CleanDrivesOfFind(path);
  }
};

// The quarantine folder as the monitor sees it.
class ProgramQuarantineFolder final : public QuarantineFolderPort {
 public:
  std::vector<QuarantineEntry> List() override {
    std::vector<QuarantineEntry> entries;
    std::string folder = Folder();
    folder.pop_back();  // its trailing "\"
    for (const win::FoundFile& found : win::FolderEntries(folder)) {
      if (!found.IsFolder()) entries.push_back({found.name, found.size});
    }
    return entries;
  }
  void DeleteOrWarn(const std::string& name) override {
    DeleteFileOrWarn(Folder() + name, PesanBox(), EndProcessesByTitle);
  }
  void DeleteEverything() override {
    const std::string pattern = Folder() + "*.*";
    ForceDeleteFile(pattern);
    // The plain delete of the same pattern.
    win::FileFinder find(pattern);
    for (win::FoundFile found; find.Next(found);) {
      if (!found.IsFolder()) win::DeleteFileAt(Folder() + found.name);
    }
  }
  RestoreOutcome Restore(const std::string& name) override {
    return RestoreQuarantined(ModMain::ProgramFolder(), name);
  }
  void Log(const std::string& text) override { WriteActivityLog(ModMain::ProgramFolder(), text); }

 private:
  static std::string Folder() { return QuarantineFolder(ModMain::ProgramFolder()); }
};

FormAvWindow& MainForm() {
  if (!TheFormAv()) ModMain::MainWindow();  // makes the program's main window object
  return *TheFormAv();
}

}  // namespace

ProgramQuarantine::ProgramQuarantine()
    : files_(std::make_unique<ProgramQuarantineFiles>()),
      folder_(std::make_unique<ProgramQuarantineFolder>()) {
  FormAvWindow& form = MainForm();
  QuarantineActionHooks hooks;
  // HOOK (scan work): ScanRunning.
  hooks.scan_running = [] { return false; };
  hooks.refresh_quarantine_list = [this] { RefreshMonitor(); };
  // HOOK (booster work): the memory booster's allocation step.
  hooks.changed = [&form] {
    if (form.window()) form.window()->RequestRefresh();
  };
  actions_ = std::make_unique<QuarantineActions>(form.model(), *files_, PesanBox(), hooks);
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
  ModMain::MainWindow().Hide();
  monitor_->Show();
}

void ProgramQuarantine::BackToMenu() {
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

ShieldDetectionActions& ShieldDetections() { return TheQuarantine().actions(); }

}  // namespace karvo
