/*
 * Builds the program's central object and wires its parts together. The constructor derives the
 * work folder, the Windows drive and the kept folders, then sets up the views, the findings gate,
 * the result actions and the quarantine actions, with hooks that call back into the current shell
 * and the sweep. Until AttachShell is given a shell, a windows-less shell shows nothing and
 * answers every message box as closed. The three quarantine entry points mark a path quarantined
 * in the findings only when the outcome reports success.
 */
#include "shell/program/program.h"

#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/path_text.h"
#include "detect/own_files.h"
#include "remedy/decoys.h"
#include "remedy/file_utils.h"
#include "remedy/memory_booster.h"
#include "shell/program/program_files.h"
#include "shell/program/shield_host.h"
#include "winapi/environment.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// The windows before they are attached: nothing is shown, and a message box
// is closed at once.
class NoShell final : public ProgramShell {
 public:
  // Every message box shown through this shell returns kMessageClosed at once, so code that asks
  // the user takes the closed path before the windows exist.
  MessageBoxPort& Box() override { return box_; }
  std::string AskOverMainWindow(const std::string&) override { return kMessageClosed; }
  IconSource& RowIcons() override { return icons_; }
  void ShowMainWindow() override {}
  void RefreshMainWindow() override {}
  void RequestMainWindowRefresh() override {}
  void DetectionBeep() override {}
  void RefreshKnownVirusList() override {}
  std::optional<std::string> ChooseFolder() override { return std::nullopt; }
  bool AddShieldIcon() override { return false; }
  bool RemoveShieldIcon() override { return false; }
  bool ShieldTrayMessage(unsigned) override { return false; }
  void ShowAbout() override {}
  void ShowStatusPopup(bool) override {}
  void ShowStatusWarning(const std::string&, const std::array<std::string, 3>&) override {}
  void RefreshQuarantineMonitor() override {}
  void EndProgram() override {}

 private:
  class ClosedBox final : public MessageBoxPort {
   public:
    std::string Show(const MessageBoxRequest&) override { return kMessageClosed; }
  };
  ClosedBox box_;
  NoIcons icons_;
};

// The user profile folder's "Local Settings\Temp\KARVO_tmp": the profile is
// the parent of the documents folder.
std::string WorkFolderPathOfProfile() {
  const std::string documents = win::SpecialFolder(CSIDL_PERSONAL);
  const size_t slash = documents.find_last_of('\\');
  return slash == std::string::npos
             ? std::string()
             : documents.substr(0, slash + 1) + "Local Settings\\Temp\\KARVO_tmp";
}

// Windows' folder, the folders of installed programs (the 32-bit and the
// 64-bit one on 64-bit Windows, whichever the system names) and the
// program's own.
std::vector<std::string> KeptFolders(const std::string& program_folder) {
  std::vector<std::string> folders{win::WindowsDirectory(), win::SpecialFolder(CSIDL_PROGRAM_FILES)};
  // An unset environment variable adds nothing; a set one may repeat a folder already listed and
  // is dropped by the duplicate check below.
  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    if (std::optional<std::string> folder = win::EnvironmentVariable(name)) folders.push_back(*folder);
  }
  folders.push_back(program_folder);
  std::vector<std::string> kept;
  for (const std::string& folder : folders) {
    // Three characters or fewer covers "", "C:" and "C:\", so an empty program folder or an
    // unreadable special folder never makes a whole drive kept.
    if (folder.size() <= 3) continue;  // never a whole drive
    // Duplicates are compared with EqualsUpper, so "C:\Windows" and "C:\WINDOWS" count once and
    // the first spelling seen is the one kept.
    if (std::find_if(kept.begin(), kept.end(), [&](const std::string& k) {
          return EqualsUpper(k, folder);
        }) == kept.end())
      kept.push_back(folder);
  }
  return kept;
}

std::string WindowsDrive() {
  const std::string windows = win::WindowsDirectory();
  // A Windows directory shorter than two characters falls back to "C:".
  return windows.size() >= 2 ? windows.substr(0, 2) : std::string("C:");
}

}  // namespace

Program::Program(ProgramConfig config)
    : config_(std::move(config)),
      work_folder_path_(WorkFolderPathOfProfile()),
      windows_drive_(WindowsDrive()),
      kept_folders_(KeptFolders(config_.folder)),
      no_shell_(std::make_unique<NoShell>()),
      shell_(no_shell_.get()),
      shell_icons_(*this),
      checks_(*this),
      scan_(*this),
      shield_host_(std::make_unique<ProgramShieldHost>(*this)),
      shield_(std::make_unique<RealTimeShield>(*shield_host_, shield_model_, warning_model_,
                                               monitor_, shield_speaker_)),
      booster_(*this),
      sweep_(*this) {
  // The main window follows its lists at once, shown or not.
  views_.SetChanged([this] { shell().RequestMainWindowRefresh(); });
  // The program's own files are never a finding, whoever reports them.
  findings_.SetGate([this](const Finding& finding) {
    // Registry findings always pass the gate; findings of any other list are dropped when their
    // path is one of the program's own files, its quarantine or log, or a decoy.
    return finding.list == FindingList::kRegistry || !IsOwnFileAnywhere(finding.path);
  });
  ResultActionHooks result_hooks;
  result_hooks.yield = DoEvents;
  result_hooks.changed = [this] { shell().RequestMainWindowRefresh(); };
  result_hooks.run_sweep = [this] { sweep_.RunNow(); };
  result_hooks.flags = &scan_flags_;
  // The lambda reads is_x86_folder at each call, so a change the process sweep makes later is seen
  // by the result actions.
  result_files_ = ResultActionsPortOf(folder(), [this] { return state_.is_x86_folder; });
  results_ = std::make_unique<ResultActions>(views_, *result_files_, box_, result_hooks);
  QuarantineActionHooks quarantine_hooks;
  // The shield's quarantine and auto-delete of its findings wait while an
  // on-demand scan fills the list (ScanRunning).
  quarantine_hooks.scan_running = [this] { return ScanRunning(); };
  quarantine_hooks.refresh_quarantine_list = [this] { shell().RefreshQuarantineMonitor(); };
  quarantine_hooks.booster_allocate = [](int64_t amount) {
    // Amounts above INT32_MAX are clamped before the 32-bit cast, so a large request does not
    // wrap.
    Malloc(static_cast<int32_t>(amount > INT32_MAX ? INT32_MAX : amount));
  };
  quarantine_hooks.changed = [this] { shell().RequestMainWindowRefresh(); };
  quarantine_files_ = QuarantineFilesOf(
      folder(), [this](const std::string& path, const std::string& threat) {
        return Quarantine(path, threat);
      });
  quarantine_ = std::make_unique<QuarantineActions>(views_, *quarantine_files_, box_,
                                                    quarantine_hooks);
  quarantine_folder_ = QuarantineFolderOf(folder(), box_);
  quarantine_monitor_ =
      std::make_unique<FormQuarantineActions>(quarantine_monitor_model_, *quarantine_folder_, box_);
}

Program::~Program() = default;

// A null shell puts the windows-less shell back, so shell() never yields null.
void Program::AttachShell(ProgramShell* shell) { shell_ = shell ? shell : no_shell_.get(); }

bool Program::IsOwnFileAnywhere(const std::string& path) const {
  if (!folder().empty()) {
    if (IsOwnFile(path, folder())) return true;
    // The quarantine and the log.
    for (const char* tail : {"QUARANTINE\\", "LOG\\"})
      if (UpperStartsWith(path, ToUpperAscii(folder()) + "\\" + tail)) return true;
  }
  // The decoy check runs even when the program folder is empty.
  return IsDecoy(folder(), path);
}

std::string Program::WorkFolder() const {
  // The folder is checked on disk at every call, so a work folder removed later sends callers to
  // the program folder.
  if (!work_folder_path_.empty() && win::IsFolder(work_folder_path_)) return work_folder_path_;
  return folder();
}

QuarantineOutcome Program::Quarantine(const std::string& path, const std::string& threat) {
  const QuarantineOutcome outcome = QuarantineFile(folder(), path, threat, DoEvents);
  if (outcome.stored && outcome.removed) findings_.MarkQuarantined(path);
  return outcome;
}

bool Program::QuarantineForeignFile(const std::string& path, const std::string& threat) {
  QuarantineSteps steps;
  steps.yield = DoEvents;
  // Unlike Quarantine, this leaves running programs of the same name alone.
  steps.end_namesakes = false;
  const QuarantineOutcome outcome = QuarantineFile(folder(), path, threat, steps);
  // A file that was stored but could not be removed, or removed but not stored, reports false and
  // stays unmarked.
  if (!outcome.stored || !outcome.removed) return false;
  findings_.MarkQuarantined(path);
  return true;
}

QuarantineLabel Program::QuarantineFromWarning(const std::string& path, const std::string& threat) {
  const QuarantineLabel label = Quarantine_ThreadVariantVirus(folder(), path, threat, DoEvents);
  // Success is judged only by the label's text matching kQuarantineDoneText.
  if (label.text == kQuarantineDoneText) findings_.MarkQuarantined(path);
  return label;
}

}  // namespace karvo
