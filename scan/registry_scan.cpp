/*
 * Runs the start-up, registry repair and system area scans over the registry and the start-up and
 * system folders, turning findings into rows through RegistryReport and the scan window. Each
 * public scan opens a ScanScope, and nested scopes share one verdict map, so a file named by many
 * values is tested once per top-level scan. Every key or value check goes through WalkedViewRoots
 * and runs once per registry view, with that view's root in the row's location and repair tag. All
 * registry rows go through AddRegistryRecord, whose 0 return marks a row already listed and
 * suppresses the beep.
 */
#include "scan/registry_scan.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/path_text.h"
#include "remedy/activity_log.h"
#include "remedy/file_utils.h"
#include "remedy/mod_registry.h"
#include "scan/entry_program.h"
#include "scan/registry_listing.h"

namespace karvo::scan {
namespace {

constexpr char kCv[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kNtcv[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A string value as the checks read it: "" when it is missing, unreadable
// or of another type.
std::string ReadText(uint32_t root, const std::string& key, const std::string& name) {
  uint32_t type = REG_NONE;
  std::string data;
  if (!ReadRegistryText(root, key, name, kMaxStartupValueBytes, type, data)) return {};
  return data;
}

// A DWORD value as the check reads it: nothing when it is missing; a value
// of another type or size reads as a number no check expects (Windows
// holds a REG_DWORD there), so it is flagged and the repair rewrites it.
std::optional<uint32_t> ReadDword(uint32_t root, const std::string& key, const std::string& name,
                                  uint32_t expected) {
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
  const long status = ReadRegistryRaw(root, key, name, 64, type, data);
  // Only a missing value gives nullopt. For example, with expected 1, a REG_SZ or an 8-byte value
  // yields 2, which differs from the expected value and so gets flagged.
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS || type != REG_DWORD || data.size() != sizeof(uint32_t)) {
    return expected + 1;
  }
  // Little-endian assembly of the four bytes; for example, 01 00 00 00 reads as 1.
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
         static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

}  // namespace

// One top-level scan: verdicts are remembered from its start to its end.
class RegistryScan::ScanScope {
 public:
  // The counter is incremented after the test, so only the outermost scope (0 to 1) clears the
  // map. Under SystemAreaScan, the nested StartupScan and RegistryRepairScan scopes go from 1 to 2
  // and reuse its verdicts.
  explicit ScanScope(RegistryScan& scan) : scan_(scan) {
    if (scan_.running_scans_++ == 0) scan_.verdicts_.clear();
  }
  ~ScanScope() {
    // The map is cleared again when the outermost scope ends, so no verdict outlives the top-level
    // scan.
    if (--scan_.running_scans_ == 0) scan_.verdicts_.clear();
  }

 private:
  RegistryScan& scan_;
};

std::string RegistryScan::NameThreat(const std::string& file) {
  // Without a hook, every file counts as clean.
  if (!hooks_.name_threat) return {};
  // Outside a scan, each call asks the hook afresh and nothing is stored.
  if (running_scans_ == 0) return hooks_.name_threat(file);
  auto it = verdicts_.find(file);
  // The first lookup of a path stores the hook's answer, a clean "" included, so later values
  // naming that path skip the test. Map keys compare exactly, so paths that differ only in case
  // are tested separately.
  if (it == verdicts_.end()) it = verdicts_.emplace(file, hooks_.name_threat(file)).first;
  return it->second;
}

RegistryScan::RegistryScan(ScanWindow& window, ScanFlags& flags, RegistryReport& report,
                           FolderWalkers& walkers, RegistryScanHooks hooks)
    : window_(window), flags_(flags), report_(report), walkers_(walkers), hooks_(std::move(hooks)) {}

void RegistryScan::StartupScan() {
  ScanScope scope(*this);
  // scan_kind holds kScanKindStartup only until the first value check replaces it with that
  // value's location.
  flags_.scan_kind = kScanKindStartup;
  const std::string cv = kCv;
  const std::string ntcv = kNtcv;
  const uint32_t hkcu = kRootCurrentUser;
  const uint32_t hklm = kRootLocalMachine;
  // Value mode is false here, so values directly in these keys give LVRegDet rows. The flag swap
  // in KeyWalk then walks their sub-keys one level deep, in value mode only.
  for (const char* key : {"\\Run", "\\Run-", "\\RunOnce", "\\policies\\Explorer\\Run"}) {
    KeyWalkInViews(hkcu, cv + key, false, true);
  }
  ValueCheckInViews(hkcu, ntcv + "\\Windows", "Load", false);
  for (const char* key : {"\\Run", "\\Run-", "\\RunOnce", "\\policies\\Explorer\\Run",
                          "\\RunOnce-", "\\RunOnceEx", "\\RunOnceServices",
                          "\\RunOnceServices-"}) {
    KeyWalkInViews(hklm, cv + key, false, true);
  }
  KeyWalkInViews(hklm, ntcv + "\\Run", false, true);
  ValueCheckInViews(hklm, ntcv + "\\Windows", "Load", false);
  ValueCheckInViews(hkcu, "Control Panel\\Desktop", "SCRNSAVE.EXE", false);
  // Each program's sub-key is walked in value mode, so a flagged value there gives only an
  // LVDetect row.
  KeyWalkInViews(hklm, ntcv + "\\Image File Execution Options", false, true);
  for (const std::string* folder :
       {&hooks_.places.common_startup_folder, &hooks_.places.startup_folder}) {
    // Tested before each folder, so a stop or the end of the area scan skips the rest; an empty
    // folder path is skipped.
    if (Finished()) return;
    if (!folder->empty()) walkers_.SystemFolderWalk(*folder, true);
  }
}

void RegistryScan::RegistryRepairScan() {
  ScanScope scope(*this);
  flags_.scan_kind = kScanKindFixRegistry;
  const std::vector<StringCheck> strings = RepairStringChecks(hooks_.places.system_folder);
  // The Safe-Mode shells come after the file classes' values.
  for (const StringCheck& check : strings) {
    // This loop stops at the first AlternateShell check. The later loop runs only the
    // AlternateShell checks, after the class walks.
    if (check.value_name == "AlternateShell") break;
    CheckString(check);
  }
  for (const std::string& cls : RepairScanClasses()) {
    if (Finished()) return;
    window_.ShowProgress();
    window_.StepProgress();
    // Value mode and descend are both true, so the swap in KeyWalk keeps them true. Class sub-keys
    // are therefore walked down to kMaxKeyWalkDepth without any LVRegDet rows.
    KeyWalkInViews(kRootClassesRoot, cls, true, true);
  }
  for (const StringCheck& check : strings) {
    if (check.value_name == "AlternateShell") CheckString(check);
  }
  // The DWORD checks run last and do not test Finished.
  for (const DwordCheck& check : RepairDwordChecks()) CheckDword(check);
}

void RegistryScan::SystemAreaScan() {
  ScanScope scope(*this);
  StartupScan();
  RegistryRepairScan();
  const std::string& windows = hooks_.places.windows_folder;
  // For "C:\WINDOWS", the first three characters give "C:\", whose own entries are walked without
  // sub-folders. These steps test scan_stopped only, not area_scan_finished.
  if (windows.size() >= 3 && !flags_.scan_stopped) {
    walkers_.SystemFolderWalk(windows.substr(0, 3), false);
  }
  if (!windows.empty() && !flags_.scan_stopped) {
    walkers_.SystemFolderWalk(windows, window_.SubFolders());
  }
  const std::string& documents = hooks_.places.documents_folder;
  // For "C:\Users\me\Documents", the parent "C:\Users\me" is listed. A path without a backslash
  // ends the scan here.
  const size_t slash = documents.find_last_of('\\');
  if (slash == std::string::npos) return;
  std::vector<std::string> folders;
  ListFolder(documents.substr(0, slash), folders, ListMode::kFolders,
             [this] { window_.YieldOnce(); });
  for (const std::string& folder : folders) {
    if (flags_.scan_stopped) return;
    // The documents folder itself is skipped among its siblings.
    if (EqualsUpper(folder, documents)) continue;
    walkers_.SystemFolderWalk(folder, window_.SubFolders());
  }
}

void RegistryScan::KeyWalk(uint32_t root, const std::string& key_path, bool value_mode,
                           bool descend, int depth) {
  if (Finished()) return;
  const std::optional<KeyListing> listing = ListRegistryKey(root, key_path);
  if (!listing) return;
  for (const std::string& name : listing->values) {
    // The window yields before each value and each sub-key, and Finished is tested after the
    // yield, since a stop can arrive during it.
    window_.YieldOnce();
    if (Finished()) return;
    ValueCheck(root, key_path, name, value_mode);
  }
  // depth counts levels below the first walked key; at kMaxKeyWalkDepth no deeper sub-keys are
  // listed.
  if (!descend || depth >= kMaxKeyWalkDepth) return;
  for (const std::string& subkey : listing->subkeys) {
    window_.YieldOnce();
    if (Finished()) return;
    // The flags are passed exchanged: descend becomes the child's value mode and value_mode
    // becomes its descend. For example, (false, true) gives children (true, false), which do not
    // descend any further.
    KeyWalk(root, key_path + "\\" + subkey, descend, value_mode, depth + 1);
  }
}

void RegistryScan::ValueCheck(uint32_t root, const std::string& key_path,
                              const std::string& value_name, bool value_mode) {
  uint32_t type = REG_NONE;
  std::string data;
  // Missing, unreadable, overlong and other types: nothing to judge.
  if (!ReadRegistryText(root, key_path, value_name, kMaxStartupValueBytes, type, data)) return;
  const std::string location = LocationText(root, key_path, value_name);
  // scan_kind names the value now being judged.
  flags_.scan_kind = location;
  window_.ShowProgress();
  window_.StepProgress();
  // EntryCommandText turns the typed data into command text. FileOfValueData finds the file it
  // names and tests that file through the cached NameThreat.
  const ValueFile file = FileOfValueData(EntryCommandText(type, data), FindEntryPrefixFile,
                                        [this](const std::string& f) { return NameThreat(f); });
  if (!file.path.empty()) window_.ShowCurrentFile(file.path);
  if (!file.threat.empty()) {
    bool added = false;
    if (!value_mode) {
      added = report_.AddRegistryRecord({std::string(LastPartOfLocation(location)), location,
                                         file.threat + " Value",
                                         DeleteTag(root, key_path, value_name)}) != 0;
    }
    // AddThreatRecord is called before the ||, so it still runs when the registry row was new. One
    // beep covers both rows, and none sounds when neither add reports a new row.
    added = window_.AddThreatRecord({file.threat, file.path, "Executable File", ""}) || added;
    if (added) report_.DetectionBeep();
  }
  // The count is refreshed after every readable value, whether or not it was a finding.
  report_.ShowRegistryCount();
}

void RegistryScan::KeyWalkInViews(uint32_t root, const std::string& key_path, bool value_mode,
                                  bool descend) {
  for (uint32_t view_root : WalkedViewRoots(root, key_path, hooks_.views)) {
    if (Finished()) return;
    KeyWalk(view_root, key_path, value_mode, descend);
  }
}

void RegistryScan::ValueCheckInViews(uint32_t root, const std::string& key_path,
                                     const std::string& value_name, bool value_mode) {
  // Unlike the key walk, there is no Finished test here, so every view is checked.
  for (uint32_t view_root : WalkedViewRoots(root, key_path, hooks_.views))
    ValueCheck(view_root, key_path, value_name, value_mode);
}

void RegistryScan::AddRegistryRow(const RegistryRecord& record) {
  // A non-zero return means a new row; a duplicate gets no beep, but the count is still refreshed.
  if (report_.AddRegistryRecord(record) != 0) report_.DetectionBeep();
  report_.ShowRegistryCount();
}

void RegistryScan::CheckString(const StringCheck& check) {
  for (uint32_t view_root : WalkedViewRoots(check.root, check.key_path, hooks_.views)) {
    // The copy carries the view's root, so the location and the repair tag name that view.
    StringCheck in_view = check;
    in_view.root = view_root;
    CheckStringIn(in_view);
  }
}

void RegistryScan::CheckDword(const DwordCheck& check) {
  for (uint32_t view_root : WalkedViewRoots(check.root, check.key_path, hooks_.views)) {
    DwordCheck in_view = check;
    in_view.root = view_root;
    CheckDwordIn(in_view);
  }
}

void RegistryScan::CheckStringIn(const StringCheck& check) {
  // ReadText's "" for a missing or wrong-typed value goes to StringValueFlagged like any other
  // text.
  if (!StringValueFlagged(ReadText(check.root, check.key_path, check.value_name), check)) return;
  const std::string location = LocationText(check.root, check.key_path, check.value_name);
  AddRegistryRow({std::string(LastPartOfLocation(location)), location, "Suspected String Value",
                  FixStringTag(check.root, check.key_path, check.value_name, check.expected)});
}

void RegistryScan::CheckDwordIn(const DwordCheck& check) {
  // ReadDword's nullopt for a missing value and its expected + 1 for an unreadable one are both
  // judged by DwordValueFlagged.
  if (!DwordValueFlagged(ReadDword(check.root, check.key_path, check.value_name, check.expected),
                         check)) {
    return;
  }
  // This row's name is the check's value name rather than the last part of the location.
  AddRegistryRow({check.value_name, LocationText(check.root, check.key_path, check.value_name),
                  "Suspected DWORD Value",
                  FixDwordTag(check.root, check.key_path, check.value_name, check.expected)});
}

bool RegistryScan::RunValueNameCheck(uint32_t root, const std::string& key_path,
                                     const std::string& value_name, const std::string& allowed) {
  bool flagged = false;
  for (uint32_t view_root : WalkedViewRoots(root, key_path, hooks_.views))
    flagged = RunValueNameCheckIn(view_root, key_path, value_name, allowed) || flagged;
  return flagged;
}

std::vector<std::string> RegistryScan::CheckImpostorStartupNames() {
  std::vector<std::string> images;
  for (const ImpostorStartupName& entry : kImpostorStartupNames) {
    const std::string key(entry.key);
    bool flagged = false;
    // Both names are checked (and listed) whatever the first one gave.
    for (const std::string& name : ImpostorValueNames(entry.program))
      flagged = RunValueNameCheck(entry.root, key, name, "") || flagged;
    const std::string image = ImpostorImage(entry.program);
    // Each image is kept once, in table order; for example, two table entries for one program add
    // its image only once.
    if (flagged && std::find(images.begin(), images.end(), image) == images.end())
      images.push_back(image);
  }
  return images;
}

bool RegistryScan::RunValueNameCheckIn(uint32_t root, const std::string& key_path,
                                       const std::string& value_name, const std::string& allowed) {
  uint32_t type = REG_NONE;
  std::string data;
  // Unreadable values are not flagged.
  if (!ReadRegistryText(root, key_path, value_name, kMaxStartupValueBytes, type, data)) {
    return false;
  }
  const std::string text = TrimBlanks(data);
  // Blank text, or text that matches allowed, is not flagged.
  if (text.empty() || EqualsUpper(text, allowed)) return false;
  const std::string location = LocationText(root, key_path, value_name);
  const size_t row =
      report_.AddRegistryRecord({std::string(LastPartOfLocation(location)), location,
                                 "Suspected String Value", DeleteTag(root, key_path, value_name)});
  // A duplicate returns 0: no beep and no deletion, yet the value still counts as flagged below.
  if (row != 0) {
    report_.DetectionBeep();
    // Without a settings hook, a default StartupWatchSettings is used.
    const StartupWatchSettings settings = hooks_.settings ? hooks_.settings() : StartupWatchSettings{};
    if (settings.autoqua == "1") {
      const std::string line = RegistryValueLogText("Deleting", RootNameOf(root), key_path,
                                                    value_name, type, data);
      // Logging comes before deletion, and both must succeed. With no program folder or a failed
      // log write, the value is left in place and the row reads "Cannot Deleted".
      const bool deleted = !settings.program_folder.empty() &&
                           WriteActivityLog(settings.program_folder, line) &&
                           ModRegistry::DeleteRegValue(root, key_path, value_name) == ERROR_SUCCESS;
      report_.SetRegistryInformation(row, deleted ? "Deleted" : "Cannot Deleted");
      if (deleted) report_.CountThreatCleaned();
    }
  }
  report_.ShowRegistryCount();
  // True even for a duplicate row, so CheckImpostorStartupNames still collects the image.
  return true;
}

}  // namespace karvo::scan
