/*
 * Implements the three ports behind the result, quarantine and quarantine-monitor actions, each
 * bound to one program folder and forwarding to the remedy, registry and Windows file helpers.
 * ProgramResultFiles serves the removal buttons, drive hygiene and registry repair; its ReadValue
 * turns raw registry bytes into the text the activity log records. ProgramQuarantineFiles
 * quarantines through an injected step when one is given, and ProgramQuarantineFolder lists,
 * deletes and restores the entries of the quarantine folder. The classes sit in an anonymous
 * namespace, so the three factory functions at the end are how other code obtains them.
 */
#include "shell/program/program_files.h"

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
#include "remedy/quarantine_store.h"
#include "scan/registry_listing.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

// Largest value a repair logs and then touches; a longer one is left as
// it is (its row says it could not be repaired).
constexpr size_t kMaxLoggedValueBytes = 64 * 1024;
// The threat text the clean routine is given.
constexpr char kCleanThreatText[] = "Variant virus!";

// String types are taken as UTF-16, so the byte count is halved and an odd last byte is dropped (7
// bytes give 3 characters); the loop strips every trailing NUL, so "a\0b\0\0" becomes "a\0b". Any
// other type becomes two uppercase hex digits per byte, {0x01, 0xAB} giving "01AB", and an empty
// value gives "".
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
    // Three bytes hold the two digits and the terminating NUL.
    std::snprintf(digits, sizeof digits, "%02X", byte);
    hex += digits;
  }
  return hex;
}

// Holds only the folder and the callback; the DriveHygiene and ShieldDetectionCleanup helpers are
// built anew on each call.
class ProgramResultFiles final : public ResultActionsPort {
 public:
  ProgramResultFiles(std::string program_folder, std::function<bool()> is_x86_folder)
      : program_folder_(std::move(program_folder)), is_x86_folder_(std::move(is_x86_folder)) {}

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
    // The forced removal runs first, and the plain delete only when it reports failure; the caller
    // learns nothing of either result.
    if (!ForceDeleteFileAnyPath(path)) win::DeleteFileAt(path);
  }
  bool DeleteFileOrFolder(const std::string& path) override {
    return DeleteFileOrFolderApi(path);
  }
  bool CleanVirus(const std::string& path) override {
    // Only the deleted flag of the clean result is returned, and the threat text is always
    // kCleanThreatText.
    return DriveHygiene(program_folder_).CleanVirus(path, kCleanThreatText).deleted;
  }
  void AutorunCleanUp(const std::string& path) override {
    // An empty callback (the factory's default) counts as false and is never called.
    WriteFolderDecoy(program_folder_, is_x86_folder_ && is_x86_folder_());
    ShieldDetectionCleanup(program_folder_).CleanDrivesOfFind(path);
    // Letters C through N are tried, and only drives DriveTypeName reports as "Fixed" get a decoy,
    // so removable and absent drives are passed over.
    for (char letter = 'C'; letter <= 'N'; ++letter) {
      const std::string drive = std::string(1, letter) + ":";
      if (DriveTypeName(drive) == "Fixed") WriteDriveDecoy(program_folder_, drive);
    }
  }

  // `value` is filled only on success and left as it was for a missing or unreadable value; any
  // status other than not-found and success counts as unreadable.
  ValueState ReadValue(uint32_t root, const std::string& key, const std::string& name,
                       RegistryValue& value) override {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    const long status = scan::ReadRegistryRaw(root, key, name, kMaxLoggedValueBytes, type, bytes);
    if (status == ERROR_FILE_NOT_FOUND) return ValueState::kMissing;
    if (status != ERROR_SUCCESS) return ValueState::kUnreadable;
    value.type = type;
    value.data = ValueText(type, bytes);
    return ValueState::kRead;
  }
  bool WriteString(uint32_t root, const std::string& key, const std::string& name,
                   const std::string& text) override {
    // Each registry write reports true only for ERROR_SUCCESS.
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
  std::function<bool()> is_x86_folder_;
};

// The store and the removal routines, letting the message loop run during
// each quarantine.
class ProgramQuarantineFiles final : public QuarantineActionsPort {
 public:
  ProgramQuarantineFiles(std::string program_folder, QuarantineStep quarantine)
      : program_folder_(std::move(program_folder)), quarantine_(std::move(quarantine)) {}
  // The injected step wins; otherwise the store's QuarantineFile runs with DoEvents as its yield.
  QuarantineOutcome Quarantine(const std::string& path, const std::string& threat) override {
    if (quarantine_) return quarantine_(path, threat);
    return QuarantineFile(program_folder_, path, threat, DoEvents);
  }
  bool FileExists(const std::string& path) override {
    // False both for a missing path and for a folder.
    const DWORD attributes = win::Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  uint64_t CleanDropperAutoruns() override {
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
  QuarantineStep quarantine_;
};

// The quarantine folder as the monitor sees it.
class ProgramQuarantineFolder final : public QuarantineFolderPort {
 public:
  ProgramQuarantineFolder(std::string program_folder, MessageBoxPort& box)
      : program_folder_(std::move(program_folder)), box_(box) {}
  // Only files are listed, as name and size; subfolders of the quarantine folder are left out.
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
    // The bare entry name, as List returns it, is joined to the folder; any message of the
    // deletion goes to `box_`.
    DeleteFileOrWarn(Folder() + name, box_, EndProcessesByTitle);
  }
  void DeleteEverything() override {
    // The forced delete of every file comes first; the loop then plainly deletes whatever is left,
    // and folders stay.
    const std::string pattern = Folder() + "*.*";
    ForceDeleteFile(pattern);
    // The plain delete of the same pattern.
    for (const win::FoundFile& found : win::FolderEntries(Folder())) {
      if (!found.IsFolder()) win::DeleteFileAt(Folder() + found.name);
    }
  }
  RestoreOutcome Restore(const std::string& name) override {
    // `name` is the bare entry name as List gives it.
    return RestoreQuarantined(program_folder_, name);
  }
  void Log(const std::string& text) override { WriteActivityLog(program_folder_, text); }

 private:
  // Recomputed from the program folder on each call, with its trailing "\".
  std::string Folder() const { return QuarantineFolder(program_folder_); }

  std::string program_folder_;
  MessageBoxPort& box_;
};

}  // namespace

// The caller owns the returned port.
std::unique_ptr<ResultActionsPort> ResultActionsPortOf(std::string program_folder,
                                                      std::function<bool()> is_x86_folder) {
  return std::make_unique<ProgramResultFiles>(std::move(program_folder), std::move(is_x86_folder));
}

std::unique_ptr<QuarantineActionsPort> QuarantineFilesOf(std::string program_folder,
                                                        QuarantineStep quarantine) {
  return std::make_unique<ProgramQuarantineFiles>(std::move(program_folder),
                                                  std::move(quarantine));
}

// `box` must outlive the returned port, which keeps a reference to it.
std::unique_ptr<QuarantineFolderPort> QuarantineFolderOf(std::string program_folder,
                                                        MessageBoxPort& box) {
  return std::make_unique<ProgramQuarantineFolder>(std::move(program_folder), box);
}

}  // namespace karvo
