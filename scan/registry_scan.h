// ModScan's start-up and registry scan: the start-up scan over the Run keys
// and start-up folders, the registry repair scan (the string and DWORD
// values Windows should hold, and the file classes' values), the system
// area scan, and the Run-value name check of the sweep.
//
// A value is judged by the file its data names (the checksum test), by the
// value Windows should hold, or by its name. On 64-bit Windows under this
// 32-bit program every key is read in both registry views (a key the views
// share, once); each row's root names the view it came from, which its
// repair then writes. Findings become LVRegDet rows
// with their repair tags and LVDetect rows; nothing is repaired here except
// by the Run-value name check under autoqua "1", which logs the value
// before it deletes it. A finding listed already is no new finding: no
// row, no beep. Keys and values that cannot be read are skipped; walks end
// once the area scan is over or the scan is stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scan/folder_walkers.h"
#include "scan/registry_listing.h"
#include "scan/registry_report.h"
#include "scan/registry_repair_rules.h"
#include "scan/scan_flags.h"
#include "scan/scan_window.h"
#include "scan/startup_entry_watch.h"

namespace karvo::scan {

// Deeper sub-keys than this below a walked key are not walked.
inline constexpr int kMaxKeyWalkDepth = 32;

// The folders the scan walks, without trailing backslashes.
struct SystemPlaces {
  std::string windows_folder;       // "C:\WINDOWS"
  std::string system_folder;        // "C:\WINDOWS\system32"
  std::string startup_folder;       // the user's start-up folder
  std::string common_startup_folder;  // the all-users start-up folder
  std::string documents_folder;     // the user's documents
};

struct RegistryScanHooks {
  // The checksum test's threat name of a file, "" for a clean one.
  NameThreat name_threat;
  SystemPlaces places;
  // The options of the Run-value name check (autoqua, the program folder
  // that holds the activity log).
  StartupEntryWatch::SettingsSource settings;
  // The registry views the scans read and repair: both under WOW64, each
  // row naming its view (registry_listing.h); one elsewhere.
  RegistryViews views = SystemRegistryViews();
};

class RegistryScan {
 public:
  RegistryScan(ScanWindow& window, ScanFlags& flags, RegistryReport& report,
               FolderWalkers& walkers, RegistryScanHooks hooks);

  // The start-up keys, the values "Load" and "SCRNSAVE.EXE", the debugger
  // options, then the two start-up folders.
  void StartupScan();
  // The string checks, the file classes, the Safe-Mode shells, the DWORD
  // checks.
  void RegistryRepairScan();
  // Both scans, then the Windows drive's root, the Windows folder and the
  // user profile's folders (the documents folder excepted).
  void SystemAreaScan();

  // The key's REG_SZ and REG_EXPAND_SZ values get the value check in
  // `value_mode`; with `descend` its sub-keys are walked with the two flags
  // exchanged.
  void KeyWalk(uint32_t root, const std::string& key_path, bool value_mode, bool descend,
               int depth = 0);
  // Value mode false: the value lies directly in a scanned key and a
  // detected file also gives a LVRegDet row.
  void ValueCheck(uint32_t root, const std::string& key_path, const std::string& value_name,
                  bool value_mode);
  // In each view of the check's key.
  void CheckString(const StringCheck& check);
  void CheckDword(const DwordCheck& check);
  // A Run value whose trimmed text is neither empty nor `allowed` (compared
  // without regard to case), in each view of the key: a LVRegDet row
  // ("Suspected String Value", tag Delete) and the detection beep; with
  // autoqua "1" the value is logged and deleted ("Deleted" and
  // LblJmlThreatClean one more, or "Cannot Deleted"). A value whose row is
  // listed already is no new finding: no row, no beep, no deletion. True
  // when the value was flagged in a view.
  bool RunValueNameCheck(uint32_t root, const std::string& key_path,
                         const std::string& value_name, const std::string& allowed);
  // The start-up values named after Windows programs (kImpostorStartupNames),
  // each name through the Run-value name check with nothing allowed: the
  // images of the programs whose values were flagged, each once, in the
  // table's order. The caller ends them (as "opend" says).
  std::vector<std::string> CheckImpostorStartupNames();

 private:
  bool Finished() const { return flags_.area_scan_finished || flags_.scan_stopped; }
  // The checksum test's verdict of a file; remembered while a scan runs
  // (many values name one program), asked afresh otherwise.
  std::string NameThreat(const std::string& file);
  class ScanScope;
  void AddRegistryRow(const RegistryRecord& record);
  // The key walk and the value check in each view of the key.
  void KeyWalkInViews(uint32_t root, const std::string& key_path, bool value_mode, bool descend);
  void ValueCheckInViews(uint32_t root, const std::string& key_path, const std::string& value_name,
                         bool value_mode);
  void CheckStringIn(const StringCheck& check);
  void CheckDwordIn(const DwordCheck& check);
  bool RunValueNameCheckIn(uint32_t root, const std::string& key_path,
                           const std::string& value_name, const std::string& allowed);

  ScanWindow& window_;
  ScanFlags& flags_;
  RegistryReport& report_;
  FolderWalkers& walkers_;
  RegistryScanHooks hooks_;
  int running_scans_ = 0;
  std::map<std::string, std::string> verdicts_;
};

}  // namespace karvo::scan
