/*
 * Binds the shell's DELETE and CLEAN result actions to the program's file, process, registry and
 * log routines. ProgramResultFiles implements ResultActionsPort over one program folder, which it
 * hands to process ending, drive hygiene, decoys and the activity log. ValueText turns raw
 * registry bytes into loggable text. TheResultActions builds one port and one ResultActions on
 * first use, with hooks that yield to the message loop, repaint the main window and run the scan
 * view's sweep.
 */
#include "shell/app/form_av_actions.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "remedy/activity_log.h"
#include "remedy/decoys.h"
#include "remedy/drive_hygiene.h"
#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "remedy/mod_registry.h"
#include "remedy/process_control.h"
#include "remedy/shield_detection_cleanup.h"
#include "scan/registry_listing.h"
#include "scan/scan_flags.h"
#include "shell/app/form_av_scan.h"
#include "shell/app/form_av_window.h"
#include "shell/app/frm_pesan_box.h"
#include "shell/app/mod_main.h"
#include "shell/models/program_state.h"
#include "shell/windows/form_av.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

// Largest value a repair logs and then touches; a longer one is left as
// it is (its row says it could not be repaired).
constexpr size_t kMaxLoggedValueBytes = 64 * 1024;
// The threat text the clean routine is given.
constexpr char kCleanThreatText[] = "Variant virus!";

// String types are read as UTF-16: the byte count is halved, dropping an odd last byte, and
// trailing NULs are stripped, so bytes 41 00 42 00 00 00 give "AB". Other types become two
// upper-case hex digits per byte, so a DWORD 1 stored as 01 00 00 00 gives "01000000".
std::string ValueText(uint32_t type, const std::vector<uint8_t>& bytes) {
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    // One terminating NUL is the type's own; inner ones (REG_MULTI_SZ) stay
    // and the log shows them.
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return win::Utf8(text);
  }
  std::string hex;
  for (uint8_t byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    hex += digits;
  }
  return hex;
}

class ProgramResultFiles final : public ResultActionsPort {
 public:
  explicit ProgramResultFiles(std::string program_folder)
      : program_folder_(std::move(program_folder)) {}

  bool PathExists(const std::string& path) override { return win::Exists(path); }
  void ClearAttributes(const std::string& path) override {
    win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  }
  void EndProcessesOfFile(const std::string& path) override {
    EndProcessOfFile(path, program_folder_);
  }
  void RefreshProcessTable() override {}  // EndProcessOfFile takes a fresh table
  void EndProcessesByTitle(const std::string& path) override { karvo::EndProcessesByTitle(path); }
  void RemoveFile(const std::string& path) override {
    // Forced deletion is tried first, and the plain delete runs only if it reports failure.
    // Neither result is returned to the caller.
    if (!ForceDeleteFileAnyPath(path)) win::DeleteFileAt(path);
  }
  bool DeleteFileOrFolder(const std::string& path) override {
    return DeleteFileOrFolderApi(path);
  }
  bool CleanVirus(const std::string& path) override {
    return DriveHygiene(program_folder_).CleanVirus(path, kCleanThreatText).deleted;
  }
  // The folder decoy is written and the drives are cleaned of the path. Then each of C: through N:
  // whose type name is "Fixed" gets a drive decoy; other drive types get none.
  void AutorunCleanUp(const std::string& path) override {
    WriteFolderDecoy(program_folder_, ProgramState().is_x86_folder);
    ShieldDetectionCleanup(program_folder_).CleanDrivesOfFind(path);
    for (char letter = 'C'; letter <= 'N'; ++letter) {
      const std::string drive = std::string(1, letter) + ":";
      if (DriveTypeName(drive) == "Fixed") WriteDriveDecoy(program_folder_, drive);
    }
  }

  ValueState ReadValue(uint32_t root, const std::string& key, const std::string& name,
                       RegistryValue& value) override {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    const long status = scan::ReadRegistryRaw(root, key, name, kMaxLoggedValueBytes, type, bytes);
    // Not found maps to kMissing and any other failure to kUnreadable. Only a successful read
    // fills value.
    if (status == ERROR_FILE_NOT_FOUND) return ValueState::kMissing;
    if (status != ERROR_SUCCESS) return ValueState::kUnreadable;
    value.type = type;
    value.data = ValueText(type, bytes);
    return ValueState::kRead;
  }
  bool WriteString(uint32_t root, const std::string& key, const std::string& name,
                   const std::string& text) override {
    return ModRegistry::WriteRegString(root, key, name, text) == ERROR_SUCCESS;
  }
  bool WriteDword(uint32_t root, const std::string& key, const std::string& name,
                  uint32_t number) override {
    return ModRegistry::WriteRegDword(root, key, name, number) == ERROR_SUCCESS;
  }
  bool DeleteValue(uint32_t root, const std::string& key, const std::string& name) override {
    return ModRegistry::DeleteRegValue(root, key, name) == ERROR_SUCCESS;
  }
  bool Log(const std::string& line) override { return WriteActivityLog(program_folder_, line); }

 private:
  std::string program_folder_;
};

}  // namespace

std::unique_ptr<ResultActionsPort> ResultActionsPortOf(std::string program_folder) {
  return std::make_unique<ProgramResultFiles>(std::move(program_folder));
}

ResultActions& TheResultActions() {
  // Both statics are built once, on the first call. The port is declared first, so it exists
  // before the lambda that binds it by reference, and it lives as long as the actions. TheFormAv()
  // must be non-null by then, since the lambda dereferences it.
  static std::unique_ptr<ResultActionsPort> port = ResultActionsPortOf(ModMain::ProgramFolder());
  static ResultActions actions = [] {
    FormAvWindow& form = *TheFormAv();
    ResultActionHooks hooks;
    hooks.yield = DoEvents;
    // The form is captured by reference, and a repaint is requested only while its window exists.
    hooks.changed = [&form] {
      if (form.window()) form.window()->RequestRefresh();
    };
    hooks.run_sweep = [] { TheFormAvScan().view().RunSweep(); };
    hooks.flags = &scan::ProgramScanFlags();
    return ResultActions(form.views(), *port, PesanBox(), hooks);
  }();
  return actions;
}

}  // namespace karvo
