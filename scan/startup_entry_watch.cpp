/*
 * Walks the start-up keys in each registry view and judges every value by whether its command
 * names an existing file. CheckKey brackets each view's walk with BeginWalk and EndWalk, keyed by
 * root code and path. WalkKey recurses into sub-keys and yields to the message loop before each
 * value and sub-key. JudgeValue chooses between the shield's once-only warning and ListFinding,
 * which adds rows and may delete the value through DeleteLogged. The settings are read once per
 * CheckKey and passed down.
 */
#include "scan/startup_entry_watch.h"

#include <windows.h>

#include <iterator>
#include <utility>
#include <vector>

#include "remedy/activity_log.h"
#include "remedy/mod_registry.h"
#include "scan/entry_program.h"
#include "scan/registry_listing.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::scan {
namespace {

// Caps the read at kMaxStartupValueBytes of data; a false return makes JudgeValue skip the value.
bool ReadEntryValue(uint32_t root, const std::string& path, const std::string& name,
                    uint32_t& type, std::string& data) {
  return ReadRegistryText(root, path, name, kMaxStartupValueBytes, type, data);
}

}  // namespace

StartupEntryWatch::StartupEntryWatch(SettingsSource settings, RegistryReport& report,
                                     ShieldWarnings& shield, RegistryViews views)
    : settings_(std::move(settings)), report_(report), shield_(shield), views_(views) {}

void StartupEntryWatch::Run() {
  for (const StartupKeyRef& key : kLabelStartupKeys) CheckKey(key);
}

StartupEntriesCheck StartupEntryWatch::LabelCheck() {
  // The returned callable captures this, so the watch must outlive it.
  return [this](const StartupKeyRef& key) { CheckKey(key); };
}

void StartupEntryWatch::CheckKey(const StartupKeyRef& key) {
  // With no settings source the defaults apply: an empty warmess is not "0", so offending values
  // are warned about, not listed.
  const StartupWatchSettings settings = settings_ ? settings_() : StartupWatchSettings{};
  const std::string path(key.subkey);
  for (uint32_t root : WalkedViewRoots(key.root, path, views_)) {
    const Place place{root, path};
    // The walk name joins root code and path, so each walked root keeps its own warning memory.
    const std::string walk = RootCodeText(root) + "\\" + place.key_path;
    warned_.BeginWalk(walk);
    WalkKey(place, walk, settings, 0);
    warned_.EndWalk(walk);
  }
}

void StartupEntryWatch::WalkKey(const Place& place, const std::string& walk,
                                const StartupWatchSettings& settings, int depth) {
  const std::optional<KeyListing> listing = ListRegistryKey(place.root, place.key_path);
  // A key that cannot be listed is skipped without a finding.
  if (!listing) return;
  // Each value is read afresh when its turn comes: a yield may have let the
  // value change or go.
  for (const std::string& name : listing->values) {
    report_.YieldOnce();
    JudgeValue(place, name, walk, settings);
  }
  // Values of a key at depth 32 are still judged; only its sub-keys are not walked.
  if (depth >= kMaxStartupKeyDepth) return;
  for (const std::string& subkey : listing->subkeys) {
    report_.YieldOnce();
    // Sub-keys share the top key's walk name, so their findings fall under that key's warning
    // memory.
    WalkKey({place.root, place.key_path + "\\" + subkey}, walk, settings, depth + 1);
  }
}

void StartupEntryWatch::JudgeValue(const Place& place, const std::string& value_name,
                                   const std::string& walk, const StartupWatchSettings& settings) {
  if (IsNeverJudgedValueName(value_name)) return;
  uint32_t type = REG_NONE;
  std::string data;
  if (!ReadEntryValue(place.root, place.key_path, value_name, type, data)) return;
  const std::string command = EntryCommandText(type, data);
  if (!EntryFile(command, FindEntryPrefixFile)) {
    if (settings.warmess != "0") {
      // The finding joins location and data, so new data under the same value warns anew.
      const std::string finding =
          ModRegistry::RegLocationText(place.root, place.key_path, value_name) + "\n" + data;
      // Note is true only the first time while the value stays, so the warning shows once.
      if (warned_.Note(walk, finding)) {
        shield_.ShowRegistryWarning({place.root, kRegistryWarningHeading, value_name,
                                     place.key_path});
      }
    } else {
      ListFinding(place, value_name, type, data, command, settings);
    }
  }
  // Reached for every judged value, whether it offends or not.
  shield_.CheckStartupEntry(command);
}

void StartupEntryWatch::ListFinding(const Place& place, const std::string& value_name,
                                    uint32_t type, const std::string& data,
                                    const std::string& command,
                                    const StartupWatchSettings& settings) {
  // The entry names no file, so the checksum test has none to name.
  const std::string threat = "Reg Autorun";
  const std::string location = ModRegistry::RegLocationText(place.root, place.key_path, value_name);
  const size_t registry_row = report_.AddRegistryRecord(
      {std::string(LastPartOfLocation(location)), location, threat + " Value",
       DeleteTag(place.root, place.key_path, value_name)});
  report_.ShowRegistryCount();
  if (registry_row == 0) return;  // listed already: no new finding

  const bool repair = settings.autoqua == "1" || settings.external_drive_scan;
  bool value_deleted = false;
  if (repair) {
    value_deleted = DeleteLogged(place, value_name, type, data, settings);
    report_.SetRegistryInformation(registry_row, value_deleted ? "Deleted" : "Cannot Deleted");
    if (value_deleted) report_.CountThreatCleaned();
  }
  const size_t threat_row = report_.AddThreatRecord({threat, data, "Executable File"});
  std::string unquoted = command;
  std::erase(unquoted, '"');
  // PathExists tests the whole unquoted command, arguments included. When it names something on
  // disk (a folder, since no prefix was a file), the threat row stays empty.
  if (repair && !PathExists(unquoted)) {
    // Nothing on disk to remove: the threat went with its value.
    report_.SetThreatInformation(threat_row, value_deleted ? "Deleted" : "Cannot Deleted");
    if (value_deleted) report_.CountThreatDeleted();
  }
  report_.DetectionBeep();
}

bool StartupEntryWatch::DeleteLogged(const Place& place, const std::string& value_name,
                                     uint32_t type, const std::string& data,
                                     const StartupWatchSettings& settings) {
  const std::string line = ValueDeletionLogText(ModRegistry::RootName(place.root), place.key_path,
                                                value_name, type, data);
  // The log line comes first: with no program folder, or a failed write, the value is left in
  // place.
  if (settings.program_folder.empty() || !WriteActivityLog(settings.program_folder, line)) {
    return false;
  }
  // Only ERROR_SUCCESS counts as deleted.
  return ModRegistry::DeleteRegValue(place.root, place.key_path, value_name) == ERROR_SUCCESS;
}

}  // namespace karvo::scan
