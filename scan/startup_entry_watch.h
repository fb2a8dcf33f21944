// The start-up entry watch: start-up values whose program does not exist.
//
// Over a start-up key, every REG_SZ and REG_EXPAND_SZ value of the key and
// of its sub-keys at every depth is judged by the file it runs (EntryProgram:
// the path Windows would run, bare names through the search path, expanded
// data expanded). A value is an offending entry when it runs no existing
// file and its name is not one the watch never judges (the program's own
// entry and options, the default value). For an offending entry:
//  - warmess not "0": the shield's registry warning, once while the value
//    stays;
//  - else: a LVRegDet row ("Reg Autorun Value", tag "Delete|root|key|name")
//    and a LVDetect row ("Reg Autorun", the data, "Executable File"), then
//    the detection beep. A value whose location is listed already is no new
//    finding: no row, no beep, no repair. With autoqua "1" (or during an
//    external-drive scan) the value is deleted, after its key, name, type
//    and data went to the activity log (no log line, no deletion); the
//    LVRegDet row says "Deleted" or "Cannot Deleted". The LVDetect row says
//    "Deleted" when the value went and its data names nothing on disk; a
//    path the data does name (a folder: a file would have been its program)
//    is left alone and its row says nothing.
// Every judged value's data (as Windows runs it) goes to the shield's
// per-file check. Keys and values that cannot be opened or read, names and
// data longer than expected and values of other types are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "detect/heuristic_label.h"
#include "scan/registry_listing.h"
#include "scan/registry_report.h"
#include "scan/shield_warnings.h"
#include "scan/startup_entry_rules.h"

namespace karvo::scan {

// Longest value name (in UTF-16 units, without its NUL) and data (in bytes)
// the watch reads; longer ones are skipped. A start-up command is far
// shorter, and each character of the data costs one file lookup. Deeper
// sub-keys than kMaxStartupKeyDepth below the watched key are not walked (a
// key made to loop through registry links ends there).
inline constexpr size_t kMaxStartupValueName = 255;
inline constexpr size_t kMaxStartupValueBytes = 4096;
inline constexpr int kMaxStartupKeyDepth = 32;

inline constexpr char kRegistryWarningHeading[] = "Registry Virus found!";

// The options the watch follows, read afresh for every key.
struct StartupWatchSettings {
  std::string program_folder;        // holds the activity log
  std::string warmess;               // not "0": warn instead of listing
  std::string autoqua;               // "1": delete offending values at once
  bool external_drive_scan = false;  // deletes as autoqua "1" does
};

class StartupEntryWatch {
 public:
  using SettingsSource = std::function<StartupWatchSettings()>;

  // `views`: the registry views each key is walked in (registry_listing.h);
  // with both, every row and warning names its value's view, and its repair
  // deletes it there.
  StartupEntryWatch(SettingsSource settings, RegistryReport& report, ShieldWarnings& shield,
                    RegistryViews views = SystemRegistryViews());

  // The watch over one key (root code and path), sub-keys included, in
  // each registry view.
  void CheckKey(const StartupKeyRef& key);
  // Over the seven start-up keys, in order (those of kLabelStartupKeys).
  void Run();
  // The start-up check of the heuristic labels (LabelSettings).
  StartupEntriesCheck LabelCheck();

 private:
  struct Place {
    uint32_t root = 0;
    std::string key_path;
  };
  void WalkKey(const Place& place, const std::string& walk, const StartupWatchSettings& settings,
               int depth);
  void JudgeValue(const Place& place, const std::string& value_name, const std::string& walk,
                  const StartupWatchSettings& settings);
  void ListFinding(const Place& place, const std::string& value_name, uint32_t type,
                   const std::string& data, const std::string& command,
                   const StartupWatchSettings& settings);
  // Logs, then deletes; false when either fails.
  bool DeleteLogged(const Place& place, const std::string& value_name, uint32_t type,
                    const std::string& data, const StartupWatchSettings& settings);

  SettingsSource settings_;
  RegistryReport& report_;
  ShieldWarnings& shield_;
  RegistryViews views_;
  WarnedEntries warned_;
};

}  // namespace karvo::scan
